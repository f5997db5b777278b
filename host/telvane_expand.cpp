// telvane-expand: prints what a derive expands a declaration to, without
// the compiler, through the same C ABI the plug-in uses.
#include "lexer.h"
#include "printer.h"
#include "telvane.h"
#include "utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: telvane-expand --derive EncodeLabelSet|EncodeLabelValue [FILE]\n"
    "\n"
    "Prints the derive's expansion of the declaration in FILE (standard input\n"
    "when FILE is missing or -) as Rust source.\n"
    "\n"
    "Exit status: 0 expanded; 1 the derive failed, its message on standard\n"
    "error as the compiler would show it; 2 bad usage, unreadable input, input\n"
    "that is not UTF-8 or does not lex as Rust tokens.\n";

bool write_all(std::FILE *f, std::string_view s) {
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

// Returns the exit status, so that callers can report and leave in one statement.
int fail(const std::string &message) {
    write_all(stderr, "telvane-expand: " + message + "\n");
    return 2;
}

int usage_error(const std::string &message) {
    fail(message);
    write_all(stderr, "Try 'telvane-expand --help'.\n");
    return 2;
}

// Reads all of `f`; on failure returns false with errno kept.
bool read_all(std::FILE *f, std::string &out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(f);
}

// Frees the result on every way out, print() throwing included.
struct ResultGuard {
    // Zeroed so that the destructor does not work on indeterminate fields if it runs before
    // telvane_expand has filled them.
    telvane_result r{};
    ~ResultGuard() { telvane_result_free(&r); }
};

// Works in stages, each of which returns on failure: arguments, reading, the UTF-8 check, lexing,
// expansion, printing. Standard output gets the expansion only once its text is complete.
int run(int argc, char **argv) {
    const char *derive_name = nullptr;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            // Help is given as soon as it is met, so a mistake further along the command line goes
            // unreported. The flush brings out write errors that buffering would hide.
            return write_all(stdout, kUsage) && std::fflush(stdout) == 0 ? 0
                                                                         : 2;
        } else if (arg == "--derive") {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash. If the option is repeated, the last one counts.
            if (++i == argc)
                return usage_error("--derive needs a value");
            derive_name = argv[i];
        } else if (arg.substr(0, 9) == "--derive=") {
            // Skips the 9 characters of the prefix. The rest is still null-terminated, as strcmp
            // below needs; an empty rest ends up as an unknown derive.
            derive_name = argv[i] + 9;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone dash has size 1 and so gets past this branch to become FILE, which later
            // selects standard input.
            return usage_error("unknown option '" + std::string(arg) + "'");
        } else if (file != nullptr) {
            return usage_error("more than one FILE");
        } else {
            file = argv[i];
        }
    }
    if (derive_name == nullptr)
        return usage_error("missing --derive EncodeLabelSet|EncodeLabelValue");
    int derive;
    if (std::strcmp(derive_name, "EncodeLabelSet") == 0)
        derive = TELVANE_DERIVE_LABEL_SET;
    else if (std::strcmp(derive_name, "EncodeLabelValue") == 0)
        derive = TELVANE_DERIVE_LABEL_VALUE;
    else
        return usage_error("unknown derive '" + std::string(derive_name) +
                           "' (expected EncodeLabelSet or EncodeLabelValue)");

    bool from_stdin = file == nullptr || std::strcmp(file, "-") == 0;
    std::string name = from_stdin ? "<stdin>" : file;
    std::string source;
    {
        std::FILE *f = from_stdin ? stdin : std::fopen(file, "rb");
        if (f == nullptr)
            return fail(name + ": " + std::strerror(errno));
        bool ok = read_all(f, source);
        // Saved before fclose, which may change errno.
        int error = errno;
        if (!from_stdin)
            std::fclose(f);
        if (!ok)
            return fail(name + ": " + std::strerror(error));
    }
    // Checked ahead of the lexer so that bad bytes are reported by their offset in the file.
    size_t bad = telvane::host::invalid_utf8_offset(source);
    if (bad != std::string::npos)
        return fail(name + ": not valid UTF-8 at byte offset " +
                    std::to_string(bad));

    // Declared outside the try block because the view passed to telvane_expand and print needs the
    // buffer to stay alive.
    telvane::host::TokenBuffer tokens;
    try {
        tokens = telvane::host::lex(source);
    } catch (const telvane::host::LexError &e) {
        return fail(name + ":" + std::to_string(e.line) + ":" +
                    std::to_string(e.column) + ": " + e.message);
    }

    telvane_tokens input = tokens.view();
    ResultGuard result;
    int status = telvane_expand(TELVANE_ABI_VERSION, derive, &input, &result.r);
    // Only a view of memory the result owns, so it must not be used after the guard has freed it.
    std::string_view message(result.r.message, result.r.message_len);
    if (status == TELVANE_FAILED) {
        // Exactly what the compiler would show after "message: ".
        write_all(stderr, std::string(message) + "\n");
        return 1;
    }
    if (status != TELVANE_OK) {
        write_all(stderr, "telvane-expand: " + std::string(message) + "\n");
        return 1;
    }
    // The input is passed along because an expansion can refer to input identifiers by token index
    // instead of carrying their text.
    std::string text = telvane::host::print(result.r.output, &input);
    text += '\n';
    // Output may sit in the stdio buffer, so a full disk or closed pipe may show only at the
    // flush.
    if (!write_all(stdout, text) || std::fflush(stdout) != 0)
        return fail(std::string("standard output: ") + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail("out of memory");
    } catch (const std::exception &e) {
        return fail(std::string("internal error: ") + e.what());
    }
}
