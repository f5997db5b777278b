// The stack of a walker's open constructs (types.cpp, exprs.cpp): what
// each walker has entered and not yet closed, innermost last. Nesting goes
// here rather than on the call stack, so no depth of input costs stack.
#ifndef TELVANE_WALK_STACK_H
#define TELVANE_WALK_STACK_H

#include "base/array.h"
#include "base/config.h"

#include <stdint.h>

namespace telvane::parsing {

// One-byte frames. The first kInline live in the walker itself, so the few
// that real declarations open cost no allocation; deeper nesting goes to
// the heap, through the functions out of line (walk_stack.cpp).
class ByteStack {
public:
    bool empty() const { return size_ == 0; }
    uint8_t top() const {
        TELVANE_CHECK(size_ > 0);
        return size_ <= kInline ? inline_[size_ - 1] : spilled_top();
    }
    // False when memory ran out; the frame is not pushed then.
    [[nodiscard]] bool push(uint8_t f) {
        if (size_ < kInline)
            inline_[size_] = f;
        else if (!spill(f))
            return false;
        ++size_;
        return true;
    }
    void pop() {
        TELVANE_CHECK(size_ > 0);
        if (size_ > kInline)
            unspill();
        --size_;
    }

private:
    static constexpr uint32_t kInline = 16;

    bool spill(uint8_t f);
    void unspill();
    uint8_t spilled_top() const;

    uint8_t inline_[kInline] = {};
    Array<uint8_t> spill_;
    uint32_t size_ = 0;
};

// A stack of one walker's frames, a one-byte enum.
template <class Frame> class WalkStack {
    static_assert(sizeof(Frame) == 1, "a frame is one byte");

public:
    bool empty() const { return bytes_.empty(); }
    Frame top() const { return static_cast<Frame>(bytes_.top()); }
    [[nodiscard]] bool push(Frame f) {
        return bytes_.push(static_cast<uint8_t>(f));
    }
    void pop() { bytes_.pop(); }

private:
    ByteStack bytes_;
};

} // namespace telvane::parsing

#endif
