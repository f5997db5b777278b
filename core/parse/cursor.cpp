// The parser's cursor and its failure message: what the parser expected
// and what it found, rendered as the derive reports it.
#include "parse/cursor.h"

#include "base/failure.h"

namespace telvane {

namespace {

// Rust's Debug rendering of a string's contents.
void append_debug_escaped(TextBuffer &out, Text s) {
    static const char hex[] = "0123456789abcdef";
    for (char ch : s) {
        // Unsigned, because where plain char is signed a UTF-8 byte from 0x80 up would be negative
        // and pass the `< 0x20` test below.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out.append("\\u{");
                if (c >= 0x10)
                    out.append(hex[c >> 4]);
                out.append(hex[c & 15]);
                out.append('}');
            } else {
                out.append(ch);
            }
        }
    }
}

Text open_text(telvane_delimiter d) {
    switch (d) {
    case TELVANE_PAREN: return "`(`";
    case TELVANE_BRACE: return "`{`";
    case TELVANE_BRACKET: return "`[`";
    default: return "a macro fragment";
    }
}

Text close_text(telvane_delimiter d) {
    switch (d) {
    case TELVANE_PAREN: return "`)`";
    case TELVANE_BRACE: return "`}`";
    case TELVANE_BRACKET: return "`]`";
    default: return "the end of a macro fragment";
    }
}

} // namespace

