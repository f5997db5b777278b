// Source text through the viewer's lexer and the core: the lexer, the
// parser, both expanders and the printer.
//
// Properties: the lexer either gives a token buffer or a LexError with a
// message and a position; a lexed buffer is never MALFORMED to the core;
// printing the lexed input, or an expansion, and lexing the printed text
// again gives the same tokens (kinds, texts, spacing, delimiters; invisible
// groups print as their contents, so only those are left out).
#include "lexer.h"
#include "printer.h"
#include "records.h"
#include "telvane.h"
#include "text_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using telvane::viewer::LexedTokens;
using telvane::viewer::LexError;

[[noreturn]] void violated(const char *what, const std::string &detail) {
    fprintf(stderr, "source_fuzz: property violated: %s\n%s\n", what,
            detail.c_str());
    abort();
}

using telvane::viewer::TokenRecord;

// The records printing must give back: an invisible group prints as its
// contents alone, so its delimiters are left out.
TELVANE_FUZZ_UNTRACED std::vector<TokenRecord>
printable(const telvane_token_buffer &b, const telvane_token_buffer *input) {
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        std::string_view text(b.text + t.text_offset, t.text_len);
        if (t.kind == TELVANE_STRING && !telvane::fuzz::is_plain_string(text))
            violated("output string", "needs escaping: " + std::string(text));
    }
    std::vector<TokenRecord> out = telvane::viewer::token_records(b, input);
    auto invisible = [](const TokenRecord &r) {
        return (r.kind == TELVANE_OPEN || r.kind == TELVANE_CLOSE) &&
               r.delimiter == TELVANE_NONE;
    };
    out.erase(std::remove_if(out.begin(), out.end(), invisible), out.end());
    return out;
}

// Lexing `printed` gives back `want`.
TELVANE_FUZZ_UNTRACED void round_trip(const char *what,
                                      const std::string &printed,
                                      const std::vector<TokenRecord> &want) {
    LexedTokens again;
    try {
        again = telvane::viewer::lex(printed);
    } catch (const LexError &e) {
        violated(what,
                 "printed text does not lex: " + e.message + "\n" + printed);
    }
    std::vector<TokenRecord> got = printable(again.view(), nullptr);
    if (got.size() != want.size())
        violated(what, "token count differs after printing:\n" + printed);
    for (size_t i = 0; i < got.size(); ++i)
        if (!got[i].same_token(want[i]))
            violated(what, "token " + std::to_string(i) +
                               " differs after printing (" + got[i].text +
                               " vs " + want[i].text + "):\n" + printed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view source(reinterpret_cast<const char *>(data), size);
    LexedTokens input;
    try {
        input = telvane::viewer::lex(source);
    } catch (const LexError &e) {
        if (e.message.empty() || e.line == 0 || e.column == 0)
            violated("lex error", "without a message or a position");
        return 0;
    }
    telvane_token_buffer in = input.view();
    round_trip("printing the input", telvane::viewer::print(in, nullptr),
               printable(in, nullptr));

    for (int derive : {TELVANE_DERIVE_LABEL_SET, TELVANE_DERIVE_LABEL_VALUE}) {
        telvane_result r;
        int status = telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r);
        if (status == TELVANE_MALFORMED)
            violated("lexed input is malformed to the core",
                     std::string(r.message, r.message_len));
        if (status == TELVANE_OK)
            round_trip("printing an expansion",
                       telvane::viewer::print(r.output, &in),
                       printable(r.output, &in));
        else if (r.message_len == 0)
            violated("failure", "without a message");
        telvane_result_free(&r);
    }
    return 0;
}
