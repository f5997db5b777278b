/*
 * Turns Rust source into a flat token list plus one text arena, throwing LexError at the first
 * thing it cannot accept. lex() prepares the text (BOM, UTF-8 check, CRLF, `#!` line) and hands a
 * view of it to Lexer::run, which looks at the byte at the current offset and passes control to a
 * method that returns the offset after what it read. The lex_ methods find where a token ends, the
 * check_ methods and escape() then inspect a literal's content, and the push methods append to the
 * output. Offsets are bytes into the prepared text, and a stack of open delimiters must be empty
 * at the end. Decoding relies on the UTF-8 check having come first.
 */
#include "lexer.h"

#include "escape.h"
#include "utf8.h"

#include <algorithm>
#include <iterator>

namespace telvane::viewer {

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFF; // the "character" past the end
// An offset or index that cannot occur, used for "not found" and for "no punct just before".
constexpr size_t kNone = static_cast<size_t>(-1);

// The compiler's whitespace (Pattern_White_Space).
bool is_whitespace(uint32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x200E ||
           c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Both ends belong to the range, so a single character is written twice. What falls between two
// ranges stays an identifier character: the first two end at 0xA9 and start at 0xAB, which leaves
// 0xAA usable in names.
struct Range {
    uint32_t first, last;
};

// Blocks of symbols, punctuation, controls and private use, with the few
// identifier characters inside them left out. Embedding the full XID tables
// would only change which invalid programs are rejected, so every other
// non-ASCII character counts as an identifier character.
constexpr Range kNotIdentifier[] = {
    {0x80, 0xA9},       {0xAB, 0xB4},       {0xB6, 0xB6},
    {0xB8, 0xB9},       {0xBB, 0xBF},       {0xD7, 0xD7},
    {0xF7, 0xF7},       {0x2000, 0x203E},   {0x2041, 0x2053},
    {0x2055, 0x206F},   {0x20A0, 0x20CF},   {0x2190, 0x2BFF},
    {0x2E00, 0x2E7F},   {0x3000, 0x3004},   {0x3008, 0x3020},
    {0xE000, 0xF8FF},   {0xFE10, 0xFE19},   {0xFEFF, 0xFEFF},
    {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},   {0xFF3B, 0xFF3E},
    {0xFF40, 0xFF40},   {0xFF5B, 0xFF65},   {0xFFF0, 0xFFFF},
    {0x1F000, 0x1FAFF}, {0xE0000, 0xE007F}, {0xF0000, 0x10FFFF},
};

bool is_ascii_letter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(uint32_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t hex_value(uint32_t c) {
    // Needs a character that passed is_hex_digit. Setting bit 0x20 folds upper case to lower: `F`
    // (0x46) becomes `f` (0x66), and 0x66 - 'a' + 10 gives 15.
    return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool is_unicode_ident(uint32_t c) {
    // kEnd must be refused here by hand: it lies above every range in the table and would
    // otherwise count as an identifier character, so a name at the end of the text would never
    // stop.
    if (c < 0x80 || c == kEnd || is_whitespace(c))
        return false;
    // Few enough ranges that a linear scan is fine, and non-ASCII is rare.
    return std::none_of(
        std::begin(kNotIdentifier), std::end(kNotIdentifier),
        [c](const Range &r) { return c >= r.first && c <= r.last; });
}

bool is_id_start(uint32_t c) {
    return is_ascii_letter(c) || c == '_' || is_unicode_ident(c);
}

// The length of the UTF-8 sequence a lead byte starts (1 for a stray
// continuation byte, so that damaged text still advances).
size_t sequence_length(unsigned char b) {
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Decodes the character at byte i; the text is assumed well-formed there.
uint32_t decode(std::string_view s, size_t i, size_t &len) {
    auto byte = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(s[k]));
    };
    uint32_t b = byte(i);
    len = sequence_length(static_cast<unsigned char>(b));
    // A sequence cut off by the end of the view is read as a single byte, which keeps the reads
    // below inside it.
    if (len > s.size() - i)
        len = 1;
    // The lead byte gives its low bits and each following byte six more. For E2 9F A6 that is 0x2
    // << 12, 0x1F << 6 and 0x26, together U+27E6.
    switch (len) {
    case 1: return b;
    case 2: return (b & 0x1F) << 6 | (byte(i + 1) & 0x3F);
    case 3:
        return (b & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 |
               (byte(i + 2) & 0x3F);
    default:
        return (b & 0x07) << 18 | (byte(i + 1) & 0x3F) << 12 |
               (byte(i + 2) & 0x3F) << 6 | (byte(i + 3) & 0x3F);
    }
}

// How a character shows in a message: itself in backquotes, or escaped
// when it would not be seen.
std::string describe(uint32_t c, std::string_view as_written) {
    bool invisible = c <= ' ' || (c >= 0x7F && c <= 0xA0) || c == 0xAD ||
                     (c >= 0x2000 && c <= 0x200F) ||
                     (c >= 0x2028 && c <= 0x202F) ||
                     (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
    // A plain space is readable between backquotes, so it is shown as it is although the test
    // above counts it as invisible.
    if (!invisible || c == ' ')
        return "`" + std::string(as_written) + "`";
    std::string s = "`";
    if (c == '\t' || c == '\n' || c == '\r') {
        append_escaped(s, as_written);
    } else {
        s += "\\u{";
        append_hex(s, c);
        s += '}';
    }
    return s + "`";
}

// Turns a byte offset into a 1-based line and column by scanning from the start of the text. The
// scan is linear, which is fine for an error that ends the lexing but would be costly if done for
// each token.
LexError error_at(std::string_view text, size_t at, std::string message) {
    uint32_t line = 1;
    size_t line_start = 0;
    for (size_t k = 0; k < at; ++k)
        if (text[k] == '\n') {
            ++line;
            line_start = k + 1;
        }
    uint32_t column = 1;
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). With the text "ab\ncé)"
    // and the offset 6 of the `)`, the line starts at 3; `c` and the first byte of `é` count, its
    // second does not, so the column is 3.
    for (size_t k = line_start; k < at; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            ++column;
    return {std::move(message), line, column};
}

// The literal kinds that differ in which characters and escapes they take.
enum class Mode { Char, Byte, Str, ByteStr, CStr, RawStr, RawByteStr, RawCStr };

bool bytes_only(Mode m) {
    return m == Mode::Byte || m == Mode::ByteStr || m == Mode::RawByteStr;
}

bool is_c_string(Mode m) { return m == Mode::CStr || m == Mode::RawCStr; }

const char *open_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return "(";
    case TELVANE_BRACE: return "{";
    case TELVANE_BRACKET: return "[";
    default: return "\u27e6";
    }
}

const char *close_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return ")";
    case TELVANE_BRACE: return "}";
    case TELVANE_BRACKET: return "]";
    default: return "\u27e7";
    }
}

constexpr std::string_view kPuncts = "=<>!~+-*/%^&|@.,;:#$?";

// Holds a view, so the text given to the constructor must outlive the lexer. The const methods
// only scan and check; the others also append tokens. run() moves the output away, so one Lexer
// serves one run.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    LexedTokens run(size_t start);
    // Past whitespace and comments that are not doc comments; used to tell
    // a shebang from an inner attribute.
    size_t skip_plain_trivia(size_t i) const;

private:
    // An opening delimiter still waiting for its partner, with its offset so that a mismatch or a
    // missing close can be reported against it.
    struct Open {
        uint8_t delimiter;
        size_t at;
    };

