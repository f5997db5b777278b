// The out-of-line parts of core/base/: compiled once, in this unit, rather
// than again in every unit that includes the headers.
#include "base/array.h"
#include "base/buffer.h"
#include "base/failure.h"

#include <stdlib.h>

namespace telvane {

namespace base_detail {

// No object may span more than PTRDIFF_MAX bytes (pointers into it could
// not be subtracted), so a larger count is refused before malloc sees it,
// and so is one whose byte count would wrap.
void *allocate(size_t count, size_t size) {
    if (count > static_cast<size_t>(PTRDIFF_MAX) / size)
        return nullptr;
    return malloc(count * size);
}

void release(void *storage) { free(storage); }

void *regrown(void *old, size_t used, size_t count, size_t size) {
    void *fresh = allocate(count, size);
    if (fresh == nullptr)
        return nullptr;
    if (used > 0)
        TELVANE_MEMCPY(fresh, old, used);
    free(old);
    return fresh;
}

// Doubling, so that n pushes copy O(n) items in all.
size_t grown(size_t capacity, size_t needed) {
    size_t twice = capacity < 8 ? 8 : capacity * 2;
    return twice > needed ? twice : needed;
}

} // namespace base_detail

TextBuffer::TextBuffer(Text t) { append(t); }

void TextBuffer::reserve(size_t n) { lost_ |= !chars_.reserve(n); }

TextBuffer &TextBuffer::append_decimal(uint64_t n) {
    char digits[20];
    size_t i = sizeof digits;
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return append(Text(digits + i, sizeof digits - i));
}

void Failure::fail(TextBuffer &&message) {
    record(Kind::Expansion, static_cast<TextBuffer &&>(message));
}

void Failure::fail(Text message) { fail(TextBuffer(message)); }

void Failure::fail_malformed(TextBuffer &&message) {
    record(Kind::Malformed, static_cast<TextBuffer &&>(message));
}

void Failure::fail_malformed(Text message) {
    fail_malformed(TextBuffer(message));
}

void Failure::out_of_memory() {
    if (!failed())
        kind_ = Kind::OutOfMemory;
}

// A message that ran out of memory while it was written is running out of
// memory.
void Failure::record(Kind kind, TextBuffer &&message) {
    if (failed())
        return;
    if (message.lost()) {
        kind_ = Kind::OutOfMemory;
        return;
    }
    kind_ = kind;
    message_ = static_cast<TextBuffer &&>(message);
}

} // namespace telvane
