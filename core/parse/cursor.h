// The parser's cursor: a position in one token range that looks at the
// token there, steps over it, and records the parse-failure message. The
// parser and the attribute operations read the input through it.
#ifndef TELVANE_CURSOR_H
#define TELVANE_CURSOR_H

#include "base/buffer.h"
#include "base/failure.h"
#include "tokens/checked_tokens.h"
#include "tokens/keywords.h"

#include <stdint.h>

namespace telvane::parsing {

// Records the parse-failure message: what was expected, and what was found
// instead, each as a message names it. Returns false, for the caller to
// return in turn.
bool fail_parse(Failure &failure, Text expected, const TextBuffer &found);

// A text cut to the length a message shows.
Text clip(Text s);

// A position in one token range: the whole input, or one group's inside.
// Invisible groups are transparent: every move ends past their delimiters,
// so the queries see the tokens inside. The expression walker alone steps
// over a whole one where an operand starts (fragment()).
//
// A failure goes to the expansion's Failure: the expect_ operations return
// false when they record one, and whoever sees that returns at once.
class Cursor {
public:
    // A saved position, to go back to.
    struct Mark {
        TokenIndex pos;
        TokenIndex raw;
    };

    Cursor(const CheckedTokens &in, Failure &failure, TokenIndex pos,
           TokenIndex end);

    Failure &failure() const { return failure_; }
    // Whether the expansion has failed: then nothing reads on.
    TELVANE_INLINE bool failed() const { return failure_.failed(); }
    // Records running out of memory; returns false.
    bool out_of_memory() const;

    // The token the cursor is at; `end` when at the end.
    TokenIndex peek() const { return pos_; }
    bool at_end() const { return pos_ >= end_; }

    // The queries below are out of line (cursor.cpp): inlined at their
    // many call sites they cost the parser's units much compile time, for
    // no measurable speed.
    TELVANE_NOINLINE bool punct(char c) const;
    // A two-character operator: the first Joint, the second adjacent.
    TELVANE_NOINLINE bool op(char a, char b) const;
    // `:` that is not the start of `::`.
    bool single_colon() const { return punct(':') && !op(':', ':'); }
    bool ident() const { return !at_end() && in_.kind(pos_) == TELVANE_IDENT; }
    TELVANE_NOINLINE bool ident(Text w) const;
    TELVANE_NOINLINE bool group(telvane_delimiter d) const;
    // A `()`, `[]` or `{}` group (invisible ones are never at the cursor).
    bool any_group() const {
        return !at_end() && in_.kind(pos_) == TELVANE_OPEN;
    }
    bool literal() const {
        return !at_end() && in_.kind(pos_) == TELVANE_LITERAL;
    }
    // An identifier that can be a path segment: a name, or one of the
    // keywords that may stand in a path.
    TELVANE_NOINLINE bool segment() const;
    TELVANE_NOINLINE bool lifetime() const;
    // The outermost invisible group that the last move entered and that
    // holds the token at the cursor; kNoToken when there is none.
    TokenIndex fragment() const;

    // Steps over `n` tokens (adjacent ones: `::`, a lifetime).
    void bump(uint32_t n = 1) { move_to(pos_ + n); }
    // Step over the token the caller has seen at the cursor, checking that
    // it is the one named: the punctuation `c`, the operator `ab`, the
    // identifier `w`.
    void consume(char c) {
        TELVANE_CHECK(punct(c));
        bump();
    }
    void consume_op(char a, char b) {
        TELVANE_CHECK(op(a, b));
        bump(2);
    }
    void consume(Text w) {
        TELVANE_CHECK(ident(w));
        bump();
    }
    // Steps over the group at the cursor; returns its OPEN index.
    TokenIndex skip_group();
    // Steps over the tokens before `i`.
    void move_to(TokenIndex i) {
        pos_ = i;
        settle();
    }

    Mark mark() const { return {pos_, raw_}; }
    void reset(Mark m) {
        pos_ = m.pos;
        raw_ = m.raw;
    }

    // The tokens consumed since the cursor was at `begin` (a position it
    // had): up to the last one stepped over, without the invisible
    // delimiters that the cursor passed after it.
    TokenRange since(TokenIndex begin) const {
        return {begin, raw_ > begin ? raw_ : begin};
    }

    // Records the parse-failure message: what was expected, and what the
    // cursor is at. Returns false, for the callers that pass that on.
    bool expected(Text what) const;

    // Inline: the field and variant lists step through them.
    bool expect_punct(char c, Text what) {
        if (!punct(c))
            return expected(what);
        bump();
        return true;
    }

    // An identifier that is_name() takes; its index goes to `t`.
    bool expect_name(Text what, TokenIndex &t) {
        t = pos_;
        if (!ident() || !is_name(in_.text(t)))
            return expected(what);
        bump();
        return true;
    }

    // Out of line: the rare one.
    bool expect_lifetime();

    bool expect_end(Text what) const { return at_end() || expected(what); }

    // Appends how the token at the cursor reads in a message.
    void found(TextBuffer &out) const;

protected:
    const CheckedTokens &in_;
    Failure &failure_;
    const TokenIndex end_;

private:
    // Moves past invisible delimiters; the position before them is kept
    // in raw_. Out of line: it runs on every move, from many call sites.
    TELVANE_NOINLINE void settle();

    TokenIndex pos_; // never at an invisible delimiter
    TokenIndex raw_; // where the last move ended, before settling
};

// A cursor that records what it probes for, as a lookahead that keeps its
// alternatives: expected() names those probed at the cursor's position, in
// the order they were asked for. A move leaves them behind, so a failure
// names exactly what was tried at the token it found, and no site writes
// its list by hand. The declaration's frame reads through one (parser.cpp);
// the walkers, whose messages name a category, do not.
class Lookahead : public Cursor {
public:
    using Cursor::Cursor;
    using Cursor::expected;

    bool check(char c) {
        note({Text(), c});
        return punct(c);
    }
    // `::`, which stands for itself in a list.
    bool check_colons() {
        note({"::", 0});
        return op(':', ':');
    }
    bool check(Text word) {
        note({word, 0});
        return ident(word);
    }
    bool check(telvane_delimiter d);
    bool check_any_group() {
        bool paren = check(TELVANE_PAREN);
        bool bracket = check(TELVANE_BRACKET);
        return check(TELVANE_BRACE) || paren || bracket;
    }
    // Something that is not one token, named as it stands in a message:
    // "type name", "end of input".
    void check_what(Text what) { note({what, 0, true}); }

    // Records the failure naming the alternatives probed here; returns
    // false.
    bool expected() const;

    bool expect(char c) {
        if (!check(c))
            return expected();
        bump();
        return true;
    }
    // Fails unless the cursor is at its end, which `what` names, among
    // the alternatives probed there.
    bool expect_end(Text what) {
        check_what(what);
        return at_end() || expected();
    }

private:
    struct Alternative {
        Text text; // a word or `::`; when empty, the punctuation `punct`
        char punct;
        bool verbatim = false; // a name for what is wanted, not a token
    };
    // Out of line: the frame probes at many sites.
    TELVANE_NOINLINE void note(Alternative a);

    // The frame's widest choice (an attribute's arguments) has six.
    static constexpr uint8_t kMax = 8;
    Alternative probed_[kMax];
    uint8_t count_ = 0;
    TokenIndex at_ = kNoToken; // where probed_ was recorded
};

} // namespace telvane::parsing

#endif
