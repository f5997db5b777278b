// telvane-viewer: prints what a derive expands a declaration to, without
// the compiler, through the same C ABI the plug-in uses.
#include "lexer.h"
#include "printer.h"
#include "telvane.h"
#include "utf8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::string_view kUsage =
    "usage: telvane-viewer [--refs] --derive EncodeLabelSet|EncodeLabelValue "
    "[FILE]\n"
    "       telvane-viewer [--refs] --derive-number N [FILE]\n"
    "\n"
    "Prints the derive's expansion of the declaration in FILE (standard input\n"
    "when FILE is missing or -) as Rust source. --derive-number asks the core\n"
    "for a derive by its number in the C ABI (0 EncodeLabelSet, 1\n"
    "EncodeLabelValue), any int, to see how the core answers one it lacks.\n"
    "--refs adds, after the expansion, each identifier the expansion takes\n"
    "from the declaration, in order, with the line and column it stands at.\n"
    "\n"
    "Exit status: 0 expanded; 1 the derive failed, its message on standard\n"
    "error as the compiler would show it (also when the core runs out of\n"
    "memory); 2 bad usage, unreadable input, input that is not UTF-8 or does\n"
    "not lex as Rust tokens, or the viewer itself out of memory.\n";

bool write_all(std::FILE *f, std::string_view s) {
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

// Straight to the descriptor of standard error, for what is written when
// memory may be short: a stream or a message built in a string could need
// memory. Standard error is unbuffered, so this keeps the order of what the
// stream wrote before.
void write_error_raw(std::string_view s) {
    while (!s.empty()) {
#ifdef _WIN32
        int n = _write(2, s.data(), static_cast<unsigned>(s.size()));
#else
        ssize_t n = write(2, s.data(), s.size());
#endif
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        s.remove_prefix(static_cast<size_t>(n));
    }
}

int fail(const std::string &message) {
    write_all(stderr, "telvane-viewer: " + message + "\n");
    return 2;
}

int usage_error(const std::string &message) {
    fail(message);
    write_all(stderr, "Try 'telvane-viewer --help'.\n");
    return 2;
}

// Reads all of `f`; on failure returns false with errno kept.
bool read_all(std::FILE *f, std::string &out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return !std::ferror(f);
}

// A decimal int, optionally signed, that fits in an int; strtol alone
// would also take leading white space.
bool parse_int(const char *s, int &out) {
    if (*s != '-' && *s != '+' && (*s < '0' || *s > '9'))
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || errno == ERANGE || v < INT_MIN ||
        v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// `line:column` of a byte offset, both from 1, the column in characters
// as the lexer's messages count it.
std::string line_column(std::string_view source, size_t at) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (source[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// After the expansion, which of its identifiers are the declaration's
// own tokens, and where those stand: the printed text alone shows names.
// The printer has checked every reference.
void append_references(std::string &text, const telvane_token_buffer &output,
                       const telvane::viewer::LexedTokens &input,
                       std::string_view source) {
    text += "\nreferences to the declaration, in order:\n";
    for (size_t i = 0; i < output.token_count; ++i) {
        const telvane_token &t = output.tokens[i];
        if (t.kind != TELVANE_IDENT_REF)
            continue;
        const telvane_token &named = input.tokens[t.value];
        text.append(input.text, named.text_offset, named.text_len);
        text += " at " + line_column(source, input.starts[t.value]) + "\n";
    }
}

// Frees the result on every way out, print() throwing included.
struct ResultGuard {
    telvane_result r{};
    ~ResultGuard() { telvane_result_free(&r); }
};

int run(int argc, char **argv) {
    const char *derive_name = nullptr;
    const char *derive_number = nullptr;
    bool refs = false;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            return write_all(stdout, kUsage) && std::fflush(stdout) == 0 ? 0
                                                                         : 2;
        } else if (arg == "--derive") {
            if (++i == argc)
                return usage_error("--derive needs a value");
            derive_name = argv[i];
        } else if (arg.substr(0, 9) == "--derive=") {
            derive_name = argv[i] + 9;
        } else if (arg == "--refs") {
            refs = true;
        } else if (arg == "--derive-number") {
            if (++i == argc)
                return usage_error("--derive-number needs a value");
            derive_number = argv[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option '" + std::string(arg) + "'");
        } else if (file != nullptr) {
            return usage_error("more than one FILE");
        } else {
            file = argv[i];
        }
    }
    if (derive_name != nullptr && derive_number != nullptr)
        return usage_error("--derive and --derive-number together");
    if (derive_name == nullptr && derive_number == nullptr)
        return usage_error("missing --derive EncodeLabelSet|EncodeLabelValue");
    int derive;
    if (derive_number != nullptr) {
        if (!parse_int(derive_number, derive))
            return usage_error("--derive-number takes an int, not '" +
                               std::string(derive_number) + "'");
    } else if (std::strcmp(derive_name, "EncodeLabelSet") == 0)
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
        int error = errno;
        if (!from_stdin)
            std::fclose(f);
        if (!ok)
            return fail(name + ": " + std::strerror(error));
    }
    size_t bad = telvane::viewer::invalid_utf8_offset(source);
    if (bad != std::string::npos)
        return fail(name + ": not valid UTF-8 at byte offset " +
                    std::to_string(bad));

    telvane::viewer::LexedTokens tokens;
    try {
        tokens = telvane::viewer::lex(source);
    } catch (const telvane::viewer::LexError &e) {
        return fail(name + ":" + std::to_string(e.line) + ":" +
                    std::to_string(e.column) + ": " + e.message);
    }

    telvane_token_buffer input = tokens.view();
    ResultGuard result;
    int status = telvane_expand(TELVANE_ABI_VERSION, derive, &input, &result.r);
    std::string_view message(result.r.message, result.r.message_len);
    // Written without allocating: the message may be the core's out of
    // memory.
    if (status == TELVANE_FAILED) {
        // Exactly what the compiler would show after "message: ".
        write_error_raw(message);
        write_error_raw("\n");
        return 1;
    }
    if (status != TELVANE_OK) {
        write_error_raw("telvane-viewer: ");
        write_error_raw(message);
        write_error_raw("\n");
        return 1;
    }
    std::string text = telvane::viewer::print(result.r.output, &input);
    text += '\n';
    if (refs)
        append_references(text, result.r.output, tokens, source);
    if (!write_all(stdout, text) || std::fflush(stdout) != 0)
        return fail(std::string("standard output: ") + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        // Not the derive's failure but the viewer's own, as an unreadable
        // file is; memory may stay short, so nothing here allocates.
        write_error_raw("telvane-viewer: out of memory\n");
        return 2;
    } catch (const std::exception &e) {
        write_error_raw("telvane-viewer: internal error: ");
        write_error_raw(e.what());
        write_error_raw("\n");
        return 2;
    }
}
