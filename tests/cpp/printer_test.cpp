// The viewer's printer: printed input and expansions lex back to the
// same tokens, and its layout.
#include "lexer.h"
#include "printer.h"
#include "support.h"
#include "tokens/fixed_code.h"
#include "tokens/token_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace telvane {
namespace {

using test::render;
using viewer::LexedTokens;

// Sources picked for spots where dropped spacing or wrong escaping would change the tokens, such
// as `<<`, `1.`, `x.0.1`, `'l:` and raw strings. An entry only has to lex; it need not be valid
// Rust, as ` #!x` shows.
const char *const kDeclarations[] = {
    "/// A label set.\n#[derive(EncodeLabelSet, Debug)]\n"
    "pub struct Labels<'a, T: Clone + 'a> where T: Copy {\n"
    "    /// The method, \"quoted\" \\ and\ttabbed.\n"
    "    #[telvane(flatten)] pub method: &'a T,\n"
    "    r#type: HashMap<String, Vec<u8>>,\n"
    "    c: [u8; 4 * 2], d: fn(A) -> B, e: <T as X>::Y,\n}",
    "enum E { A = 1 << 2, B = -1, C = !0 & 0x1F_u8 as _, D(Box<dyn Fn(&u8) ->"
    " u8 + Send>), E { x: f64 } = 1.5e-3 as _, F = 'c' as _, G = b'x' as _ }",
    "#![allow(dead_code)]\nunion U { a: u32, b: f32 }\n"
    "macro_rules! m { ($x:expr) => { $x + 1. }; }\n"
    "fn f<'a>() -> impl Iterator<Item = &'a u8> { a..=b; x.0.1; y?.z;"
    " 'l: loop { break 'l; } r#\"raw\"#; c\"c\"; if a {} else { b } }",
    "//! Inner.\n/** Block\n * doc */ struct S(#[a] pub(crate) u8, [(); 0]);",
    // Printed, this starts `#!` but must not read as a shebang line.
    " #!x",
    // CR CR LF in line-continuation whitespace leaves CR LF in the literal.
    "const S: &str = \"a\\\n\r\r\n b\";",
};

TEST(Printer, PrintedInputLexesBackToTheSameTokens) {
    for (const char *source : kDeclarations) {
        LexedTokens lexed = viewer::lex(source);
        // No input buffer is passed because tokens lexed from source carry their own text; only a
        // reference to an input token needs one.
        std::string printed = viewer::print(lexed.view(), nullptr);
        SCOPED_TRACE(printed);
        // Compares rendered tokens, not text, since the printer picks its own whitespace and line
        // breaks.
        EXPECT_EQ(render(viewer::lex(printed)), render(lexed));
    }
}

TEST(Printer, PrintedExpansionLexesBackToTheSameTokens) {
    struct {
        int derive;
        const char *source;
    } cases[] = {
        {TELVANE_DERIVE_LABEL_SET,
         "struct S { a: u8, r#type: String, #[telvane(flatten)] b: B }"},
        {TELVANE_DERIVE_LABEL_VALUE, "enum E { A, r#type }"},
    };
    for (const auto &c : cases) {
        test::Expansion e = test::expand(c.derive, c.source);
        ASSERT_EQ(e.status, TELVANE_OK) << e.message;
        SCOPED_TRACE(e.printed);
        std::vector<test::Tok> again = test::lexed(e.printed);
        // Must be fatal: the loop below indexes `e.tokens` up to the size of `again`.
        ASSERT_EQ(again.size(), e.tokens.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_TRUE(again[i].same_token(e.tokens[i]))
                << "token " << i << ": " << again[i] << ", want "
                << e.tokens[i];
    }
}

TEST(Printer, StringsAreEscapedAndReferencesChecked) {
    // The holes are filled in order: `#key` takes a text, which prints as a string literal, and
    // `#name` takes the index of an input token, which prints as that token.
    static constexpr auto kCode = TELVANE_FIXED_CODE("f(#key) #name");
    Failure failure;
    TokenBuilder b(failure);
    b.code(kCode, {CodeHole(Text("q\"b\\s\nl\t'")), TokenIndex{0}});
    // Only points into the builder's storage, so `b` must outlive `out` and take no more code
    // while it is in use.
    telvane_token_buffer out{b.tokens().data(), b.tokens().size(),
                             b.text().data(), b.text().size()};
    LexedTokens input = viewer::lex("r#type");
    telvane_token_buffer in = input.view();
    // Quote, backslash, newline and tab come out as `\"`, `\\`, `\n` and `\t`, while the single
    // quote stays bare. Index 0 resolves to `r#type` with its raw prefix kept.
    EXPECT_EQ(render(viewer::lex(viewer::print(out, &in))),
              (std::vector<std::string>{"I:f", "(", "L:\"q\\\"b\\\\s\\nl\\t'\"",
                                        ")", "I:r#type"}));

    // Token 0 exists here but is a literal, so this tests the kind of the referenced token, not
    // the range of the index.
    LexedTokens not_ident = viewer::lex("1");
    telvane_token_buffer literal_only = not_ident.view();
    EXPECT_THROW(viewer::print(out, nullptr), std::invalid_argument);
    EXPECT_THROW(viewer::print(out, &literal_only), std::invalid_argument);
}

TEST(Printer, LaysOutBracesOneItemPerLine) {
    LexedTokens b = viewer::lex("struct S { a: Vec<u8, A>, b: [u8; 2] }"
                                " fn f() { if x {} else { y; } }");
    // A comma or `;` ends the line only directly inside braces: the comma in `Vec < u8 , A >` and
    // the `;` in `[u8 ; 2 ]` do not. Empty braces stay closed up, and `else` stays on the line of
    // the brace before it.
    EXPECT_EQ(viewer::print(b.view(), nullptr), "struct S {\n"
                                                "    a : Vec < u8 , A >,\n"
                                                "    b : [u8 ; 2 ]\n"
                                                "}\n"
                                                "fn f () {\n"
                                                "    if x {} else {\n"
                                                "        y ;\n"
                                                "    }\n"
                                                "}");
}

TEST(Printer, InvisibleGroupsPrintAsTheirContents) {
    // The group marks are all that separates `a` from `b` and `c` from `d`, so dropping them
    // without leaving a space would merge the names.
    LexedTokens b = viewer::lex("a\u27e6b c\u27e7\u27e6\u27e7d");
    EXPECT_EQ(render(viewer::lex(viewer::print(b.view(), nullptr))),
              (std::vector<std::string>{"I:a", "I:b", "I:c", "I:d"}));
}

// Recursion on depth would overflow the stack here, and per-character
// rescanning would not finish.
TEST(Printer, DeepNestingAndLongTokens) {
    const size_t depth = 100000;
    const char *opens[] = {"(", "[", "{", "\u27e6"};
    const char *closes[] = {")", "]", "}", "\u27e7"};
    std::string source;
    for (size_t i = 0; i < depth; ++i)
        source += opens[i % 4];
    source += "x";
    // Walks the openers backwards so that each closer matches its own. Comparing before the
    // decrement lets index 0 be handled and still ends the loop, though `size_t` cannot go
    // negative.
    for (size_t i = depth; i-- > 0;)
        source += closes[i % 4];
    LexedTokens nested = viewer::lex(source);
    ASSERT_EQ(nested.tokens.size(), 2 * depth + 1);
    LexedTokens again = viewer::lex(viewer::print(nested.view(), nullptr));
    // One pair in four is invisible, so 75000 of the 100000 pairs survive: 150000 delimiters plus
    // `x`. The formula needs a `depth` divisible by 4.
    EXPECT_EQ(again.tokens.size(), depth / 2 * 3 + 1); // NONE groups drop

    std::string name(1 << 20, 'n');
    LexedTokens one = viewer::lex(name + " \"" + name + "\"");
    ASSERT_EQ(one.tokens.size(), 2u);
    // The literal keeps its two quotes in the text, and the space between the tokens is not
    // stored.
    EXPECT_EQ(one.text.size(), 2 * name.size() + 2);
    EXPECT_EQ(viewer::print(one.view(), nullptr), name + " \"" + name + "\"");
}

} // namespace
} // namespace telvane