    // Reading past the end gives kEnd, which equals no character, so callers can look several
    // places ahead without checking the length first.
    uint32_t byte(size_t i) const {
        return i < s_.size() ? static_cast<unsigned char>(s_[i]) : kEnd;
    }
    uint32_t at(size_t i) const {
        size_t len;
        return i < s_.size() ? decode(s_, i, len) : kEnd;
    }
    // Steps over one whole character. At or past the end it still moves by one, so that a chain of
    // lookaheads keeps advancing into offsets that read as kEnd.
    size_t next(size_t i) const {
        return i < s_.size()
                   ? i + sequence_length(static_cast<unsigned char>(s_[i]))
                   : i + 1;
    }
    [[noreturn]] void fail(size_t where, std::string message) const {
        throw error_at(s_, where, std::move(message));
    }

    // The caller has already seen `//` at i. `///` and `//!` are doc comments, while four or more
    // slashes make a plain one.
    bool is_line_doc(size_t i) const {
        return byte(i + 2) == '!' || (byte(i + 2) == '/' && byte(i + 3) != '/');
    }
    bool is_block_doc(size_t i) const {
        return byte(i + 2) == '!' ||
               (byte(i + 2) == '*' && byte(i + 3) != '*' && byte(i + 3) != '/');
    }
    size_t block_comment_end(size_t i) const;
    size_t eat_id_continue(size_t i) const;
    // Returns the end of an identifier glued to a literal, or i itself when there is none. Any
    // identifier is taken, not just known types: both `1u8` and `"a"foo` come out as one literal.
    size_t suffix(size_t i) const {
        return is_id_start(at(i)) ? eat_id_continue(next(i)) : i;
    }

