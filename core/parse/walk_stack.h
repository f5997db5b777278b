// The stack of a walker's open constructs (types.cpp, exprs.cpp): what
// each walker has entered and not yet closed, innermost last. Nesting goes
// here rather than on the call stack, so no depth of input costs stack.
#ifndef TELVANE_WALK_STACK_H
#define TELVANE_WALK_STACK_H

#include "base/array.h"

#include <cstdint>

namespace telvane::parsing {

// The first kInline frames live in the walker itself: the few that real
// declarations open cost no allocation; deeper nesting goes to the heap.
template <class Frame> class WalkStack {
public:
    bool empty() const { return size_ == 0; }

    Frame top() const {
        TELVANE_CHECK(size_ > 0);
        return size_ <= kInline ? inline_[size_ - 1] : spill_.back();
    }
    void push(Frame f) {
        if (size_ < kInline)
            inline_[size_] = f;
        else
            spill_.push_back(f);
        ++size_;
    }
    void pop() {
        TELVANE_CHECK(size_ > 0);
        if (size_ > kInline)
            spill_.pop_back();
        --size_;
    }

private:
    static constexpr uint32_t kInline = 16;
    Frame inline_[kInline];
    Array<Frame> spill_;
    uint32_t size_ = 0;
};

} // namespace telvane::parsing

#endif
