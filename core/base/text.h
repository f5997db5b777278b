// A read-only view of text, the currency of the whole core. The core holds
// its lists and texts in its own small types (text.h, array.h, buffer.h)
// and includes no heavier standard header: <string> or <vector> alone takes
// a unit longer to compile than the unit's own code, and the crate compiles
// the core every time a user builds it.
#ifndef TELVANE_TEXT_H
#define TELVANE_TEXT_H

#include "base/config.h"

#include <stddef.h>

namespace telvane {

// An offset that names no position, as returned by searches that find
// nothing.
constexpr size_t kNoOffset = static_cast<size_t>(-1);

// A read-only view of bytes someone else owns (UTF-8 text, not
// NUL-terminated). Cheap to copy; valid while what it views lives.
class Text {
public:
    constexpr Text() = default;
    constexpr Text(const char *data, size_t size) : data_(data), size_(size) {}
    // A string literal, its terminating NUL left out. Implicit, so that a
    // literal passes wherever a Text is taken.
    template <size_t N>
    TELVANE_INLINE constexpr Text(const char (&literal)[N])
        : data_(literal), size_(N - 1) {}

    TELVANE_INLINE constexpr const char *data() const { return data_; }
    TELVANE_INLINE constexpr size_t size() const { return size_; }
    TELVANE_INLINE constexpr bool empty() const { return size_ == 0; }
    TELVANE_INLINE constexpr char operator[](size_t i) const {
        TELVANE_CHECK(i < size_);
        return data_[i];
    }
    const char *begin() const { return data_; }
    const char *end() const { return data_ + size_; }

    bool starts_with(Text prefix) const {
        return prefix.size_ <= size_ &&
               (prefix.size_ == 0 ||
                TELVANE_MEMCMP(data_, prefix.data_, prefix.size_) == 0);
    }
    // The first `n` bytes (all of them when there are fewer).
    Text first(size_t n) const { return {data_, n < size_ ? n : size_}; }
    // Everything after the first `n` bytes (nothing when there are fewer).
    Text after(size_t n) const {
        return n < size_ ? Text{data_ + n, size_ - n} : Text{data_ + size_, 0};
    }

    friend bool operator==(Text a, Text b) {
        return a.size_ == b.size_ &&
               (a.size_ == 0 || TELVANE_MEMCMP(a.data_, b.data_, a.size_) == 0);
    }
    friend bool operator!=(Text a, Text b) { return !(a == b); }

private:
    const char *data_ = "";
    size_t size_ = 0;
};

} // namespace telvane

#endif