    void push(const telvane_token &t);
    uint32_t add_text(std::string_view text);
    void push_text(uint8_t kind, std::string_view text, uint32_t value);
    void punct(uint32_t c);
    void ident(size_t begin, size_t end);
    void literal(size_t begin, size_t end) {
        push_text(TELVANE_LITERAL, s_.substr(begin, end - begin), 0);
    }
    void open(uint8_t delimiter, size_t where);
    void close(uint8_t delimiter, size_t where);
    void doc(size_t begin, size_t end, bool inner);

    size_t lex_ident(size_t i);
    size_t lex_raw_ident(size_t i);
    size_t lex_quote(size_t i);
    size_t lex_quoted(size_t i, size_t prefix, Mode mode);
    size_t lex_string(size_t i, size_t prefix, Mode mode);
    size_t lex_raw_string(size_t i, size_t prefix, Mode mode);
    size_t lex_number(size_t i);

    size_t escape(size_t i, size_t end, Mode mode) const;
    void check_char(size_t begin, size_t end, Mode mode) const;
    void check_string(size_t begin, size_t end, Mode mode) const;

    std::string_view s_;
    LexedTokens out_;
    std::vector<Open> open_;
    // An index into out_.tokens, not a source offset. Whatever separates two puncts, be it white
    // space, a comment or another token, must reset it to kNone, or the earlier punct would
    // wrongly become Joint.
    size_t joint_candidate_ = kNone; // the punct just before, if adjacent
    size_t token_start_ = 0;         // where errors without a better place go
    // The ordinal for the next identifier. The `doc` name made for a doc comment takes one too, as
    // does the name of a lifetime.
    uint32_t idents_ = 0;
};

