// The parser's cursor: a position in one token range that looks at the
// token there, steps over it, and fails with the parse-failure message.
// The parser and the attribute operations read the input through it.
#ifndef TELVANE_CURSOR_H
#define TELVANE_CURSOR_H

#include "base/buffer.h"
#include "parse/input.h"
#include "parse/keywords.h"

#include <cstdint>

namespace telvane::parsing {

// A position in one token range: the whole input, or one group's inside.
// Invisible groups are transparent to peek(); the type and expression
// walkers step over them as a unit instead.
class Cursor {
public:
    Cursor(const Input &in, uint32_t pos, uint32_t end)
        : in_(in), pos_(pos), end_(end) {}

    // Out of line: inlined at its hundred call sites it doubled the
    // parser's code and compile time, for no measurable speed.
    TELVANE_NOINLINE uint32_t peek();
    bool at_end() { return peek() >= end_; }

    bool punct(char c) {
        uint32_t t = peek();
        return t < end_ && in_.is_punct(t, c);
    }
    // A two-character operator: the first Joint, the second adjacent.
    bool op(char a, char b) {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, a) && in_.is_joint(t) &&
               in_.is_punct(t + 1, b);
    }
    // `:` that is not the start of `::`.
    bool single_colon() { return punct(':') && !op(':', ':'); }
    bool ident() {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t);
    }
    bool ident(Text w) {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t, w);
    }
    bool group(uint8_t delimiter) {
        uint32_t t = peek();
        return t < end_ && in_.is_open(t, delimiter);
    }
    bool any_group() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_OPEN &&
               in_.at(t).delimiter != TELVANE_NONE;
    }
    bool literal() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_LITERAL;
    }
    // An identifier that can be a path segment: a name, or one of the
    // keywords that may stand in a path.
    bool segment() {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t) && is_segment(in_.text(t));
    }
    bool lifetime() {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, '\'') && in_.is_ident(t + 1);
    }

    void bump(uint32_t n = 1) {
        peek();
        pos_ += n;
    }
    // Steps over the group at the cursor; returns its OPEN index.
    uint32_t skip_group() {
        uint32_t open = peek();
        pos_ = in_.partner(open) + 1;
        return open;
    }

    // Fails with the parse-failure message: what was expected, and what
    // the cursor is at.
    [[noreturn]] void expected(Text what);

    void expect_punct(char c, Text what) {
        if (!punct(c))
            expected(what);
        bump();
    }

    // A non-keyword identifier; returns its index.
    uint32_t expect_ident(Text what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || is_keyword(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    // An identifier that is_name() takes; returns its index.
    uint32_t expect_name(Text what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || !is_name(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    void expect_end(Text what) {
        if (!at_end())
            expected(what);
    }

protected:
    // Appends how the token at the cursor reads in a message.
    void found(TextBuffer &out);

    const Input &in_;
    uint32_t pos_;
    uint32_t end_;
};

} // namespace telvane::parsing

#endif
