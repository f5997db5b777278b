// A growable array of plain items, the core's one list type.
//
// Storage comes from malloc and goes back to free. An operation that may
// allocate says whether it could: when memory runs out the array keeps the
// items it held, unchanged, and the caller records the failure
// (base/failure.h), so running out of memory is a failure like any other.
#ifndef TELVANE_ARRAY_H
#define TELVANE_ARRAY_H

#include "base/config.h"

#include <stddef.h>
#include <stdint.h>

namespace telvane {

namespace base_detail {

// Array's storage, out of line (base/base.cpp): every Array shares one
// copy instead of each unit compiling it again for each item type, and no
// header needs <stdlib.h>, the costliest C header to compile.

// Room for `count` items of `size` bytes; null when it is not to be had.
void *allocate(size_t count, size_t size);
// Gives back storage from allocate() or regrown(); null is none.
void release(void *storage);
// Moves the first `used` bytes of `old` into room for `count` items of
// `size` bytes and releases `old`; null, with `old` kept, when memory ran
// out.
void *regrown(void *old, size_t used, size_t count, size_t size);
// The capacity to grow `capacity` to for `needed` items.
size_t grown(size_t capacity, size_t needed);

} // namespace base_detail

// A growable array of plain items: T must be trivially copyable, so growing
// moves the items with one memcpy and dropping them runs no destructor.
// Owns its storage; moves but never copies.
template <class T> class Array {
    static_assert(__is_trivially_copyable(T),
                  "Array holds trivially copyable items only");

public:
    TELVANE_INLINE constexpr Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    Array(Array &&other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.release();
    }
    Array &operator=(Array &&other) noexcept {
        if (this != &other) {
            base_detail::release(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.release();
        }
        return *this;
    }
    TELVANE_INLINE ~Array() { base_detail::release(data_); }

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
    TELVANE_INLINE T *begin() { return data_; }
    TELVANE_INLINE T *end() { return data_ + size_; }
    TELVANE_INLINE const T *begin() const { return data_; }
    TELVANE_INLINE const T *end() const { return data_ + size_; }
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
    [[nodiscard]] TELVANE_INLINE bool reserve(size_t n) {
        return n <= capacity_ || regrow(n);
    }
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
        if (n > capacity_ - size_ &&
            !regrow(base_detail::grown(capacity_, size_ + n)))
            return false;
        TELVANE_MEMCPY(static_cast<void *>(data_ + size_), items,
                       n * sizeof(T));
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
    // push_back() into a full array. Out of line: the rare path, kept out
    // of every push.
    TELVANE_NOINLINE bool grow_and_push(const T &item) {
        // `item` may live in this array: copy it before regrowing.
        T copy = item;
        if (!regrow(base_detail::grown(capacity_, size_ + 1)))
            return false;
        put(size_++, copy);
        return true;
    }
    TELVANE_INLINE bool regrow(size_t n) {
        void *fresh =
            base_detail::regrown(data_, size_ * sizeof(T), n, sizeof(T));
        if (fresh == nullptr)
            return false;
        data_ = static_cast<T *>(fresh);
        capacity_ = n;
        return true;
    }
    // Stores `item` in slot `i` of the storage, which may hold no item yet:
    // copied as bytes, which makes an item there as trivially copyable
    // types allow (and compiles to plain stores).
    TELVANE_INLINE void put(size_t i, const T &item) {
        TELVANE_MEMCPY(static_cast<void *>(data_ + i), &item, sizeof(T));
    }
    // Whether any of the `n` items at `items` lies in this array's storage.
    bool overlaps(const T *items, size_t n) const {
        auto first = reinterpret_cast<uintptr_t>(items);
        auto own = reinterpret_cast<uintptr_t>(data_);
        return first < own + capacity_ * sizeof(T) &&
               own < first + n * sizeof(T);
    }
    TELVANE_INLINE void release() {
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace telvane

#endif