size_t Lexer::block_comment_end(size_t i) const {
    size_t depth = 1;
    size_t j = i + 2;
    while (j + 1 < s_.size()) {
        if (s_[j] == '/' && s_[j + 1] == '*') {
            ++depth;
            j += 2;
        } else if (s_[j] == '*' && s_[j + 1] == '/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return kNone;
}

size_t Lexer::skip_plain_trivia(size_t i) const {
    while (i < s_.size()) {
        if (is_whitespace(at(i))) {
            i = next(i);
        } else if (byte(i) == '/' && byte(i + 1) == '/' && !is_line_doc(i)) {
            // Stops on the newline rather than after it; the next turn skips it as white space.
            size_t eol = s_.find('\n', i);
            i = eol == std::string_view::npos ? s_.size() : eol;
        } else if (byte(i) == '/' && byte(i + 1) == '*' && !is_block_doc(i)) {
            size_t end = block_comment_end(i);
            // An unterminated comment is no error here, since this only looks ahead; run() reports
            // it if it gets there.
            i = end == kNone ? s_.size() : end;
        } else {
            break;
        }
    }
    return i;
}

// Returns the offset after the longest run of identifier characters from i, which is i itself if
// there is none. ASCII is tested on the byte alone, and only bytes from 0x80 up are decoded.
size_t Lexer::eat_id_continue(size_t i) const {
    for (;;) {
        uint32_t b = byte(i);
        if (is_ascii_letter(b) || is_digit(b) || b == '_')
            ++i;
        else if (b != kEnd && b >= 0x80 && is_unicode_ident(at(i)))
            i = next(i);
        else
            return i;
    }
}

void Lexer::push(const telvane_token &t) {
    // The core keeps UINT32_MAX free as a token index.
    if (out_.tokens.size() >= UINT32_MAX - 1)
        fail(token_start_, "source too large: too many tokens");
    out_.tokens.push_back(t);
    // Kept in step with tokens, one entry for each. The value is where the current turn of run()
    // began, so all tokens made in one turn share it.
    out_.starts.push_back(token_start_);
}

uint32_t Lexer::add_text(std::string_view text) {
    // Keeps the end of the arena below UINT32_MAX, so that the casts to 32 bits of both the offset
    // here and the length in push_text() lose nothing.
    if (out_.text.size() + text.size() >= UINT32_MAX)
        fail(token_start_, "source too large: token text over 4 GiB");
    auto offset = static_cast<uint32_t>(out_.text.size());
    out_.text.append(text);
    return offset;
}

void Lexer::push_text(uint8_t kind, std::string_view text, uint32_t value) {
    telvane_token t{};
    t.kind = kind;
    t.value = value;
    t.text_offset = add_text(text);
    t.text_len = static_cast<uint32_t>(text.size());
    push(t);
    joint_candidate_ = kNone;
}

void Lexer::punct(uint32_t c) {
    // Whether a punct is Joint is known only when the next token arrives, so it is pushed as Alone
    // and corrected here. For `+=` the `+` turns Joint once `=` comes, and `=` stays Alone unless
    // another punct follows at once; for `+ =` the space has cleared the candidate.
    if (joint_candidate_ != kNone)
        out_.tokens[joint_candidate_].spacing = TELVANE_JOINT;
    telvane_token t{};
    t.kind = TELVANE_PUNCT;
    t.spacing = TELVANE_ALONE;
    t.value = c;
    push(t);
    joint_candidate_ = out_.tokens.size() - 1;
}

void Lexer::ident(size_t begin, size_t end) {
    push_text(TELVANE_IDENT, s_.substr(begin, end - begin), idents_++);
}

void Lexer::open(uint8_t delimiter, size_t where) {
    telvane_token t{};
    t.kind = TELVANE_OPEN;
    t.delimiter = delimiter;
    push(t);
    open_.push_back({delimiter, where});
    joint_candidate_ = kNone;
}

void Lexer::close(uint8_t delimiter, size_t where) {
    if (open_.empty())
        fail(where, std::string("unexpected closing delimiter `") +
                        close_text(delimiter) + "`");
    if (open_.back().delimiter != delimiter) {
        // Borrows error_at() only for its line and column; this error is not thrown but quoted in
        // the message about the closing delimiter.
        LexError opened = error_at(s_, open_.back().at, "");
        fail(where, std::string("mismatched closing delimiter `") +
                        close_text(delimiter) + "` for `" +
                        open_text(open_.back().delimiter) + "` opened at " +
                        std::to_string(opened.line) + ":" +
                        std::to_string(opened.column));
    }
    open_.pop_back();
    telvane_token t{};
    t.kind = TELVANE_CLOSE;
    t.delimiter = delimiter;
    push(t);
    joint_candidate_ = kNone;
}

// A doc comment is handed over as the attribute `#[doc = "text"]`, its
// puncts always Alone.
void Lexer::doc(size_t begin, size_t end, bool inner) {
    std::string_view content = s_.substr(begin, end - begin);
    // lex() has already turned every CRLF into LF, so a CR found here stands without a newline
    // after it.
    size_t cr = content.find('\r');
    if (cr != std::string_view::npos)
        fail(begin + cr, "bare CR not allowed in doc-comment");
    telvane_token t{};
    t.kind = TELVANE_PUNCT;
    t.value = '#';
    // Uses push() rather than punct(), so that a punct right before the comment is not marked
    // Joint with the made-up `#`.
    push(t);
    if (inner) {
        t.value = '!';
        push(t);
    }
    telvane_token group{};
    group.kind = TELVANE_OPEN;
    group.delimiter = TELVANE_BRACKET;
    push(group);
    push_text(TELVANE_IDENT, "doc", idents_++);
    t.value = '=';
    push(t);
    // The literal is built as source text, quotes included, because a literal token carries its
    // text as written. The content must be escaped first, or a quote in the comment would end the
    // string early.
    std::string text = "\"";
    append_escaped(text, content);
    text += '"';
    push_text(TELVANE_LITERAL, text, 0);
    group.kind = TELVANE_CLOSE;
    push(group);
    joint_candidate_ = kNone;
}

size_t Lexer::lex_ident(size_t i) {
    // The first character was already accepted by the caller, so it is stepped over without a
    // test.
    size_t end = eat_id_continue(next(i));
    uint32_t c = byte(end);
    // Edition 2021 reserves these for future literal prefixes.
    if (c == '#' || c == '"' || c == '\'')
        fail(i,
             "prefix `" + std::string(s_.substr(i, end - i)) + "` is unknown");
    ident(i, end);
    return end;
}

size_t Lexer::lex_raw_ident(size_t i) {
    // The caller has seen `r#` and an identifier start after it. The name is checked without the
    // `r#`, but the token's text keeps it.
    size_t end = eat_id_continue(next(i + 2));
    std::string_view name = s_.substr(i + 2, end - i - 2);
    if (name == "_" || name == "crate" || name == "self" || name == "super" ||
        name == "Self")
        fail(i, "`" + std::string(name) + "` cannot be a raw identifier");
    ident(i, end);
    return end;
}

// A `'` starts a lifetime or a character literal; which one is told the
// way the compiler tells it, from the two characters after it.
size_t Lexer::lex_quote(size_t i) {
    size_t p1 = i + 1;
    uint32_t c1 = at(p1);
    size_t p2 = next(p1);
    uint32_t c2 = at(p2);
    // `'a'` has a quote as its second character and is a character literal; `'ab` has neither that
    // nor a first character unfit for a name, so it goes on as a lifetime. `'('` and `'\n'` start
    // with something no name can start with, and so does a quote at the end of the text.
    if (c2 == '\'' || !(is_id_start(c1) || is_digit(c1)))
        return lex_quoted(i, 1, Mode::Char);

    size_t name = p1;
    size_t end;
    // In `'r#a` p1 is the `r` and p2 the `#`, so the name begins at p2 + 1. It is tested before
    // the reserved prefix check below, which would otherwise refuse the `#`.
    if (c1 == 'r' && c2 == '#' && is_id_start(at(p2 + 1))) {
        end = eat_id_continue(next(p2 + 1)); // a raw lifetime, `'r#a`
    } else {
        end = eat_id_continue(p2);
        // A quote after a longer name, as in `'ab'`, shows that a character literal was meant.
        if (byte(end) == '\'')
            fail(i, "character literal may only contain one codepoint");
        if (is_digit(c1))
            fail(i, "lifetimes cannot start with a number");
        if (byte(end) == '#')
            fail(i, "prefix `'" + std::string(s_.substr(p1, end - p1)) +
                        "` is unknown");
    }
    // Pushed past punct(): the quote is Joint with its name but leaves the
    // punct before it Alone.
    telvane_token t{};
    t.kind = TELVANE_PUNCT;
    t.spacing = TELVANE_JOINT;
    t.value = '\'';
    push(t);
    ident(name, end);
    return end;
}

// A character or byte literal; `prefix` counts the characters up to and
// including the opening quote.
size_t Lexer::lex_quoted(size_t i, size_t prefix, Mode mode) {
    size_t q = i + prefix;
    size_t close = kNone;
    // One character followed by a quote is closed at once, so that `'/'` does not meet the stops
    // of the loop below, and `'''` reaches check_char() with the middle quote as its content. A
    // backslash is left out because in `'\''` the quote after it is escaped.
    if (q < s_.size() && byte(next(q)) == '\'' && byte(q) != '\\') {
        close = next(q);
    } else {
        // Stops where the literal cannot go on, so that a stray quote is
        // reported where it is.
        for (size_t j = q; j < s_.size();) {
            uint32_t c = byte(j);
            if (c == '\'') {
                close = j;
                break;
            }
            if (c == '/' || (c == '\n' && byte(j + 1) != '\''))
                break;
            // Steps over the character after a backslash too, so that an escaped quote does not
            // end the literal.
            j = c == '\\' ? next(j + 1) : next(j);
        }
    }
    if (close == kNone)
        fail(i, mode == Mode::Byte ? "unterminated byte constant"
                                   : "unterminated character literal");
    // The end is found first and the content checked after, which lets escape() treat the closing
    // quote as a hard limit. An empty literal arrives with q equal to close.
    check_char(q, close, mode);
    size_t end = suffix(close + 1);
    literal(i, end);
    return end;
}

size_t Lexer::lex_string(size_t i, size_t prefix, Mode mode) {
    size_t q = i + prefix;
    size_t j = q;
    for (;;) {
        if (j >= s_.size())
            fail(i, mode == Mode::Str ? "unterminated double quote string"
                    : mode == Mode::ByteStr
                        ? "unterminated double quote byte string"
                        : "unterminated C string");
        char c = s_[j];
        if (c == '"')
            break;
        // Only `\\` and `\"` matter for finding the end; other escapes are left to check_string().
        // In `"a\\"` the two backslashes go as a pair, so the last quote closes the string. Going
        // byte by byte is sound, as bytes of a multi-byte UTF-8 character are never equal to `"`
        // or a backslash.
        j += c == '\\' && (byte(j + 1) == '\\' || byte(j + 1) == '"') ? 2 : 1;
    }
    check_string(q, j, mode);
    size_t end = suffix(j + 1);
    literal(i, end);
    return end;
}

// `prefix` counts the characters before the first `#` or the quote.
size_t Lexer::lex_raw_string(size_t i, size_t prefix, Mode mode) {
    size_t j = i + prefix;
    size_t hashes = 0;
    while (byte(j) == '#') {
        ++hashes;
        ++j;
    }
    if (byte(j) != '"') {
        if (j >= s_.size())
            fail(i, "unterminated raw string");
        fail(j, "found invalid character; only `#` is allowed in raw string "
                "delimitation: " +
                    describe(at(j), s_.substr(j, next(j) - j)));
    }
    size_t content = ++j;
    for (;;) {
        size_t quote = s_.find('"', j);
        if (quote == std::string_view::npos)
            fail(i, "unterminated raw string");
        size_t k = quote + 1;
        // Counts no more hashes than the opening had, so that further ones are left as puncts. In
        // `r##"a"# b"##` the quote after `a` has one hash where two are needed, and the search
        // goes on to the last quote.
        while (k - quote - 1 < hashes && byte(k) == '#')
            ++k;
        if (k - quote - 1 == hashes) {
            // Tested only once the closing part is found, so a string with too many hashes and no
            // end is reported as unterminated.
            if (hashes > 255)
                fail(i, "too many `#` symbols: raw strings may be delimited by "
                        "up to 255 `#` symbols, but found " +
                            std::to_string(hashes));
            check_string(content, quote, mode);
            size_t end = suffix(k);
            literal(i, end);
            return end;
        }
        j = quote + 1;
    }
}

size_t Lexer::lex_number(size_t i) {
    unsigned base = 10;
    size_t j = i + 1;
    // Moves j over digits and underscores and tells whether there was a real digit, so that `0x_`
    // is refused as having none. The `e` in `0x1e3` is a hexadecimal digit here and never reaches
    // the exponent test.
    auto eat_digits = [&](bool hex) {
        bool any = false;
        for (uint32_t c = byte(j);
             c == '_' || (hex ? is_hex_digit(c) : is_digit(c)); c = byte(++j))
            any = any || c != '_';
        return any;
    };
    if (s_[i] == '0' && (byte(j) == 'b' || byte(j) == 'o' || byte(j) == 'x')) {
        base = byte(j) == 'b' ? 2 : byte(j) == 'o' ? 8 : 16;
        ++j;
        if (!eat_digits(base == 16))
            fail(i, "no valid digits found for number");
    } else {
        // Takes decimal digits for the bases 2 and 8 as well, so that `0b12` is read as one number
        // and its `2` refused below, instead of splitting into two tokens.
        eat_digits(false);
    }
    size_t digits_end = j;

    // `1.` is a float, but `1..2`, `1.foo()` and `1.e3` are not.
    bool is_float = false;
    bool empty_exponent = false;
    auto exponent = [&]() {
        ++j; // the `e`
        // The sign belongs to the number only right after the `e`: `1e+5` is one literal, while
        // `1+5` is three tokens.
        if (byte(j) == '+' || byte(j) == '-')
            ++j;
        empty_exponent = !eat_digits(false);
    };
    if (byte(j) == '.' && byte(j + 1) != '.' && !is_id_start(at(j + 1))) {
        is_float = true;
        ++j;
        // An exponent is looked for after the point only when a digit stands there, as in `1.5e3`;
        // `1.e3` never gets here, because `e` can start a name.
        if (is_digit(byte(j))) {
            eat_digits(false);
            if (byte(j) == 'e' || byte(j) == 'E')
                exponent();
        }
    } else if (byte(j) == 'e' || byte(j) == 'E') {
        is_float = true;
        exponent();
    }

    if (is_float) {
        if (empty_exponent)
            fail(i, "expected at least one digit in exponent");
        if (base != 10)
            fail(i, std::string(base == 16  ? "hexadecimal"
                                : base == 8 ? "octal"
                                            : "binary") +
                        " float literal is not supported");
    } else if (base < 10) {
        // Starts after the two characters of the prefix and stops before any suffix, so neither is
        // mistaken for a digit. The error is placed on the offending digit, not on the start of
        // the number.
        for (size_t k = i + 2; k < digits_end; ++k)
            if (s_[k] != '_' && static_cast<unsigned>(s_[k] - '0') >= base)
                fail(k, "invalid digit for a base " + std::to_string(base) +
                            " literal");
    }
    size_t end = suffix(j);
    literal(i, end);
    return end;
}

// Checks the escape at `i` (a backslash) inside a literal's content ending
// at `end`; returns where the escape ends.
size_t Lexer::escape(size_t i, size_t end, Mode mode) const {
    // Reads as if the text ended at the closing quote, so that an escape cut short cannot borrow
    // characters from beyond the literal.
    auto c_at = [&](size_t k) { return k < end ? at(k) : kEnd; };
    size_t k = i + 1;
    uint32_t c = c_at(k);
    auto nul_check = [&](uint32_t value) {
        if (value == 0 && is_c_string(mode))
            fail(i, "null characters in C string literals are not supported");
    };
    switch (c) {
    case 'n':
    case 'r':
    case 't':
    case '\\':
    case '\'':
    case '"': return k + 1;
    case '0': nul_check(0); return k + 1;
    case '\n':
        if (mode == Mode::Char || mode == Mode::Byte)
            break;
        // A line continuation: the newline and the whitespace after it go.
        for (++k; k < end && (s_[k] == ' ' || s_[k] == '\t' || s_[k] == '\n' ||
                              s_[k] == '\r');)
            ++k;
        return k;
    case 'x': {
        uint32_t h1 = c_at(k + 1), h2 = c_at(k + 2);
        if (!is_hex_digit(h1) || !is_hex_digit(h2))
            fail(i, "invalid \\x escape: two hexadecimal digits expected");
        // The first digit is the high half: `\x4F` gives 4 << 4 | 15, which is 0x4F.
        uint32_t value = hex_value(h1) << 4 | hex_value(h2);
        if (value > 0x7F && !bytes_only(mode) && !is_c_string(mode))
            fail(i, "out of range hex escape");
        nul_check(value);
        return k + 3;
    }
    case 'u': {
        if (bytes_only(mode))
            fail(i, "unicode escape in byte string");
        if (c_at(k + 1) != '{')
            fail(i, "incorrect unicode escape sequence: `{` expected");
        k += 2;
        if (c_at(k) == '_')
            fail(i, "invalid start of unicode escape: `_`");
        uint32_t value = 0;
        unsigned digits = 0;
        for (;; ++k) {
            uint32_t d = c_at(k);
            if (d == '}')
                break;
            if (d == '_')
                continue;
            if (d == kEnd)
                fail(i, "unterminated unicode escape");
            if (!is_hex_digit(d))
                fail(i, "invalid character in unicode escape: " +
                            describe(d, s_.substr(k, next(k) - k)));
            // Six digits are at most 24 bits, so the value cannot overflow before its range is
            // tested. Underscores do not count as digits.
            if (++digits > 6)
                fail(i, "overlong unicode escape");
            value = value << 4 | hex_value(d);
        }
        if (digits == 0)
            fail(i, "empty unicode escape");
        // Surrogates (0xD800 to 0xDFFF) and values above 0x10FFFF are not Unicode scalar values,
        // which is all that a Rust `char` or string can hold.
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            fail(i, "invalid unicode character escape");
        nul_check(value);
        return k + 1;
    }
    default: break;
    }
    if (c == kEnd)
        fail(i, "unknown character escape at the end of the literal");
    fail(i,
         "unknown character escape: " + describe(c, s_.substr(k, next(k) - k)));
}

void Lexer::check_char(size_t begin, size_t end, Mode mode) const {
    if (begin == end)
        fail(begin - 1, "empty character literal");
    size_t j = begin;
    uint32_t c = at(j);
    if (c == '\\') {
        j = escape(j, end, mode);
    } else {
        if (c == '\n' || c == '\t' || c == '\'')
            fail(j, "character constant must be escaped: " +
                        describe(c, s_.substr(j, 1)));
        if (c == '\r')
            fail(j,
                 "bare CR not allowed in character literal, use `\\r` instead");
        if (c >= 0x80 && bytes_only(mode))
            fail(j, "non-ASCII character in byte literal");
        j = next(j);
    }
    // Exactly one character or escape must fill the content. For `'\nx'` escape() returns the
    // offset of the `x`, which is not the end.
    if (j != end)
        fail(begin - 1,
             mode == Mode::Byte
                 ? "byte literal may only contain one byte"
                 : "character literal may only contain one codepoint");
}

void Lexer::check_string(size_t begin, size_t end, Mode mode) const {
    bool raw = mode == Mode::RawStr || mode == Mode::RawByteStr ||
               mode == Mode::RawCStr;
    for (size_t j = begin; j < end;) {
        unsigned char c = static_cast<unsigned char>(s_[j]);
        if (c == '\\' && !raw) {
            // escape() returns the offset after the whole escape, so its characters are not looked
            // at again. In raw strings a backslash is an ordinary character and does not get here.
            j = escape(j, end, mode);
            continue;
        }
        if (c == '\r')
            fail(j, raw ? "bare CR not allowed in raw string"
                        : "bare CR not allowed in string, use `\\r` instead");
        if (c >= 0x80 && bytes_only(mode))
            fail(j, raw ? "non-ASCII character in raw byte string literal"
                        : "non-ASCII character in byte string literal");
        if (c == 0 && is_c_string(mode))
            fail(j, "null characters in C string literals are not supported");
        j = next(j);
    }
}

LexedTokens Lexer::run(size_t start) {
    size_t i = start;
    while (i < s_.size()) {
        // Set before anything is pushed, since push() records it as the start of each token made
        // in this turn.
        token_start_ = i;
        uint32_t b = byte(i);
        if (b >= 0x80) {
            uint32_t c = at(i);
            size_t after = next(i);
            if (is_whitespace(c)) {
                // White space ends adjacency, as in the ASCII cases further down.
                joint_candidate_ = kNone;
            } else if (c == 0x27E6) {
                open(TELVANE_NONE, i);
            } else if (c == 0x27E7) {
                close(TELVANE_NONE, i);
            } else if (is_unicode_ident(c)) {
                after = lex_ident(i);
            } else {
                fail(i, "unknown character " +
                            describe(c, s_.substr(i, after - i)));
            }
            i = after;
            continue;
        }
        switch (b) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            joint_candidate_ = kNone;
            ++i;
            break;
        case '/':
            if (byte(i + 1) == '/') {
                size_t eol = s_.find('\n', i);
                if (eol == std::string_view::npos)
                    eol = s_.size();
                if (is_line_doc(i))
                    doc(i + 3, eol, byte(i + 2) == '!');
                joint_candidate_ = kNone;
                i = eol;
            } else if (byte(i + 1) == '*') {
                bool is_doc = is_block_doc(i);
                size_t end = block_comment_end(i);
                if (end == kNone)
                    fail(i, is_doc ? "unterminated block doc-comment"
                                   : "unterminated block comment");
                if (is_doc)
                    doc(i + 3, end - 2, byte(i + 2) == '!');
                joint_candidate_ = kNone;
                i = end;
            } else {
                punct('/');
                ++i;
            }
            break;
        case '(':
            open(TELVANE_PAREN, i);
            ++i;
            break;
        case '[':
            open(TELVANE_BRACKET, i);
            ++i;
            break;
        case '{':
            open(TELVANE_BRACE, i);
            ++i;
            break;
        case ')':
            close(TELVANE_PAREN, i);
            ++i;
            break;
        case ']':
            close(TELVANE_BRACKET, i);
            ++i;
            break;
        case '}':
            close(TELVANE_BRACE, i);
            ++i;
            break;
        case '\'': i = lex_quote(i); break;
        case '"': i = lex_string(i, 1, Mode::Str); break;
        case 'r':
            // `r#` may start a raw identifier or a raw string, told apart by what follows:
            // `r#type` is a name, while `r#"` and `r##` go to lex_raw_string(). A plain `r` is an
            // ordinary identifier start.
            if (byte(i + 1) == '#' && is_id_start(at(i + 2)))
                i = lex_raw_ident(i);
            else if (byte(i + 1) == '#' || byte(i + 1) == '"')
                i = lex_raw_string(i, 1, Mode::RawStr);
            else
                i = lex_ident(i);
            break;
        case 'b':
        case 'c': {
            // `b` and `c` share their string forms, but only `b` has a character form. `c'` falls
            // through to lex_ident(), which refuses it as an unknown prefix.
            bool is_b = b == 'b';
            if (is_b && byte(i + 1) == '\'')
                i = lex_quoted(i, 2, Mode::Byte);
            else if (byte(i + 1) == '"')
                i = lex_string(i, 2, is_b ? Mode::ByteStr : Mode::CStr);
            else if (byte(i + 1) == 'r' &&
                     (byte(i + 2) == '"' || byte(i + 2) == '#'))
                i = lex_raw_string(i, 2,
                                   is_b ? Mode::RawByteStr : Mode::RawCStr);
            else
                i = lex_ident(i);
            break;
        }
        default:
            if (is_digit(b)) {
                i = lex_number(i);
            } else if (is_ascii_letter(b) || b == '_') {
                i = lex_ident(i);
            } else if (kPuncts.find(static_cast<char>(b)) !=
                       std::string_view::npos) {
                punct(b);
                ++i;
            } else {
                fail(i, "unknown character " + describe(b, s_.substr(i, 1)));
            }
        }
    }
    // The innermost delimiter still open is the one reported, at the place where it was opened.
    if (!open_.empty())
        fail(open_.back().at, std::string("unclosed delimiter `") +
                                  open_text(open_.back().delimiter) + "`");
    // out_ is a member, so without the move the whole output would be copied.
    return std::move(out_);
}

} // namespace

