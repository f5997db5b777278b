// The stand-in host: the lexer's tokens (as the compiler hands them to a
// derive) and its errors, the printer's round trip, and telvane-expand run
// as a process.
#include "expand/tokens.h"
#include "lexer.h"
#include "printer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace telvane {
namespace {

using host::LexError;
using host::TokenBuffer;

// One string per token: `I:name`, `L:text`, `P:c` for an Alone punct, `J:c`
// for a Joint one, and the delimiters themselves (`⟦` `⟧` for NONE).
std::vector<std::string> render(const TokenBuffer &b) {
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

struct LexCase {
    const char *source;
    std::vector<std::string> tokens;
};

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
            EXPECT_EQ(render(host::lex(c.source)), c.tokens);
        } catch (const LexError &e) {
            ADD_FAILURE() << e.line << ":" << e.column << ": " << e.message;
        }
    }
}

TEST(Lexer, IdentifiersAreNumberedInOrder) {
    TokenBuffer b = host::lex("a 'b /// d\n r#c");
    std::vector<uint32_t> ordinals;
    for (const telvane_token &t : b.tokens)
        if (t.kind == TELVANE_IDENT)
            ordinals.push_back(t.value);
    EXPECT_EQ(ordinals, (std::vector<uint32_t>{0, 1, 2, 3}));
}

struct ErrorCase {
    const char *source;
    uint32_t line, column;
    const char *message;
};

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
            host::lex(c.source);
            ADD_FAILURE() << "lexed without an error";
        } catch (const LexError &e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.column, c.column);
        }
    }
}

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
        TokenBuffer lexed = host::lex(source);
        std::string printed = host::print(lexed.view(), nullptr);
        SCOPED_TRACE(printed);
        EXPECT_EQ(render(host::lex(printed)), render(lexed));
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
        ASSERT_EQ(again.size(), e.tokens.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_TRUE(again[i].same_token(e.tokens[i]))
                << "token " << i << ": " << again[i] << ", want "
                << e.tokens[i];
    }
}

TEST(Printer, StringsAreEscapedAndReferencesChecked) {
    TokenBuilder b;
    b.ident("f");
    b.open(TELVANE_PAREN);
    b.string("q\"b\\s\nl\t'");
    b.close();
    b.ident_ref(TokenIndex{0});
    telvane_tokens out{b.tokens().data(), b.tokens().size(), b.text().data(),
                       b.text().size()};
    TokenBuffer input = host::lex("r#type");
    telvane_tokens in = input.view();
    EXPECT_EQ(render(host::lex(host::print(out, &in))),
              (std::vector<std::string>{"I:f", "(", "L:\"q\\\"b\\\\s\\nl\\t'\"",
                                        ")", "I:r#type"}));

    TokenBuffer not_ident = host::lex("1");
    telvane_tokens literal_only = not_ident.view();
    EXPECT_THROW(host::print(out, nullptr), std::invalid_argument);
    EXPECT_THROW(host::print(out, &literal_only), std::invalid_argument);
}

TEST(Printer, LaysOutBracesOneItemPerLine) {
    TokenBuffer b = host::lex("struct S { a: Vec<u8, A>, b: [u8; 2] }"
                              " fn f() { if x {} else { y; } }");
    EXPECT_EQ(host::print(b.view(), nullptr), "struct S {\n"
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
    TokenBuffer b = host::lex("a\u27e6b c\u27e7\u27e6\u27e7d");
    EXPECT_EQ(render(host::lex(host::print(b.view(), nullptr))),
              (std::vector<std::string>{"I:a", "I:b", "I:c", "I:d"}));
}

// Recursion on depth would overflow the stack here, and per-character
// rescanning would not finish.
TEST(Host, DeepNestingAndLongTokens) {
    const size_t depth = 100000;
    const char *opens[] = {"(", "[", "{", "\u27e6"};
    const char *closes[] = {")", "]", "}", "\u27e7"};
    std::string source;
    for (size_t i = 0; i < depth; ++i)
        source += opens[i % 4];
    source += "x";
    for (size_t i = depth; i-- > 0;)
        source += closes[i % 4];
    TokenBuffer nested = host::lex(source);
    ASSERT_EQ(nested.tokens.size(), 2 * depth + 1);
    TokenBuffer again = host::lex(host::print(nested.view(), nullptr));
    EXPECT_EQ(again.tokens.size(), depth / 2 * 3 + 1); // NONE groups drop

    std::string name(1 << 20, 'n');
    TokenBuffer one = host::lex(name + " \"" + name + "\"");
    ASSERT_EQ(one.tokens.size(), 2u);
    EXPECT_EQ(one.text.size(), 2 * name.size() + 2);
    EXPECT_EQ(host::print(one.view(), nullptr), name + " \"" + name + "\"");
}

std::string shell_quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// telvane-expand as a user runs it. Every run reads the test's one input
// file on standard input, so cases without FILE read it from there.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (std::filesystem::path(::testing::TempDir()) /
                ("telvane_expand_" +
                 std::string(::testing::UnitTest::GetInstance()
                                 ->current_test_info()
                                 ->name()) +
                 "_" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(dir_);
        file_ = dir_ + "/input.rs";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write_input(const std::string &content) const {
        std::ofstream(file_, std::ios::binary) << content;
    }

    // {FILE} and {MISSING} stand for the input file and a missing one.
    std::string fill(std::string s) const {
        const std::pair<std::string, std::string> names[] = {
            {"{FILE}", file_}, {"{MISSING}", dir_ + "/missing.rs"}};
        for (const auto &[key, value] : names) {
            size_t at = s.find(key);
            for (; at != std::string::npos; at = s.find(key, at + value.size()))
                s.replace(at, key.size(), value);
        }
        return s;
    }

    struct Run {
        int code;
        std::string out, err;
    };

    Run run(const std::vector<std::string> &args) const {
        std::string command = shell_quote(TELVANE_EXPAND_PATH);
        for (const std::string &a : args)
            command += " " + shell_quote(fill(a));
        command += " <" + shell_quote(file_) + " >" +
                   shell_quote(dir_ + "/out") + " 2>" +
                   shell_quote(dir_ + "/err");
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                read_file(dir_ + "/out"), read_file(dir_ + "/err")};
    }

    std::string dir_, file_;
};

