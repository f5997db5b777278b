// Shared test helpers: expand Rust source text through the C ABI, and view
// token buffers as comparable records.
#ifndef TELVANE_TEST_SUPPORT_H
#define TELVANE_TEST_SUPPORT_H

#include "base/buffer.h"
#include "lexer.h"
#include "printer.h"
#include "telvane.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace telvane {

// The core's texts, seen and printed as the standard library's.
inline std::string_view sv(Text t) { return {t.data(), t.size()}; }
inline Text text(std::string_view s) { return {s.data(), s.size()}; }
inline std::ostream &operator<<(std::ostream &os, Text t) {
    return os << sv(t);
}
inline std::ostream &operator<<(std::ostream &os, const TextBuffer &b) {
    return os << sv(b.view());
}

} // namespace telvane

namespace telvane::test {

// One token, with an IDENT_REF resolved to the identifier it refers to.
struct Tok {
    uint8_t kind = 0; // IDENT_REF is reported as IDENT, with `ref` set
    std::string text; // identifier/literal text, or the punct character
    uint8_t spacing = 0;
    uint8_t delimiter = 0;
    uint32_t ref = UINT32_MAX; // the input token index for a reference

    bool same_token(const Tok &o) const {
        return kind == o.kind && text == o.text && spacing == o.spacing &&
               delimiter == o.delimiter;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Tok &t) {
    static const char *kinds[] = {"ident", "punct", "literal", "open",
                                  "close", "ref",   "string"};
    os << kinds[t.kind] << ' ';
    if (t.kind == TELVANE_OPEN || t.kind == TELVANE_CLOSE)
        os << "delim" << int(t.delimiter);
    else
        os << '\'' << t.text << '\'';
    if (t.kind == TELVANE_PUNCT)
        os << (t.spacing == TELVANE_JOINT ? " joint" : " alone");
    if (t.ref != UINT32_MAX)
        os << " ref" << t.ref;
    return os;
}

inline std::vector<Tok> view(const telvane_tokens &b,
                             const telvane_tokens *input) {
    std::vector<Tok> out;
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        Tok k;
        k.kind = t.kind;
        switch (t.kind) {
        case TELVANE_IDENT_REF: {
            const telvane_token &src = input->tokens[t.value];
            k.kind = TELVANE_IDENT;
            k.text.assign(input->text + src.text_offset, src.text_len);
            k.ref = t.value;
            break;
        }
        case TELVANE_STRING:
            // Compared with a lexed literal, so quote it as the source does.
            k.kind = TELVANE_LITERAL;
            k.text =
                '"' + std::string(b.text + t.text_offset, t.text_len) + '"';
            break;
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            k.text.assign(b.text + t.text_offset, t.text_len);
            break;
        case TELVANE_PUNCT:
            k.text = std::string(1, static_cast<char>(t.value));
            k.spacing = t.spacing;
            break;
        default: k.delimiter = t.delimiter;
        }
        out.push_back(k);
    }
    return out;
}

inline std::vector<Tok> lexed(const std::string &source) {
    host::TokenBuffer b = host::lex(source);
    return view(b.view(), nullptr);
}

struct Expansion {
    host::TokenBuffer input;
    int status = -1;
    std::vector<Tok> tokens;
    std::string message;
    std::string printed;
};

inline Expansion expand(int derive, const std::string &source) {
    Expansion e;
    e.input = host::lex(source);
    telvane_tokens in = e.input.view();
    telvane_result r;
    e.status = telvane_expand(derive, &in, &r);
    if (e.status == TELVANE_OK) {
        e.tokens = view(r.output, &in);
        e.printed = host::print(r.output, &in);
    }
    e.message.assign(r.message, r.message_len);
    telvane_result_free(&r);
    return e;
}

inline Expansion label_set(const std::string &source) {
    return expand(TELVANE_DERIVE_LABEL_SET, source);
}

inline Expansion label_value(const std::string &source) {
    return expand(TELVANE_DERIVE_LABEL_VALUE, source);
}

constexpr const char *kParseFailure =
    "called `Result::unwrap()` on an `Err` value: ParseError { expected: ";

} // namespace telvane::test

#endif
