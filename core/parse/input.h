// A checked, read-only view of an input token buffer. The check runs once;
// afterwards every OPEN knows its CLOSE (and the reverse), so parsing can
// step over a whole group in O(1) and never recurses on nesting depth.
#ifndef TELVANE_INPUT_H
#define TELVANE_INPUT_H

#include "base/array.h"
#include "base/text.h"
#include "telvane.h"

#include <cstdint>

namespace telvane {

class Input {
public:
    // Throws a Malformed failure unless the buffer is a well-formed token
    // tree whose texts lie inside the arena, with identifier texts shaped as
    // identifiers and literal texts in UTF-8.
    explicit Input(const telvane_tokens &buffer);

    uint32_t size() const { return count_; }
    const telvane_token &at(uint32_t i) const { return tokens_[i]; }
    uint32_t kind(uint32_t i) const { return tokens_[i].kind; }
    Text text(uint32_t i) const {
        return {text_ + tokens_[i].text_offset, tokens_[i].text_len};
    }
    // For an OPEN, the index of its CLOSE; for a CLOSE, of its OPEN.
    uint32_t partner(uint32_t i) const { return partner_[i]; }

    bool is_punct(uint32_t i, char c) const {
        return i < count_ && tokens_[i].kind == TELVANE_PUNCT &&
               tokens_[i].value == static_cast<unsigned char>(c);
    }
    bool is_joint(uint32_t i) const {
        return tokens_[i].spacing == TELVANE_JOINT;
    }
    bool is_ident(uint32_t i) const {
        return i < count_ && tokens_[i].kind == TELVANE_IDENT;
    }
    bool is_ident(uint32_t i, Text word) const {
        return is_ident(i) && text(i) == word;
    }
    bool is_open(uint32_t i, uint32_t delimiter) const {
        return i < count_ && tokens_[i].kind == TELVANE_OPEN &&
               tokens_[i].delimiter == delimiter;
    }

private:
    const telvane_token *tokens_;
    uint32_t count_ = 0;
    const char *text_;
    Array<uint32_t> partner_;
};

} // namespace telvane

#endif
