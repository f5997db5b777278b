// Well-formed UTF-8: no overlong forms, surrogates or values above
// U+10FFFF. The core's input check; the viewer has its own.
#ifndef TELVANE_UTF8_H
#define TELVANE_UTF8_H

#include "base/text.h"

#include <stddef.h>
#include <stdint.h>

namespace telvane {

// The length of the well-formed character at s[i], its value in `c`; 0 when
// the bytes there are not one.
inline size_t utf8_char(Text s, size_t i, uint32_t &c) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t len = b >= 0xc2 && b <= 0xdf   ? 2
                 : b >= 0xe0 && b <= 0xef ? 3
                 : b >= 0xf0 && b <= 0xf4 ? 4
                                          : 0;
    if (len == 0 || s.size() - i < len)
        return 0;
    c = b & (0xff >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        c = c << 6 | (byte(i + k) & 0x3f);
    }
    if ((len == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
        (len == 4 && (c < 0x10000 || c > 0x10ffff)))
        return 0;
    return len;
}

// The offset of the first byte that is not part of a well-formed character,
// or kNoOffset.
inline size_t invalid_utf8_offset(Text s) {
    uint32_t c;
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = utf8_char(s, i, c)) == 0)
            return i;
    return kNoOffset;
}

} // namespace telvane

#endif
