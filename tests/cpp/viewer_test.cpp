// telvane-viewer run as a process, as a user runs it: what it prints, its
// usage errors, and each class of bad input with its own message, on
// standard error alone, and its exit status (2 for bad usage and for text
// that is not UTF-8 or does not lex, 1 for a declaration the derive
// refuses), and memory running short at each of its allocations.
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Within single quotes the shell takes every character as it is, except the quote itself. That one
// is written by closing the quotes, adding an escaped quote and opening them again, so it's
// becomes 'it'\''s'.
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
        // The test's name and the process id are both in the path, so tests run side by side in
        // separate processes do not overwrite each other's input, output and report files.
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
        // The stream is a temporary, destroyed at the end of the statement, so the content is
        // flushed and the file closed before a viewer is started on it.
        std::ofstream(file_, std::ios::binary) << content;
    }

    // {FILE} and {MISSING} stand for the input file and a missing one.
    std::string fill(std::string s) const {
        const std::pair<std::string, std::string> names[] = {
            {"{FILE}", file_}, {"{MISSING}", dir_ + "/missing.rs"}};
        for (const auto &[key, value] : names) {
            size_t at = s.find(key);
            // The search resumes after the inserted value, so a path that happened to contain the
            // key would not be expanded again and the loop is sure to end.
            for (; at != std::string::npos; at = s.find(key, at + value.size()))
                s.replace(at, key.size(), value);
        }
        return s;
    }

    struct Run {
        int code; // -1 when a signal ended it
        std::string out, err;
        // The number of the signal that ended the run, or 0 when it exited by itself.
        int signal;
    };

    // Runs the ordinary viewer in the environment the test has; only the out-of-memory test needs
    // another program or extra variables.
    Run run(const std::vector<std::string> &args) const {
        return run_program(TELVANE_EXPAND_PATH, args);
    }

    // `env` is a list of NAME=VALUE words that the run is given.
    Run run_program(const std::string &program,
                    const std::vector<std::string> &args,
                    const std::vector<std::string> &env = {}) const {
        // exec: a signal ending the viewer then shows as one, not as the
        // shell's status.
        std::string command = env.empty() ? "exec " : "exec env ";
        // The whole NAME=VALUE word is quoted, so `env` gets it as one argument even when the
        // value is a path with spaces.
        for (const std::string &e : env)
            command += shell_quote(e) + " ";
        command += shell_quote(program);
        // Placeholders are filled before quoting, so the path put in is quoted along with the rest
        // of the argument.
        for (const std::string &a : args)
            command += " " + shell_quote(fill(a));
        // The shell opens these files before it starts the program. The input file must therefore
        // exist already, even for a run that never reads it, which is why the tests call
        // write_input before they run anything.
        command += " <" + shell_quote(file_) + " >" +
                   shell_quote(dir_ + "/out") + " 2>" +
                   shell_quote(dir_ + "/err");
        int status = std::system(command.c_str());
        // system() has waited for the command, so both output files are complete when they are
        // read here. The exit status and the signal number have a meaning only under their own WIF
        // test, hence the -1 and the 0 for the other case.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                read_file(dir_ + "/out"), read_file(dir_ + "/err"),
                WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    }

    std::string dir_, file_;
};

// The expected text comes from test::expand, which calls the core inside this process. The test
// thus checks that the viewer passes on the core's result unchanged, whatever that result is; it
// does not pin down the generated code.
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
        // The comparison below knows two outcomes, an expansion and a refusal by the derive. A
        // source that comes back as malformed fits neither, so the test stops here and shows the
        // message.
        ASSERT_NE(want.status, TELVANE_MALFORMED) << want.message;
        write_input(c.source);
        // The three forms cover the option as two words with a named file, the option joined by
        // `=` with no FILE, and `-` for standard input. All of them read the same text, so they
        // must give the same result.
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"--derive", c.name, "{FILE}"},
              std::vector<std::string>{"--derive=" + std::string(c.name)},
              std::vector<std::string>{"--derive", c.name, "-"}}) {
            SCOPED_TRACE(args.back());
            Run r = run(args);
            if (want.status == TELVANE_OK) {
                EXPECT_EQ(r.code, 0);
                // The viewer ends its output with a newline that print() does not include.
                EXPECT_EQ(r.out, want.printed + "\n");
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.out, "");
                // A refusal is the core's message as it stands, with no `telvane-viewer: ` prefix
                // and no file name in front.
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
        // The run fills the placeholders in the arguments and this fills those in the message, so
        // both name the same path.
        EXPECT_EQ(r.err, fill(c.err));
    }
}

