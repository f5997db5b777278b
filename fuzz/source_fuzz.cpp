// Source text through the stand-in host and the core: the lexer, the
// parser, both expanders and the printer.
//
// Properties: the lexer either gives a token buffer or a LexError with a
// message and a position; a lexed buffer is never MALFORMED to the core;
// printing the lexed input, or an expansion, and lexing the printed text
// again gives the same tokens (kinds, texts, spacing, delimiters; invisible
// groups print as their contents, so only those are left out).
#include "escape.h"
#include "lexer.h"
#include "printer.h"
#include "telvane.h"
#include "text_rules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using telvane::host::LexError;
using telvane::host::TokenBuffer;

[[noreturn]] void violated(const char *what, const std::string &detail) {
    fprintf(stderr, "source_fuzz: property violated: %s\n%s\n", what,
            detail.c_str());
    abort();
}

// A token as the printed text must give it back: references resolved to
// the input's identifier, an output string as the literal it prints as.
struct Tok {
    uint8_t kind;
    uint8_t spacing;
    uint8_t delimiter;
    std::string text;
    bool operator==(const Tok &o) const {
        return kind == o.kind && spacing == o.spacing &&
               delimiter == o.delimiter && text == o.text;
    }
};

TELVANE_FUZZ_UNTRACED std::vector<Tok> normalized(const telvane_tokens &b,
                                                  const telvane_tokens *input) {
    std::vector<Tok> out;
    out.reserve(b.token_count);
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        // The printer shows an invisible group as its contents alone.
        if ((t.kind == TELVANE_OPEN || t.kind == TELVANE_CLOSE) &&
            t.delimiter == TELVANE_NONE)
            continue;
        Tok k{t.kind, 0, 0, {}};
        switch (t.kind) {
        case TELVANE_IDENT_REF: {
            const telvane_token &src = input->tokens[t.value];
            k.kind = TELVANE_IDENT;
            k.text.assign(input->text + src.text_offset, src.text_len);
            break;
        }
        case TELVANE_STRING: {
            // Holds nothing with a backslash escape of its own; marks and
            // invisible characters print as \u{..}, as the compiler's do.
            k.kind = TELVANE_LITERAL;
            std::string value(b.text + t.text_offset, t.text_len);
            if (!telvane::fuzz::is_plain_string(value))
                violated("output string", "needs escaping: " + value);
            k.text = '"';
            telvane::host::append_string_literal(k.text, value);
            k.text += '"';
            break;
        }
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            k.text.assign(b.text + t.text_offset, t.text_len);
            break;
        case TELVANE_PUNCT:
            k.spacing = t.spacing;
            k.text = std::string(1, static_cast<char>(t.value));
            break;
        default: k.delimiter = t.delimiter;
        }
        out.push_back(std::move(k));
    }
    return out;
}

// Lexing `printed` gives back `want`.
TELVANE_FUZZ_UNTRACED void round_trip(const char *what,
                                      const std::string &printed,
                                      const std::vector<Tok> &want) {
    TokenBuffer again;
    try {
        again = telvane::host::lex(printed);
    } catch (const LexError &e) {
        violated(what,
                 "printed text does not lex: " + e.message + "\n" + printed);
    }
    std::vector<Tok> got = normalized(again.view(), nullptr);
    if (got.size() != want.size())
        violated(what, "token count differs after printing:\n" + printed);
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            violated(what, "token " + std::to_string(i) +
                               " differs after printing (" + got[i].text +
                               " vs " + want[i].text + "):\n" + printed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view source(reinterpret_cast<const char *>(data), size);
    TokenBuffer input;
    try {
        input = telvane::host::lex(source);
    } catch (const LexError &e) {
        if (e.message.empty() || e.line == 0 || e.column == 0)
            violated("lex error", "without a message or a position");
        return 0;
    }
    telvane_tokens in = input.view();
    round_trip("printing the input", telvane::host::print(in, nullptr),
               normalized(in, nullptr));

    for (int derive : {TELVANE_DERIVE_LABEL_SET, TELVANE_DERIVE_LABEL_VALUE}) {
        telvane_result r;
        int status = telvane_expand(derive, &in, &r);
        if (status == TELVANE_MALFORMED)
            violated("lexed input is malformed to the core",
                     std::string(r.message, r.message_len));
        if (status == TELVANE_OK)
            round_trip("printing an expansion",
                       telvane::host::print(r.output, &in),
                       normalized(r.output, &in));
        else if (r.message_len == 0)
            violated("failure", "without a message");
        telvane_result_free(&r);
    }
    return 0;
}
