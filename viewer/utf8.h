// The viewer's UTF-8 check: source text is checked before it is lexed, and
// the viewer includes nothing of the core but its C ABI, so it has its own.
#ifndef TELVANE_VIEWER_UTF8_H
#define TELVANE_VIEWER_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telvane::viewer {

// The byte offset of the first byte that is not part of well-formed UTF-8
// (no overlong forms, surrogates or values above U+10FFFF), or npos.
size_t invalid_utf8_offset(std::string_view s);

// Decodes the well-formed sequence at s[i] (i < s.size()) into `c` and
// returns its length, or returns 0 where none starts.
size_t decode_utf8(std::string_view s, size_t i, uint32_t &c);

} // namespace telvane::viewer

#endif
