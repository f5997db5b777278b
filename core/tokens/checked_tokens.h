// A checked, read-only view of an input token buffer. The check runs once;
// afterwards every OPEN knows its CLOSE (and the reverse), so parsing can
// step over a whole group in O(1) and never recurses on nesting depth.
#ifndef TELVANE_CHECKED_TOKENS_H
#define TELVANE_CHECKED_TOKENS_H

#include "base/array.h"
#include "base/failure.h"
#include "base/text.h"
#include "telvane.h"
#include "tokens/token_index.h"

#include <stdint.h>

namespace telvane {

class CheckedTokens {
public:
    // Takes `buffer` when it is a well-formed token tree whose texts lie
    // inside the arena, with identifier texts shaped as identifiers,
    // literal texts in UTF-8, no text on the other tokens and every
    // reserved field zero. Otherwise records a Malformed failure (or
    // running out of memory) and returns false; the input is then empty.
    [[nodiscard]] bool read(const telvane_token_buffer &buffer,
                            Failure &failure);

    uint32_t size() const { return count_; }
    // The index past the last token.
    TokenIndex end() const { return TokenIndex(count_); }
    const telvane_token &at(TokenIndex i) const { return tokens_[i.value]; }
    uint32_t kind(TokenIndex i) const { return at(i).kind; }
    Text text(TokenIndex i) const {
        return {text_ + at(i).text_offset, at(i).text_len};
    }
    // For an OPEN, the index of its CLOSE; for a CLOSE, of its OPEN.
    TokenIndex partner(TokenIndex i) const {
        return TokenIndex(partner_[i.value]);
    }
    // The delimiter of an OPEN or CLOSE (the check has seen it is one).
    telvane_delimiter delimiter(TokenIndex i) const {
        return static_cast<telvane_delimiter>(at(i).delimiter);
    }

    bool is_punct(TokenIndex i, char c) const {
        return i.value < count_ && at(i).kind == TELVANE_PUNCT &&
               at(i).value == static_cast<unsigned char>(c);
    }
    bool is_joint(TokenIndex i) const { return at(i).spacing == TELVANE_JOINT; }
    bool is_ident(TokenIndex i) const {
        return i.value < count_ && at(i).kind == TELVANE_IDENT;
    }
    bool is_ident(TokenIndex i, Text word) const {
        return is_ident(i) && text(i) == word;
    }
    bool is_open(TokenIndex i, telvane_delimiter d) const {
        return i.value < count_ && at(i).kind == TELVANE_OPEN &&
               delimiter(i) == d;
    }
    // An OPEN or CLOSE of an invisible group.
    bool is_invisible(TokenIndex i) const {
        return (at(i).kind == TELVANE_OPEN || at(i).kind == TELVANE_CLOSE) &&
               delimiter(i) == TELVANE_NONE;
    }

private:
    // The checks of read(), on the tokens it took.
    bool check(const telvane_token_buffer &buffer, Failure &failure);

    const telvane_token *tokens_ = nullptr;
    uint32_t count_ = 0;
    const char *text_ = nullptr;
    Array<uint32_t> partner_;
};

} // namespace telvane

#endif
