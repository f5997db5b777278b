// telvane-viewer run as a process, as a user runs it: what it prints, its
// usage errors, and each class of bad input with its own message, on
// standard error alone, and its exit status (2 for bad usage and for text
// that is not UTF-8 or does not lex, 1 for a declaration the derive
// refuses).
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace telvane {
namespace {

using test::read_file;

std::string shell_quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// telvane-viewer as a user runs it. Every run reads the test's one input
// file on standard input, so cases without FILE read it from there.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (std::filesystem::path(::testing::TempDir()) /
                ("telvane_viewer_" +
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
    const std::string try_help = "Try 'telvane-viewer --help'.\n";
    struct {
        std::vector<std::string> args;
        const char *input;
        std::string err;
    } cases[] = {
        {{"{FILE}"},
         "struct S;",
         "telvane-viewer: missing --derive EncodeLabelSet|EncodeLabelValue\n" +
             try_help},
        {{"--derive", "Nope", "{FILE}"},
         "struct S;",
         "telvane-viewer: unknown derive 'Nope' (expected EncodeLabelSet or "
         "EncodeLabelValue)\n" +
             try_help},
        {{"--derive=EncodeLabelSet", "{FILE}", "{FILE}"},
         "struct S;",
         "telvane-viewer: more than one FILE\n" + try_help},
        {{"--derive", "EncodeLabelSet", "--frobnicate"},
         "struct S;",
         "telvane-viewer: unknown option '--frobnicate'\n" + try_help},
        {{"--derive"},
         "struct S;",
         "telvane-viewer: --derive needs a value\n" + try_help},
        {{"--derive", "EncodeLabelSet", "{MISSING}"},
         "struct S;",
         "telvane-viewer: {MISSING}: " + std::string(std::strerror(ENOENT)) +
             "\n"},
        {{"--derive", "EncodeLabelValue", "{FILE}"},
         "enum E {\n  A, /* B\n}",
         "telvane-viewer: {FILE}:2:6: unterminated block comment\n"},
        {{"--derive", "EncodeLabelValue"},
         "enum E { A = 'ab' }",
         "telvane-viewer: <stdin>:1:14: character literal may only contain "
         "one codepoint\n"},
        {{"--derive", "EncodeLabelSet", "{FILE}"},
         "struct S\xFF;",
         "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 8\n"},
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
        EXPECT_EQ(r.out.rfind("usage: telvane-viewer [--refs] --derive ", 0),
                  0u)
            << r.out;
        EXPECT_EQ(r.err, "");
    }
}

struct BadInput {
    const char *what;
    const char *derive;
    std::string source;
    int code;
    std::string err; // "{FILE}" stands for the input's path
};

const std::string kParse = test::kParseFailure;

const BadInput kBadInputs[] = {
    // Delimiters that do not pair up.
    {"unclosed group", "EncodeLabelSet", "struct S { a: u8", 2,
     "telvane-viewer: {FILE}:1:10: unclosed delimiter `{`"},
    {"close of an outer group", "EncodeLabelSet",
     "struct S {\n    a: Vec<(u8, [u8; 2>,\n}", 2,
     "telvane-viewer: {FILE}:3:1: mismatched closing delimiter `}` for `[` "
     "opened at 2:17"},
    {"stray close", "EncodeLabelSet", "struct S { a: u8 }}", 2,
     "telvane-viewer: {FILE}:1:19: unexpected closing delimiter `}`"},
    {"mismatched close", "EncodeLabelValue", "enum E { A(u8] }", 2,
     "telvane-viewer: {FILE}:1:14: mismatched closing delimiter `]` for `(` "
     "opened at 1:11"},
    // Literals and comments that never end.
    {"string", "EncodeLabelSet", "struct S { #[doc = \"abc] a: u8 }", 2,
     "telvane-viewer: {FILE}:1:20: unterminated double quote string"},
    {"raw string", "EncodeLabelSet", "struct S { a: R<r#\"abc\"> }", 2,
     "telvane-viewer: {FILE}:1:17: unterminated raw string"},
    {"byte string", "EncodeLabelSet", "struct S { a: [u8; b\"ab] }", 2,
     "telvane-viewer: {FILE}:1:20: unterminated double quote byte string"},
    {"byte", "EncodeLabelValue", "enum E { A = b'x }", 2,
     "telvane-viewer: {FILE}:1:14: unterminated byte constant"},
    {"character", "EncodeLabelValue", "enum E { A = ' }", 2,
     "telvane-viewer: {FILE}:1:14: unterminated character literal"},
    {"nested block comment", "EncodeLabelSet",
     "struct S { /* a /* b */ a: u8 }", 2,
     "telvane-viewer: {FILE}:1:12: unterminated block comment"},
    {"block doc comment", "EncodeLabelSet", "/** Doc.\nstruct S { a: u8 }", 2,
     "telvane-viewer: {FILE}:1:1: unterminated block doc-comment"},
    // Bytes that are not UTF-8, wherever they are.
    {"invalid byte", "EncodeLabelSet", "struct S { a: u8 }\n\xff", 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 19"},
    {"stray continuation byte", "EncodeLabelSet", "struct S { a\x80: u8 }", 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 12"},
    {"truncated sequence at the end", "EncodeLabelSet",
     "struct S { a: u8 } \xe2\x82", 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 19"},
    {"overlong form", "EncodeLabelSet", "struct S { a: \xc0\xaf }", 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 14"},
    {"surrogate in a comment", "EncodeLabelSet", "// \xed\xa0\x80\nstruct S;",
     2, "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 3"},
    {"above U+10FFFF in a string", "EncodeLabelSet",
     "struct S { #[doc = \"\xf4\x90\x80\x80\"] a: u8 }", 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 20"},
    {"UTF-16", "EncodeLabelSet", std::string("\xff\xfes\0t\0", 6), 2,
     "telvane-viewer: {FILE}: not valid UTF-8 at byte offset 0"},
    // Characters no token starts with.
    {"NUL", "EncodeLabelSet", std::string("struct S { a: u8 \0 }", 20), 2,
     "telvane-viewer: {FILE}:1:18: unknown character `\\u{0}`"},
    // Text that lexes but is not a declaration the derive takes.
    {"empty file", "EncodeLabelSet", "", 1,
     kParse +
         "\"`#`, `pub`, `struct`, `enum` or `union`\", found: \"end of input\" }"},
    {"comments only", "EncodeLabelValue", "// A comment.\n/* Another. */\n", 1,
     kParse +
         "\"`#`, `pub`, `struct`, `enum` or `union`\", found: \"end of input\" }"},
    {"a function", "EncodeLabelSet", "fn main() {}", 1,
     kParse +
         "\"`#`, `pub`, `struct`, `enum` or `union`\", found: \"keyword `fn`\" }"},
    {"two declarations", "EncodeLabelSet", "struct S { a: u8 }\nstruct T;", 1,
     kParse + "\"end of input\", found: \"keyword `struct`\" }"},
    {"field without type", "EncodeLabelSet", "struct S { a: }", 1,
     kParse + "\"type\", found: \"`}`\" }"},
    {"the wrong shape", "EncodeLabelValue", "struct S { a: u8 }", 1,
     "Can not derive EncodeLabel for struct."},
};

TEST_F(Viewer, EachBadInputClassHasItsMessageAndStatus) {
    for (const BadInput &c : kBadInputs) {
        SCOPED_TRACE(c.what);
        write_input(c.source);
        Run r = run({"--derive", c.derive, "{FILE}"});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, fill(c.err) + "\n");
    }
}

} // namespace
} // namespace telvane
