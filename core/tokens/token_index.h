// Positions in a token buffer's token array. A token index has its own
// type, so that it is not mixed up with the index of a record in one of the
// parsed declaration's pools (parse/decl.h), or with a count: it is made
// only from an explicit number or as kNoToken, never by default.
#ifndef TELVANE_TOKEN_INDEX_H
#define TELVANE_TOKEN_INDEX_H

#include <stdint.h>

namespace telvane {

struct TokenIndex {
    constexpr explicit TokenIndex(uint32_t v) : value(v) {}

    uint32_t value;

    constexpr TokenIndex operator+(uint32_t n) const {
        return TokenIndex(value + n);
    }
    constexpr TokenIndex operator-(uint32_t n) const {
        return TokenIndex(value - n);
    }
    // How many tokens lie from `o` up to this one.
    constexpr uint32_t operator-(TokenIndex o) const { return value - o.value; }
    TokenIndex &operator++() {
        ++value;
        return *this;
    }
    constexpr bool operator==(TokenIndex o) const { return value == o.value; }
    constexpr bool operator!=(TokenIndex o) const { return value != o.value; }
    constexpr bool operator<(TokenIndex o) const { return value < o.value; }
    constexpr bool operator<=(TokenIndex o) const { return value <= o.value; }
    constexpr bool operator>(TokenIndex o) const { return value > o.value; }
    constexpr bool operator>=(TokenIndex o) const { return value >= o.value; }
};

// No token, the one "none" value: the input holds fewer than UINT32_MAX
// tokens.
constexpr TokenIndex kNoToken{UINT32_MAX};

// A half-open range of tokens; empty at the start when nothing set it.
struct TokenRange {
    TokenIndex begin{0};
    TokenIndex end{0};
    bool empty() const { return begin == end; }
    uint32_t size() const { return end - begin; }
};

} // namespace telvane

#endif
