// An owned text that grows as it is written.
#ifndef TELVANE_BUFFER_H
#define TELVANE_BUFFER_H

#include "base/array.h"
#include "base/text.h"

#include <stdint.h>

namespace telvane {

// An owned, growable text: bytes appended in order (a Text appended must
// not view this buffer itself; Array::append checks it). view() sees it as
// Text; the view is valid until the next append.
//
// Appends chain, so a message is written in one expression; one that runs
// out of memory is dropped and marks the buffer lost(), which whoever
// hands the text on checks once.
class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(Text t);

    TELVANE_INLINE Text view() const { return {chars_.data(), chars_.size()}; }
    TELVANE_INLINE const char *data() const { return chars_.data(); }
    TELVANE_INLINE size_t size() const { return chars_.size(); }
    bool empty() const { return chars_.empty(); }
    // Whether an append or reserve ran out of memory: the text lacks it.
    TELVANE_INLINE bool lost() const { return lost_; }
    void reserve(size_t n);
    size_t capacity() const { return chars_.capacity(); }

    TextBuffer &append(Text t) {
        lost_ |= !chars_.append(t.data(), t.size());
        return *this;
    }
    TextBuffer &append(char c) {
        lost_ |= !chars_.push_back(c);
        return *this;
    }
    // The decimal digits of `n`.
    TextBuffer &append_decimal(uint64_t n);

    // Hands the bytes to the caller, who releases them with free().
    char *take_storage() { return chars_.take_storage(); }

private:
    Array<char> chars_;
    bool lost_ = false;
};

} // namespace telvane

#endif
