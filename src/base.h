// The core's own vocabulary: a text view, a growable array of plain items
// and an owned text buffer. The core holds every list and text in these and
// includes no heavier standard header: <string> or <vector> alone takes a
// unit longer to compile than the unit's own code, and the crate compiles
// the core every time a user builds it.
//
// Allocation goes through the global operator new, so running out of memory
// throws std::bad_alloc as the standard containers do, and the C ABI entry
// turns it into its fixed message.
#ifndef TELVANE_BASE_H
#define TELVANE_BASE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(_MSC_VER)
#define TELVANE_NOINLINE __declspec(noinline)
#else
#define TELVANE_NOINLINE __attribute__((noinline))
#endif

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
    constexpr Text(const char (&literal)[N]) : data_(literal), size_(N - 1) {}

    constexpr const char *data() const { return data_; }
    constexpr size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr char operator[](size_t i) const { return data_[i]; }
    const char *begin() const { return data_; }
    const char *end() const { return data_ + size_; }

    bool starts_with(Text prefix) const {
        return prefix.size_ <= size_ &&
               (prefix.size_ == 0 ||
                std::memcmp(data_, prefix.data_, prefix.size_) == 0);
    }
    // The first `n` bytes (all of them when there are fewer).
    Text first(size_t n) const { return {data_, n < size_ ? n : size_}; }
    // Everything after the first `n` bytes (nothing when there are fewer).
    Text after(size_t n) const {
        return n < size_ ? Text{data_ + n, size_ - n} : Text{data_ + size_, 0};
    }

    friend bool operator==(Text a, Text b) {
        return a.size_ == b.size_ &&
               (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
    }
    friend bool operator!=(Text a, Text b) { return !(a == b); }

private:
    const char *data_ = "";
    size_t size_ = 0;
};

namespace base_detail {

// Room for `count` items of `size` bytes, from the global operator new;
// std::bad_alloc when the byte count would not fit in a size_t.
inline void *allocate(size_t count, size_t size) {
    if (count > static_cast<size_t>(-1) / size)
        throw std::bad_alloc();
    size_t bytes = count * size;
    return ::operator new(bytes);
}

} // namespace base_detail

// A growable array of plain items: T must be trivially copyable, so growing
// moves the items with one memcpy and dropping them runs no destructor.
// Owns its storage; moves but never copies implicitly (copy() is explicit).
template <class T> class Array {
    static_assert(__is_trivially_copyable(T),
                  "Array holds trivially copyable items only");

public:
    Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    Array(Array &&other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.release();
    }
    Array &operator=(Array &&other) noexcept {
        if (this != &other) {
            ::operator delete(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.release();
        }
        return *this;
    }
    ~Array() { ::operator delete(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }

    // Makes room for `n` items in all; never shrinks.
    void reserve(size_t n) {
        if (n > capacity_)
            regrow(n);
    }
    void push_back(const T &item) {
        if (size_ == capacity_) {
            // `item` may live in this array: copy it before regrowing.
            T copy = item;
            regrow(grown(size_ + 1));
            new (data_ + size_) T(copy);
        } else {
            new (data_ + size_) T(item);
        }
        ++size_;
    }
    void pop_back() { --size_; }
    // Appends `n` items copied from `items` (which must not lie in this
    // array).
    void append(const T *items, size_t n) {
        if (n == 0)
            return;
        if (n > capacity_ - size_)
            regrow(grown(size_ + n));
        std::memcpy(static_cast<void *>(data_ + size_), items, n * sizeof(T));
        size_ += n;
    }
    // Grows to `n` value-initialised items, or drops the items past `n`.
    void resize(size_t n) {
        reserve(n);
        for (size_t i = size_; i < n; ++i)
            new (data_ + i) T();
        size_ = n;
    }
    void clear() { size_ = 0; }

    Array copy() const {
        Array a;
        a.append(data_, size_);
        return a;
    }

private:
    // Doubling, so that n pushes copy O(n) items in all.
    size_t grown(size_t needed) const {
        size_t twice = capacity_ < 8 ? 8 : capacity_ * 2;
        return twice > needed ? twice : needed;
    }
    // Out of line: the rare path, kept out of every push.
    TELVANE_NOINLINE void regrow(size_t n) {
        T *fresh = static_cast<T *>(base_detail::allocate(n, sizeof(T)));
        if (size_ > 0)
            std::memcpy(static_cast<void *>(fresh), data_, size_ * sizeof(T));
        ::operator delete(data_);
        data_ = fresh;
        capacity_ = n;
    }
    void release() {
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// An owned, growable text: bytes appended in order (a Text appended must
// not view this buffer itself). view() sees it as Text; the view is valid
// until the next append.
class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(Text t) { append(t); }

    Text view() const { return {chars_.data(), chars_.size()}; }
    const char *data() const { return chars_.data(); }
    size_t size() const { return chars_.size(); }
    bool empty() const { return chars_.empty(); }
    void reserve(size_t n) { chars_.reserve(n); }

    TextBuffer &append(Text t) {
        chars_.append(t.data(), t.size());
        return *this;
    }
    TextBuffer &append(char c) {
        chars_.push_back(c);
        return *this;
    }
    // The decimal digits of `n`.
    TextBuffer &append_decimal(uint64_t n) {
        char digits[20];
        size_t i = sizeof digits;
        do {
            digits[--i] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        return append(Text(digits + i, sizeof digits - i));
    }

    TextBuffer copy() const { return TextBuffer(view()); }

private:
    Array<char> chars_;
};

} // namespace telvane

#endif
