// A growable array of plain items, the core's one list type.
//
// Storage comes from malloc and goes back to free. An operation that may
// allocate says whether it could: when memory runs out the array keeps the
// items it held, unchanged, and the caller records the failure
// (base/failure.h), so running out of memory is a failure like any other.
#ifndef TELVANE_ARRAY_H
#define TELVANE_ARRAY_H

#include "base/config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace telvane {

namespace base_detail {

// Room for `count` items of `size` bytes; null when it is not to be had.
// No object may span more than PTRDIFF_MAX bytes (pointers into it could
// not be subtracted), so a larger count is refused before malloc sees it,
// and so is one whose byte count would wrap.
inline void *allocate(size_t count, size_t size) {
    if (count > static_cast<size_t>(PTRDIFF_MAX) / size)
        return nullptr;
    return std::malloc(count * size);
}

} // namespace base_detail

// A growable array of plain items: T must be trivially copyable, so growing
// moves the items with one memcpy and dropping them runs no destructor.
// Owns its storage; moves but never copies.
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
            std::free(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.release();
        }
        return *this;
    }
    ~Array() { std::free(data_); }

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

    // Makes room for `n` items in all; never shrinks. False when memory
    // ran out.
    [[nodiscard]] bool reserve(size_t n) { return n <= capacity_ || regrow(n); }
    // False when memory ran out; the item is not added then.
    [[nodiscard]] TELVANE_INLINE bool push_back(const T &item) {
        if (size_ == capacity_)
            return grow_and_push(item);
        put(size_++, item);
        return true;
    }
    void pop_back() {
        TELVANE_CHECK(size_ > 0);
        --size_;
    }
    // Appends `n` items copied from `items`, which must not lie in this
    // array: growing would free them before they are copied. False when
    // memory ran out; nothing is added then.
    [[nodiscard]] bool append(const T *items, size_t n) {
        if (n == 0)
            return true;
        TELVANE_CHECK(!overlaps(items, n));
        if (n > capacity_ - size_ && !regrow(grown(size_ + n)))
            return false;
        std::memcpy(static_cast<void *>(data_ + size_), items, n * sizeof(T));
        size_ += n;
        return true;
    }
    // Grows to `n` value-initialised items, or drops the items past `n`.
    // False when memory ran out; the items are as they were then.
    [[nodiscard]] bool resize(size_t n) {
        if (!reserve(n))
            return false;
        for (size_t i = size_; i < n; ++i)
            put(i, T());
        size_ = n;
        return true;
    }

    // Hands the storage to the caller, who releases it with free(); the
    // array is empty afterwards.
    T *take_storage() {
        T *storage = data_;
        release();
        return storage;
    }

private:
    // Doubling, so that n pushes copy O(n) items in all.
    size_t grown(size_t needed) const {
        size_t twice = capacity_ < 8 ? 8 : capacity_ * 2;
        return twice > needed ? twice : needed;
    }
    // push_back() into a full array. Out of line: the rare path, kept out
    // of every push.
    TELVANE_NOINLINE bool grow_and_push(const T &item) {
        // `item` may live in this array: copy it before regrowing.
        T copy = item;
        if (!regrow(grown(size_ + 1)))
            return false;
        put(size_++, copy);
        return true;
    }
    // Out of line: the rare path, kept out of every push.
    TELVANE_NOINLINE bool regrow(size_t n) {
        auto *fresh = static_cast<T *>(base_detail::allocate(n, sizeof(T)));
        if (fresh == nullptr)
            return false;
        if (size_ > 0)
            std::memcpy(static_cast<void *>(fresh), data_, size_ * sizeof(T));
        std::free(data_);
        data_ = fresh;
        capacity_ = n;
        return true;
    }
    // Stores `item` in slot `i` of the storage, which may hold no item yet:
    // copied as bytes, which makes an item there as trivially copyable
    // types allow (and compiles to plain stores).
    TELVANE_INLINE void put(size_t i, const T &item) {
        std::memcpy(static_cast<void *>(data_ + i), &item, sizeof(T));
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
