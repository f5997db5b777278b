// telvane-expand on files that are not a declaration it can expand: each
// class of bad input has its own message, on standard error alone, and its
// exit status (2 for text that is not UTF-8 or does not lex, 1 for a
// declaration the derive refuses).
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace telvane {
namespace {

// A file that cannot be opened reads as an empty string, just like an empty one. Binary mode keeps
// the bytes as they were written.
std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// One row of the table: the text to write, the derive to ask for and what the process must answer.
// The unnamed namespace keeps this type apart from the BadInput in viewer_test.cpp.
struct BadInput {
    const char *what;
    const char *derive;
    // A std::string and not a C string, because two rows contain NUL bytes. They pass an explicit
    // length, such as 20 for the NUL case, since the text would otherwise end at the first NUL.
    std::string source;
    int code;
    // Written without the final newline, which the test adds.
    std::string err; // "{FILE}" stands for the input's path
};

// A std::string so that rows can append to it with `+`. It must stay above the table: both are
// initialized at run time, in the order they are defined in this file.
const std::string kParse = test::kParseFailure;

// Positions in lexer messages are line:column counted from 1, while UTF-8 messages give a byte
// offset counted from 0. In `struct S { a: u8 }}` the stray brace is the 19th character and is
// reported at 1:19; in the invalid byte row, 18 characters and a newline come before FF, so its
// offset is 19. Rows with status 2 expect the program's name and the path in front; rows with
// status 1 expect the derive's message alone.
const BadInput kBadInputs[] = {
    // Delimiters that do not pair up.
    {"unclosed group", "EncodeLabelSet", "struct S { a: u8", 2,
     "telvane-expand: {FILE}:1:10: unclosed delimiter `{`"},
    {"close of an outer group", "EncodeLabelSet",
     "struct S {\n    a: Vec<(u8, [u8; 2>,\n}", 2,
     "telvane-expand: {FILE}:3:1: mismatched closing delimiter `}` for `[` "
     "opened at 2:17"},
    {"stray close", "EncodeLabelSet", "struct S { a: u8 }}", 2,
     "telvane-expand: {FILE}:1:19: unexpected closing delimiter `}`"},
    {"mismatched close", "EncodeLabelValue", "enum E { A(u8] }", 2,
     "telvane-expand: {FILE}:1:14: mismatched closing delimiter `]` for `(` "
     "opened at 1:11"},
    // Literals and comments that never end.
    {"string", "EncodeLabelSet", "struct S { #[doc = \"abc] a: u8 }", 2,
     "telvane-expand: {FILE}:1:20: unterminated double quote string"},
    {"raw string", "EncodeLabelSet", "struct S { a: R<r#\"abc\"> }", 2,
     "telvane-expand: {FILE}:1:17: unterminated raw string"},
    {"byte string", "EncodeLabelSet", "struct S { a: [u8; b\"ab] }", 2,
     "telvane-expand: {FILE}:1:20: unterminated double quote byte string"},
    {"byte", "EncodeLabelValue", "enum E { A = b'x }", 2,
     "telvane-expand: {FILE}:1:14: unterminated byte constant"},
    {"character", "EncodeLabelValue", "enum E { A = ' }", 2,
     "telvane-expand: {FILE}:1:14: unterminated character literal"},
    {"nested block comment", "EncodeLabelSet",
     "struct S { /* a /* b */ a: u8 }", 2,
     "telvane-expand: {FILE}:1:12: unterminated block comment"},
    {"block doc comment", "EncodeLabelSet", "/** Doc.\nstruct S { a: u8 }", 2,
     "telvane-expand: {FILE}:1:1: unterminated block doc-comment"},
    // Bytes that are not UTF-8, wherever they are.
    {"invalid byte", "EncodeLabelSet", "struct S { a: u8 }\n\xff", 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 19"},
    {"stray continuation byte", "EncodeLabelSet", "struct S { a\x80: u8 }", 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 12"},
    {"truncated sequence at the end", "EncodeLabelSet",
     "struct S { a: u8 } \xe2\x82", 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 19"},
    {"overlong form", "EncodeLabelSet", "struct S { a: \xc0\xaf }", 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 14"},
    {"surrogate in a comment", "EncodeLabelSet", "// \xed\xa0\x80\nstruct S;",
     2, "telvane-expand: {FILE}: not valid UTF-8 at byte offset 3"},
    {"above U+10FFFF in a string", "EncodeLabelSet",
     "struct S { #[doc = \"\xf4\x90\x80\x80\"] a: u8 }", 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 20"},
    {"UTF-16", "EncodeLabelSet", std::string("\xff\xfes\0t\0", 6), 2,
     "telvane-expand: {FILE}: not valid UTF-8 at byte offset 0"},
    // Characters no token starts with.
    {"NUL", "EncodeLabelSet", std::string("struct S { a: u8 \0 }", 20), 2,
     "telvane-expand: {FILE}:1:18: unknown character `\\u{0}`"},
    // Text that lexes but is not a declaration the derive takes.
    {"empty file", "EncodeLabelSet", "", 1,
     kParse + "\"`struct`, `enum` or `union`\", found: \"end of input\" }"},
    {"comments only", "EncodeLabelValue", "// A comment.\n/* Another. */\n", 1,
     kParse + "\"`struct`, `enum` or `union`\", found: \"end of input\" }"},
    {"a function", "EncodeLabelSet", "fn main() {}", 1,
     kParse + "\"`struct`, `enum` or `union`\", found: \"keyword `fn`\" }"},
    {"two declarations", "EncodeLabelSet", "struct S { a: u8 }\nstruct T;", 1,
     kParse + "\"end of input\", found: \"keyword `struct`\" }"},
    {"field without type", "EncodeLabelSet", "struct S { a: }", 1,
     kParse + "\"type\", found: \"`}`\" }"},
    {"the wrong shape", "EncodeLabelValue", "struct S { a: u8 }", 1,
     "Can not derive EncodeLabel for struct."},
};

TEST(ViewerBadInput, EachClassHasItsMessageAndStatus) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::string dir = (std::filesystem::path(::testing::TempDir()) /
                             ("telvane_bad_input_" + std::to_string(getpid())))
                                .string();
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/input.rs";
    for (const BadInput &c : kBadInputs) {
        SCOPED_TRACE(c.what);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command below reads it. Truncating drops the previous row's text.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.source;
        // The shell splits the two output streams into separate files, so that each can be checked
        // alone. The single quotes keep spaces in the paths from splitting them into several
        // words.
        std::string command = std::string("'") + TELVANE_EXPAND_PATH +
                              "' --derive " + c.derive + " '" + file + "' >'" +
                              dir + "/out' 2>'" + dir + "/err'";
        int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only when the child exited normally, so this must hold before
        // the code is compared.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_EQ(slurp(dir + "/out"), "");
        std::string err = c.err;
        size_t at = err.find("{FILE}");
        // Rows for declarations the derive refuses have no placeholder and stay as they are. The 6
        // is the length of `{FILE}`; one replacement is enough, as no row names the file twice.
        if (at != std::string::npos)
            err.replace(at, 6, file);
        EXPECT_EQ(slurp(dir + "/err"), err + "\n");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace telvane
