// A growable array of plain items, the core's one list type.
//
// Allocation goes through the global operator new, so running out of memory
// throws std::bad_alloc as the standard containers do, and the C ABI entry
// turns it into its fixed message.
#ifndef TELVANE_ARRAY_H
#define TELVANE_ARRAY_H

#include "base/config.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace telvane {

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

    TELVANE_INLINE size_t size() const { return size_; }
    TELVANE_INLINE bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    TELVANE_INLINE T *data() { return data_; }
    TELVANE_INLINE const T *data() const { return data_; }
    TELVANE_INLINE T &operator[](size_t i) {
        TELVANE_CHECK(i < size_);
        return data_[i];
    }
    TELVANE_INLINE const T &operator[](size_t i) const {
        TELVANE_CHECK(i < size_);
        return data_[i];
    }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    T &back() {
        TELVANE_CHECK(size_ > 0);
        return data_[size_ - 1];
    }
    const T &back() const {
        TELVANE_CHECK(size_ > 0);
        return data_[size_ - 1];
    }

    // Makes room for `n` items in all; never shrinks.
    void reserve(size_t n) {
        if (n > capacity_)
            regrow(n);
    }
    TELVANE_INLINE void push_back(const T &item) {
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
    void pop_back() {
        TELVANE_CHECK(size_ > 0);
        --size_;
    }
    // Appends `n` items copied from `items`, which must not lie in this
    // array: growing would free them before they are copied.
    void append(const T *items, size_t n) {
        if (n == 0)
            return;
        TELVANE_CHECK(!overlaps(items, n));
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
    // Whether any of the `n` items at `items` lies in this array's storage.
    bool overlaps(const T *items, size_t n) const {
        auto first = reinterpret_cast<uintptr_t>(items);
        auto own = reinterpret_cast<uintptr_t>(data_);
        return first < own + capacity_ * sizeof(T) &&
               own < first + n * sizeof(T);
    }
    void release() {
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace telvane

#endif