TEST_F(Viewer, PrintsWhatTheCoreGives) {
    struct {
        int derive;
        const char *name;
        const char *source;
    } cases[] = {
        {TELVANE_DERIVE_LABEL_SET, "EncodeLabelSet",
         "/// Doc.\nstruct S { a: u8, r#type: String, #[telvane(flatten)] b: B }"},
        {TELVANE_DERIVE_LABEL_VALUE, "EncodeLabelValue",
         "enum E { A, r#type }"},
        {TELVANE_DERIVE_LABEL_SET, "EncodeLabelSet", "struct S(u8);"},
        {TELVANE_DERIVE_LABEL_SET, "EncodeLabelSet",
         "struct S { #[telvane(skip)] a: u8 }"},
        {TELVANE_DERIVE_LABEL_VALUE, "EncodeLabelValue", "fn f() {}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        test::Expansion want = test::expand(c.derive, c.source);
        ASSERT_NE(want.status, TELVANE_MALFORMED) << want.message;
        write_input(c.source);
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"--derive", c.name, "{FILE}"},
              std::vector<std::string>{"--derive=" + std::string(c.name)},
              std::vector<std::string>{"--derive", c.name, "-"}}) {
            SCOPED_TRACE(args.back());
            Run r = run(args);
            if (want.status == TELVANE_OK) {
                EXPECT_EQ(r.code, 0);
                EXPECT_EQ(r.out, want.printed + "\n");
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err, want.message + "\n");
            }
        }
    }
}

TEST_F(Viewer, RejectsBadUsageAndInputWithStatus2) {
    const std::string try_help = "Try 'telvane-expand --help'.\n";
    struct {
        std::vector<std::string> args;
        const char *input;
        std::string err;
    } cases[] = {
        {{"{FILE}"},
         "struct S;",
         "telvane-expand: missing --derive EncodeLabelSet|EncodeLabelValue\n" +
             try_help},
        {{"--derive", "Nope", "{FILE}"},
         "struct S;",
         "telvane-expand: unknown derive 'Nope' (expected EncodeLabelSet or "
         "EncodeLabelValue)\n" +
             try_help},
        {{"--derive=EncodeLabelSet", "{FILE}", "{FILE}"},
         "struct S;",
         "telvane-expand: more than one FILE\n" + try_help},
        {{"--derive", "EncodeLabelSet", "--frobnicate"},
         "struct S;",
         "telvane-expand: unknown option '--frobnicate'\n" + try_help},
        {{"--derive"},
         "struct S;",
         "telvane-expand: --derive needs a value\n" + try_help},
        {{"--derive", "EncodeLabelSet", "{MISSING}"},
         "struct S;",
         "telvane-expand: {MISSING}: " + std::string(std::strerror(ENOENT)) +
             "\n"},
        {{"--derive", "EncodeLabelValue", "{FILE}"},
         "enum E {\n  A, /* B\n}",
         "telvane-expand: {FILE}:2:6: unterminated block comment\n"},
        {{"--derive", "EncodeLabelValue"},
         "enum E { A = 'ab' }",
         "telvane-expand: <stdin>:1:14: character literal may only contain "
         "one codepoint\n"},
        {{"--derive", "EncodeLabelSet", "{FILE}"},
         "struct S\xFF;",
         "telvane-expand: {FILE}: not valid UTF-8 at byte offset 8\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        write_input(c.input);
        Run r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, fill(c.err));
    }
}

TEST_F(Viewer, HelpGoesToStandardOutput) {
    write_input("");
    for (const char *flag : {"-h", "--help"}) {
        Run r = run({flag});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind("usage: telvane-expand --derive ", 0), 0u)
            << r.out;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
} // namespace telvane