TEST_F(Viewer, HelpGoesToStandardOutput) {
    // Help needs no input, but the shell still opens the file for standard input, so an empty one
    // has to be there.
    write_input("");
    for (const char *flag : {"-h", "--help"}) {
        Run r = run({flag});
        EXPECT_EQ(r.code, 0);
        // Searching backwards from position 0 can match only at the start, so the result is 0
        // exactly when the output begins with this text. What follows the prefix is left open.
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
    // 2 when the text is not UTF-8 or does not lex, 1 when it lexes and the derive then refuses
    // it.
    int code;
    std::string err; // "{FILE}" stands for the input's path
};

// A std::string, because two character pointers cannot be joined with `+` in the table. It has to
// stay above kBadInputs: objects at namespace scope in one source file are initialised in order of
// definition, and the table's initialiser reads this one.
const std::string kParse = test::kParseFailure;

// The messages leave out the final newline, which the test adds. Sources holding a zero byte are
// built with an explicit length, since a plain literal would be cut at the first zero: the NUL
// case has 17 characters before the zero byte and two after it, so 20 in all, and its error is at
// column 18.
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

// Memory short from the Nth allocation on and for the rest of the run, for
// every N a run makes: each run ends with a message and its status, never
// an abort. The core running out is a derive failure (status 1, its
// message); the viewer running out is its own failure (status 2).
TEST_F(Viewer, RunningOutOfMemoryFromAnyAllocationOnEndsCleanly) {
#ifndef TELVANE_VIEWER_FAIL_ALLOC_PATH
    GTEST_SKIP() << "no build of the viewer with failing allocation here: it "
                    "wraps the allocator, which ThreadSanitizer intercepts";
#else
    // This build takes its orders from two environment variables: one names the allocation from
    // which failing starts, the other the file for its report. The ordinary viewer supplies the
    // results it is compared with.
    const std::string program = TELVANE_VIEWER_FAIL_ALLOC_PATH;
    const std::string core_out_of_memory = "telvane-derive: out of memory\n";
    const std::string viewer_out_of_memory = "telvane-viewer: out of memory\n";
    struct {
        const char *what;
        std::vector<std::string> args;
        const char *source;
        int code; // with memory enough
        // True when the text lexes and the derive is called, so that some starting point must make
        // the core itself run out. A lex or usage error ends the run earlier, and the core's
        // message must then not appear at all.
        bool reaches_core;
    } cases[] = {
        {"expansion with references, from a file",
         {"--refs", "--derive", "EncodeLabelSet", "{FILE}"},
         "struct S { a: u8, r#type: String, #[telvane(flatten)] b: B }",
         0,
         true},
        {"expansion from standard input",
         {"--derive", "EncodeLabelValue"},
         "enum E { A, B = 2, r#type }",
         0,
         true},
        {"derive failure",
         {"--derive", "EncodeLabelSet", "{FILE}"},
         "struct S { #[telvane(skip)] a: u8 }",
         1,
         true},
        {"lex error",
         {"--derive", "EncodeLabelSet", "{FILE}"},
         "struct S { a: u8",
         2,
         false},
        {"usage error", {"--derive", "Nope"}, "struct S;", 2, false},
    };
    const std::string report = dir_ + "/allocations";
    // How many allocations the last run made and how many of them failed.
    auto allocations = [&report](unsigned long &made, unsigned long &failed) {
        made = failed = 0;
        return std::sscanf(read_file(report).c_str(), "%lu %lu", &made,
                           &failed) == 2;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_input(c.source);
        // The ordinary viewer's result is the reference for this case. Its status is checked
        // against the table first, because a wrong reference would make the comparisons below
        // meaningless.
        Run want = run(c.args);
        ASSERT_EQ(want.code, c.code) << want.err;
        // Only the report is asked for here and no failing allocation, so this build must behave
        // just like the ordinary one. The run also yields `total`, the number of starting points
        // to try.
        Run counted = run_program(program, c.args,
                                  {"TELVANE_FAIL_ALLOC_REPORT=" + report});
        EXPECT_EQ(counted.code, want.code);
        EXPECT_EQ(counted.out, want.out);
        EXPECT_EQ(counted.err, want.err);
        unsigned long total = 0, failed = 0;
        ASSERT_TRUE(allocations(total, failed)) << read_file(report);
        ASSERT_EQ(failed, 0u);
        // A small run: the bound keeps the test's runs few.
        ASSERT_GT(total, 0u);
        ASSERT_LE(total, 1000u);

        bool core_ran_out = false, viewer_ran_out = false;
        std::vector<std::string> wrong;
        // Allocations are counted from 1: n = 1 leaves the program no allocation at all, and n =
        // total fails only the last one of the counted run.
        for (unsigned long n = 1; n <= total; ++n) {
            Run r = run_program(program, c.args,
                                {"TELVANE_FAIL_ALLOC_FROM=" + std::to_string(n),
                                 "TELVANE_FAIL_ALLOC_REPORT=" + report});
            unsigned long made = 0;
            // The first n - 1 succeed as in the counted run, so the nth is
            // made and fails.
            bool reached = allocations(made, failed) && failed > 0;
            // Standard output must be empty as well, so a run that prints part of an expansion and
            // then runs short counts as wrong.
            bool clean = reached && r.out.empty();
            // Three endings are accepted: the core out of memory, the viewer out of memory, or the
            // case's own failure with its usual output. The last needs a nonzero expected status,
            // so a case that normally succeeds may not report success once an allocation has
            // failed; even n = total must end in one of the two messages.
            if (clean && r.code == 1 && r.err == core_out_of_memory)
                core_ran_out = true;
            else if (clean && r.code == 2 && r.err == viewer_out_of_memory)
                viewer_ran_out = true;
            // The failure it has with memory enough, found before memory
            // ran short.
            else if (!(reached && want.code != 0 && r.code == want.code &&
                       r.out == want.out && r.err == want.err))
                wrong.push_back(
                    "from allocation " + std::to_string(n) + ": " +
                    (r.signal != 0 ? "signal " + std::to_string(r.signal)
                                   : "exit " + std::to_string(r.code)) +
                    (reached ? "" : ", no report of a failed allocation") +
                    ", stderr: " + r.err.substr(0, 200));
        }
        // One failure is raised for the whole case, with the count and the first wrong run, as one
        // fault could otherwise repeat for hundreds of starting points.
        if (!wrong.empty())
            ADD_FAILURE() << wrong.size() << " of " << total
                          << " runs ended wrong, the first " << wrong.front();
        // Without these two checks the loop could pass on the usual failure alone. At least one
        // run must end in the viewer's own message, and the core's message must turn up exactly in
        // the cases that get as far as the derive.
        EXPECT_TRUE(viewer_ran_out);
        EXPECT_EQ(core_ran_out, c.reaches_core);
    }
#endif
}

} // namespace
} // namespace telvane
