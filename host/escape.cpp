/*
 * Appends a UTF-8 value to a string in the escaped form used inside a string literal; the
 * surrounding quotes are left to the caller. The value is decoded one character at a time. A few
 * characters have short escapes, others are looked up in a sorted range table and written as hex
 * escapes, and the rest are copied unchanged.
 */
#include "escape.h"

#include "unicode_tables.h"
#include "utf8.h"

#include <algorithm>
#include <stdexcept>

namespace telvane::host {

bool escaped_as_unicode(uint32_t c) {
    const CodeRange *end = kUnicodeEscaped + kUnicodeEscapedCount;
    // Finds the first range starting after c, so only the one before it can contain c. This needs
    // the table sorted by first, without overlaps.
    const CodeRange *r = std::upper_bound(
        kUnicodeEscaped, end, c,
        [](uint32_t v, const CodeRange &range) { return v < range.first; });
    return r != kUnicodeEscaped && c <= (r - 1)->last;
}

void append_string_literal(std::string &out, std::string_view value) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < value.size();) {
        uint32_t c = 0;
        size_t len = decode_utf8(value, i, c);
        // What was appended before the bad byte stays in out.
        if (len == 0)
            throw std::invalid_argument(
                "string literal value is not UTF-8 at byte " +
                std::to_string(i));
        switch (c) {
        case 0: out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (escaped_as_unicode(c)) {
                out += "\\u{";
                // Six hex digits cover the largest code point, 0x10ffff. Leading zeros are skipped
                // but the last digit is kept: 0x200b starts at shift 12 and gives 200b.
                int shift = 20;
                while (shift > 0 && (c >> shift) == 0)
                    shift -= 4;
                for (; shift >= 0; shift -= 4)
                    out += digits[c >> shift & 0xF];
                out += '}';
            } else {
                out.append(value.substr(i, len));
            }
        }
        i += len;
    }
}

} // namespace telvane::host
