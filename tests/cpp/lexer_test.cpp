// The viewer's lexer: the tokens it gives (as the compiler hands
// them to a derive) and its errors.
#include "lexer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace telvane {
namespace {

using test::render;
using viewer::LexedTokens;
using viewer::LexError;

// One source text with the full token list it must lex to; whitespace and plain comments show up
// only through their effect on a punct's spacing.
struct LexCase {
    const char *source;
    // Written as test::render gives them: `I:` identifier, `L:` literal, `J:` a punct joined to
    // what follows, `P:` a punct standing alone, and delimiters, the invisible `⟦` and `⟧`
    // included, bare. So `a+=b` is I:a, J:+, P:=, I:b, while a space or comment between two `+`
    // leaves the first as `P:+`.
    std::vector<std::string> tokens;
};

// Neighbouring forms sit together where one character changes the split: `1.` is one literal but
// `1.foo` is 1, `.`, foo, and `x.0.1` ends in the single literal 0.1. Doc comments become `#[doc =
// "..."]` tokens, with `#` and `!` both alone for `//!`, whereas a written `#![` has a joint `#`.
// A leading byte order mark and a `#!` line vanish, but `#!` followed by `[`, even past a comment,
// is an attribute. One source is split before its `d` because a C++ hex escape takes every hex
// digit after it, so `\x85d` would be a single escape.
const LexCase kLexCases[] = {
    {"r#type _ r#match union gen größe 日本",
     {"I:r#type", "I:_", "I:r#match", "I:union", "I:gen", "I:größe", "I:日本"}},
    // A lifetime's quote is Joint with its name and leaves the punct before
    // it Alone.
    {"&'a T<'_, 'static> 'r#a",
     {"P:&", "J:'", "I:a", "I:T", "P:<", "J:'", "I:_", "P:,", "J:'", "I:static",
      "P:>", "J:'", "I:r#a"}},
    {"'a' '\\'' '\\u{1F600}' 'é' b'x' b'\\xff' 'c'suffix",
     {"L:'a'", "L:'\\''", "L:'\\u{1F600}'", "L:'é'", "L:b'x'", "L:b'\\xff'",
      "L:'c'suffix"}},
    {"1..2 1.foo 1. 1.0 1e10 1.5e-3f64 0x1F_u8 0o17 0b1010i32 1_000 x.0.1 "
     "7.e3 1f32 0E+5",
     {"L:1",    "J:.",         "P:.",     "L:2",    "L:1",         "P:.",
      "I:foo",  "L:1.",        "L:1.0",   "L:1e10", "L:1.5e-3f64", "L:0x1F_u8",
      "L:0o17", "L:0b1010i32", "L:1_000", "I:x",    "P:.",         "L:0.1",
      "L:7",    "P:.",         "I:e3",    "L:1f32", "L:0E+5"}},
    {"\"a\\\"b\" r#\"x\"y\"# r\"\" br\"raw\" b\"\\xff\" c\"c\" cr#\"c\"# "
     "\"s\"suffix \"a\\\n   b\"",
     {"L:\"a\\\"b\"", "L:r#\"x\"y\"#", "L:r\"\"", "L:br\"raw\"", "L:b\"\\xff\"",
      "L:c\"c\"", "L:cr#\"c\"#", "L:\"s\"suffix", "L:\"a\\\n   b\""}},
    // CRLF reads as LF, inside literals too.
    {"a\r\nb \"x\r\ny\" r\"p\r\nq\"",
     {"I:a", "I:b", "L:\"x\ny\"", "L:r\"p\nq\""}},
    {"a+=b -> :: ..= #[x] $y ?;",
     {"I:a", "J:+", "P:=", "I:b", "J:-", "P:>", "J::", "P::", "J:.", "J:.",
      "P:=", "P:#", "[", "I:x", "]", "P:$", "I:y", "J:?", "P:;"}},
    {"+ +/*c*/+//c\n+\t+", {"P:+", "P:+", "P:+", "P:+", "P:+"}},
    {"+'a -\"s\" !(x) =1 ~'c' (a+)",
     {"P:+", "J:'", "I:a", "P:-", "L:\"s\"", "P:!", "(", "I:x", ")",
      "P:=", "L:1", "P:~", "L:'c'", "(", "I:a", "P:+", ")"}},
    {"(a[b{c}d]e)",
     {"(", "I:a", "[", "I:b", "{", "I:c", "}", "I:d", "]", "I:e", ")"}},
    {"a // x /* \n b /* c /* nested */ d */ e //// f\n /*** g */ /**/ /***/ h",
     {"I:a", "I:b", "I:e", "I:h"}},
    {"/// outer \"q\"",
     {"P:#", "[", "I:doc", "P:=", "L:\" outer \\\"q\\\"\"", "]"}},
    {"//! inner", {"P:#", "P:!", "[", "I:doc", "P:=", "L:\" inner\"", "]"}},
    {"/** block */", {"P:#", "[", "I:doc", "P:=", "L:\" block \"", "]"}},
    {"/*! iblock\n x */",
     {"P:#", "P:!", "[", "I:doc", "P:=", "L:\" iblock\\n x \"", "]"}},
    {";///\ttab \\ ' \x01 \x7f é\n",
     {"P:;", "P:#", "[", "I:doc",
      "P:=", "L:\"\\ttab \\\\ \\' \\u{1} \\u{7f} é\"", "]"}},
    {"\u27e6pub\u27e7 \u27e6\u27e7 \u27e6a \u27e6b\u27e7\u27e7 +\u27e6-\u27e7",
     {"\u27e6", "I:pub", "\u27e7", "\u27e6", "\u27e7", "\u27e6", "I:a",
      "\u27e6", "I:b", "\u27e7", "\u27e7", "P:+", "\u27e6", "P:-", "\u27e7"}},
    {"\xEF\xBB\xBF#!/usr/bin/env run\nfn", {"I:fn"}},
    {"#![allow(x)]", {"J:#", "P:!", "[", "I:allow", "(", "I:x", ")", "]"}},
    {"#!/*c*/ [x]", {"J:#", "P:!", "[", "I:x", "]"}},
    {"a\u2028b\u200ec\xC2\x85"
     "d",
     {"I:a", "I:b", "I:c", "I:d"}},
    {"", {}},
};

TEST(Lexer, TokensAsTheCompilerHandsThem) {
    for (const LexCase &c : kLexCases) {
        SCOPED_TRACE(c.source);
        try {
            // Whole lists are compared, so an extra or missing token fails as well as a wrong one.
            EXPECT_EQ(render(viewer::lex(c.source)), c.tokens);
        } catch (const LexError &e) {
            // Caught inside the loop: an escaping LexError would end the test at this case and
            // leave the rest of the table unchecked.
            ADD_FAILURE() << e.line << ":" << e.column << ": " << e.message;
        }
    }
}

// An identifier token's `value` is its ordinal among the identifiers of the text. Here a is 0, the
// b of `'b` is 1, the `doc` made from the doc comment is 2 and `r#c` is 3, so identifiers the
// lexer itself adds take a number too.
TEST(Lexer, IdentifiersAreNumberedInOrder) {
    LexedTokens b = viewer::lex("a 'b /// d\n r#c");
    std::vector<uint32_t> ordinals;
    // Tokens of other kinds are skipped, as only identifiers are expected to count up here.
    for (const telvane_token &t : b.tokens)
        if (t.kind == TELVANE_IDENT)
            ordinals.push_back(t.value);
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas in the braces.
    EXPECT_EQ(ordinals, (std::vector<uint32_t>{0, 1, 2, 3}));
}

struct ErrorCase {
    const char *source;
    // Both count from 1. In `é\n  é\t€` the `€` is at 2:5: two spaces, `é` and a tab come before
    // it, each one column; counted in bytes it would be 6.
    uint32_t line, column;
    const char *message;
};

// The position depends on the error. An unclosed delimiter or unterminated literal is reported
// where it opens (`x = "abc` at 1:5), a mismatched closer at the closer with the opener's place in
// the message, a bad escape at its backslash, and a bad digit at the digit (`0b102` at 1:5).
const ErrorCase kErrors[] = {
    {"struct S {", 1, 10, "unclosed delimiter `{`"},
    {"f(a]", 1, 4, "mismatched closing delimiter `]` for `(` opened at 1:2"},
    {"a\n  )", 2, 3, "unexpected closing delimiter `)`"},
    {"\u27e6a)", 1, 3,
     "mismatched closing delimiter `)` for `\u27e6` opened at 1:1"},
    {"a /* b /* c */", 1, 3, "unterminated block comment"},
    {"/** doc", 1, 1, "unterminated block doc-comment"},
    {"x = \"abc", 1, 5, "unterminated double quote string"},
    {"b\"abc\\\"", 1, 1, "unterminated double quote byte string"},
    {"r##\"x\"#", 1, 1, "unterminated raw string"},
    {"'\\", 1, 1, "unterminated character literal"},
    {"b'", 1, 1, "unterminated byte constant"},
    // Columns count characters, not bytes.
    {"é\n  é\t€", 2, 5, "unknown character `€`"},
    {"a\\b", 1, 2, "unknown character `\\`"},
    {"a\x01", 1, 2, "unknown character `\\u{1}`"},
    {"a\xEF\xBB\xBF", 1, 2, "unknown character `\\u{feff}`"},
    {"ab\n\xFF", 2, 1, "invalid UTF-8"},
    {"é\xC0\x80", 1, 2, "invalid UTF-8"},
    {"\xED\xA0\x80", 1, 1, "invalid UTF-8"},
    {"\"\\q\"", 1, 2, "unknown character escape: `q`"},
    {"'ab'", 1, 1, "character literal may only contain one codepoint"},
    {"''", 1, 1, "empty character literal"},
    {"\"\\x80\"", 1, 2, "out of range hex escape"},
    {"b\"\\u{41}\"", 1, 3, "unicode escape in byte string"},
    {"\"\\u{D800}\"", 1, 2, "invalid unicode character escape"},
    {"c\"a\\0\"", 1, 4,
     "null characters in C string literals are not supported"},
    {"\"a\rb\"", 1, 3, "bare CR not allowed in string, use `\\r` instead"},
    {"///a\rb", 1, 5, "bare CR not allowed in doc-comment"},
    {"0x", 1, 1, "no valid digits found for number"},
    {"0b102", 1, 5, "invalid digit for a base 2 literal"},
    {"1e+", 1, 1, "expected at least one digit in exponent"},
    {"0x1.5", 1, 1, "hexadecimal float literal is not supported"},
    {"foo#bar", 1, 1, "prefix `foo` is unknown"},
    {"c'x'", 1, 1, "prefix `c` is unknown"},
    {"r#self", 1, 1, "`self` cannot be a raw identifier"},
    {"'0a", 1, 1, "lifetimes cannot start with a number"},
    {"r##x\"\"##", 1, 4,
     "found invalid character; only `#` is allowed in raw string "
     "delimitation: `x`"},
};

TEST(Lexer, ErrorsSayWhatAndWhere) {
    for (const ErrorCase &c : kErrors) {
        SCOPED_TRACE(c.source);
        try {
            viewer::lex(c.source);
            // Without this a source that lexes would pass silently, since the checks are made only
            // in the handler.
            ADD_FAILURE() << "lexed without an error";
        } catch (const LexError &e) {
            // Non-fatal checks, so a wrong message does not hide a wrong position and the later
            // cases still run.
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.column, c.column);
        }
    }
}

} // namespace
} // namespace telvane
