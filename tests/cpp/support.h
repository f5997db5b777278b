// Shared test helpers: expand Rust source text through the C ABI, see token
// buffers as comparable records, read a file.
#ifndef TELVANE_TEST_SUPPORT_H
#define TELVANE_TEST_SUPPORT_H

#include "base/buffer.h"
#include "lexer.h"
#include "printer.h"
#include "records.h"
#include "telvane.h"

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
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

namespace telvane::viewer {

// Found by argument lookup, so the test framework prints records with it.
inline std::ostream &operator<<(std::ostream &os, const TokenRecord &t) {
    static const char *kinds[] = {"ident", "punct", "literal", "open",
                                  "close", "ref",   "string"};
    os << kinds[t.kind] << ' ';
    if (t.kind == TELVANE_OPEN || t.kind == TELVANE_CLOSE)
        os << "delim" << int(t.delimiter);
    else
        os << '\'' << t.text << '\'';
    if (t.kind == TELVANE_PUNCT)
        os << (t.spacing == TELVANE_JOINT ? " joint" : " alone");
    if (t.ref != TokenRecord::kNoRef)
        os << " ref" << t.ref;
    return os;
}

} // namespace telvane::viewer

namespace telvane::test {

using Tok = viewer::TokenRecord;

// All of a file's bytes; empty when it cannot be read.
inline std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// One string per token: `I:name`, `L:text`, `P:c` for an Alone punct, `J:c`
// for a Joint one, and the delimiters themselves (`⟦` `⟧` for NONE).
inline std::vector<std::string> render(const viewer::LexedTokens &b) {
    static const char *const opens[] = {"(", "{", "[", "\u27e6"};
    static const char *const closes[] = {")", "}", "]", "\u27e7"};
    std::vector<std::string> out;
    for (const telvane_token &t : b.tokens) {
        std::string text(b.text, t.text_offset, t.text_len);
        switch (t.kind) {
        case TELVANE_IDENT: out.push_back("I:" + text); break;
        case TELVANE_LITERAL: out.push_back("L:" + text); break;
        case TELVANE_PUNCT:
            out.push_back((t.spacing == TELVANE_JOINT ? "J:" : "P:") +
                          std::string(1, static_cast<char>(t.value)));
            break;
        case TELVANE_OPEN: out.emplace_back(opens[t.delimiter & 3]); break;
        case TELVANE_CLOSE: out.emplace_back(closes[t.delimiter & 3]); break;
        default: out.emplace_back("?");
        }
    }
    return out;
}

inline std::vector<Tok> lexed(const std::string &source) {
    viewer::LexedTokens b = viewer::lex(source);
    return viewer::token_records(b.view(), nullptr);
}

struct Expansion {
    viewer::LexedTokens input;
    int status = -1;
    std::vector<Tok> tokens;
    std::string message;
    std::string printed;
};

inline Expansion expand(int derive, const std::string &source) {
    Expansion e;
    e.input = viewer::lex(source);
    telvane_token_buffer in = e.input.view();
    telvane_result r;
    e.status = telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r);
    if (e.status == TELVANE_OK) {
        e.tokens = viewer::token_records(r.output, &in);
        e.printed = viewer::print(r.output, &in);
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