namespace parsing {

// Long texts (a megabyte identifier) are cut in messages, at a UTF-8
// character boundary.
Text clip(Text s) {
    constexpr size_t kMax = 60;
    if (s.size() <= kMax)
        return s;
    size_t n = kMax;
    // s[n] is the first byte cut off; while it continues a character, the cut moves back. For a
    // three-byte character at bytes 58 to 60, n goes from 60 to 58 and the whole character is
    // dropped.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
        --n;
    return s.first(n);
}

bool fail_parse(Failure &failure, Text expected, const TextBuffer &found) {
    // The text found goes into the message: when it was lost, so is the
    // message.
    if (found.lost()) {
        failure.out_of_memory();
        return false;
    }
    TextBuffer m;
    m.append("called `Result::unwrap()` on an `Err` value: "
             "ParseError { expected: \"");
    append_debug_escaped(m, expected);
    m.append("\", found: \"");
    append_debug_escaped(m, found.view());
    m.append("\" }");
    failure.fail(static_cast<TextBuffer &&>(m));
    return false;
}

// `end` is exclusive. For a group's inside it is the index of the CLOSE token, from which found()
// names the delimiter.
Cursor::Cursor(const CheckedTokens &in, Failure &failure, TokenIndex pos,
               TokenIndex end)
    : in_(in), failure_(failure), end_(end), pos_(pos), raw_(pos) {
    settle();
}

bool Cursor::out_of_memory() const {
    failure_.out_of_memory();
    return false;
}

// Needs the cursor at an OPEN token; going through its partner skips nested groups whole.
TokenIndex Cursor::skip_group() {
    TokenIndex open = pos_;
    move_to(in_.partner(open) + 1);
    return open;
}

bool Cursor::expect_lifetime() {
    if (!lifetime())
        return expected("lifetime");
    bump(2);
    return true;
}

// Say tokens 1 and 3 are the invisible delimiters around token 2. A bump from 0 leaves raw_ at 1
// and pos_ at 2, so fragment() can find the group; a bump from 2 leaves raw_ at 3 and pos_ at 4,
// so since(2) ends before the delimiter.
void Cursor::settle() {
    raw_ = pos_;
    while (pos_ < end_ && in_.is_invisible(pos_))
        ++pos_;
}

bool Cursor::punct(char c) const { return !at_end() && in_.is_punct(pos_, c); }

// Reads the next index directly, without settling, so an invisible delimiter between the two
// characters means no operator.
bool Cursor::op(char a, char b) const {
    return pos_ + 1 < end_ && in_.is_punct(pos_, a) && in_.is_joint(pos_) &&
           in_.is_punct(pos_ + 1, b);
}

bool Cursor::ident(Text w) const { return !at_end() && in_.is_ident(pos_, w); }

bool Cursor::group(telvane_delimiter d) const {
    return !at_end() && in_.is_open(pos_, d);
}

bool Cursor::segment() const { return ident() && is_segment(in_.text(pos_)); }

// A lifetime is two tokens, the quote and the identifier, which is why expect_lifetime steps over
// two.
bool Cursor::lifetime() const {
    return pos_ + 1 < end_ && in_.is_punct(pos_, '\'') &&
           in_.is_ident(pos_ + 1);
}

// Scans from the outside in, so the first match is the outermost. An empty group passed on the way
// closes before pos_ and is skipped by the partner test.
TokenIndex Cursor::fragment() const {
    for (TokenIndex i = raw_; i < pos_; ++i)
        if (in_.kind(i) == TELVANE_OPEN && in_.partner(i) > pos_)
            return i;
    return kNoToken;
}

bool Cursor::expected(Text what) const {
    TextBuffer f;
    found(f);
    return fail_parse(failure_, what, f);
}

// Noted before the test, so that a probe that misses still appears in the failure message.
bool Lookahead::check(telvane_delimiter d) {
    switch (d) {
    case TELVANE_PAREN: note({"(", 0}); break;
    case TELVANE_BRACKET: note({"[", 0}); break;
    default: note({"{", 0}); break;
    }
    return group(d);
}

void Lookahead::note(Alternative a) {
    // The first probe at a new token drops the list of the old one.
    if (at_ != peek()) {
        at_ = peek();
        count_ = 0;
    }
    // Probing again for the same thing at one token adds nothing, so the message names it once and
    // the fixed array isn't used up by repeats.
    for (uint8_t i = 0; i < count_; ++i)
        if (probed_[i].text == a.text && probed_[i].punct == a.punct &&
            probed_[i].verbatim == a.verbatim)
            return;
    TELVANE_CHECK(count_ < kMax);
    probed_[count_++] = a;
}

// `a`, `a or b`, `a, b or c`.
bool Lookahead::expected() const {
    // Something must have been probed at this very token; after a move the list would describe
    // another one.
    TELVANE_CHECK(at_ == peek() && count_ > 0);
    TextBuffer what;
    for (uint8_t i = 0; i < count_; ++i) {
        // The separator goes before each item but the first: of three, the item at i = 1 gets a
        // comma and the one at i = 2, where i + 1 equals count_, gets " or ".
        if (i > 0)
            what.append(i + 1 == count_ ? Text(" or ") : Text(", "));
        const Alternative &a = probed_[i];
        if (a.verbatim) {
            what.append(a.text);
            continue;
        }
        what.append('`');
        // An empty text marks a punctuation probe, whose character is in `punct`.
        if (a.text.empty())
            what.append(a.punct);
        else
            what.append(a.text);
        what.append('`');
    }
    if (what.lost())
        return out_of_memory();
    return Cursor::expected(what.view());
}

void Cursor::found(TextBuffer &out) const {
    TokenIndex t = pos_;
    if (t >= end_) {
        // At the end of the whole input there is no token to name; at the end of a group's inside,
        // end_ is its CLOSE token, so the message names that delimiter.
        if (end_ >= in_.end())
            out.append("end of input");
        else
            out.append(close_text(in_.delimiter(end_)));
        return;
    }
    const telvane_token &tk = in_.at(t);
    switch (tk.kind) {
    case TELVANE_IDENT:
        out.append(is_keyword(in_.text(t)) ? Text("keyword `")
                                           : Text("identifier `"));
        out.append(clip(in_.text(t)));
        out.append('`');
        break;
    case TELVANE_LITERAL:
        out.append("literal `");
        out.append(clip(in_.text(t)));
        out.append('`');
        break;
    case TELVANE_PUNCT:
        out.append('`');
        out.append(static_cast<char>(tk.value));
        out.append('`');
        break;
    case TELVANE_OPEN: out.append(open_text(in_.delimiter(t))); break;
    default: out.append(close_text(in_.delimiter(t)));
    }
}

} // namespace parsing
} // namespace telvane