LexedTokens lex(std::string_view source) {
    // Removed before all else, so that offsets and columns count from the first real character and
    // a `#!` after the BOM is still found at the start.
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        source.remove_prefix(3);
    size_t bad = invalid_utf8_offset(source);
    if (bad != std::string_view::npos)
        throw error_at(source, bad, "invalid UTF-8");

    // The compiler reads CRLF as LF, inside literals and doc comments too.
    std::string normalized;
    // Copies the text only if it has a CR at all. A CR is dropped only right before LF, so
    // "\r\r\n" becomes "\r\n" and the CR that is left counts as bare in the checks of literals and
    // doc comments.
    if (source.find('\r') != std::string_view::npos) {
        normalized.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            if (!(source[i] == '\r' && i + 1 < source.size() &&
                  source[i + 1] == '\n'))
                normalized += source[i];
        source = normalized;
    }

    // Views either the caller's text or normalized, which is declared outside the block above so
    // that it lives as long as the lexer. Token text is copied into the arena, so the result needs
    // neither.
    Lexer lexer(source);
    size_t start = 0;
    if (source.substr(0, 2) == "#!") {
        size_t k = lexer.skip_plain_trivia(2);
        if (k >= source.size() || source[k] != '[') {
            size_t eol = source.find('\n');
            start = eol == std::string_view::npos ? source.size() : eol;
        }
    }
    // Passes an offset instead of cutting the text, so that lines in messages still count the
    // skipped one.
    return lexer.run(start);
}

} // namespace telvane::viewer
