// The host's UTF-8 check: source text is checked before it is lexed, and a
// host includes nothing of the core but its C ABI, so it has its own.
#ifndef TELVANE_HOST_UTF8_H
#define TELVANE_HOST_UTF8_H

#include <cstddef>
#include <string_view>

namespace telvane::host {

// The byte offset of the first byte that is not part of well-formed UTF-8
// (no overlong forms, surrogates or values above U+10FFFF), or npos.
size_t invalid_utf8_offset(std::string_view s);

} // namespace telvane::host

#endif
