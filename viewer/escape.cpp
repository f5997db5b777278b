#include "escape.h"

#include "unicode_tables.h"
#include "utf8.h"

#include <algorithm>
#include <stdexcept>

namespace telvane::viewer {

namespace {

// The two sets of rules the viewer writes string literal text by.
enum class Rules {
    Literal,    // Literal::string: `'` as itself, \u{..} by the table
    DocComment, // a doc comment's text: `\'`, \u{..} for control characters
};

bool is_control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void append_with(std::string &out, std::string_view value, Rules rules) {
    for (size_t i = 0; i < value.size();) {
        uint32_t c = 0;
        size_t len = decode_utf8(value, i, c);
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
            if (c == '\'' && rules == Rules::DocComment) {
                out += "\\'";
            } else if (rules == Rules::Literal ? escaped_as_unicode(c)
                                               : is_control(c)) {
                out += "\\u{";
                append_hex(out, c);
                out += '}';
            } else {
                out.append(value.substr(i, len));
            }
        }
        i += len;
    }
}

} // namespace

bool escaped_as_unicode(uint32_t c) {
    const CodeRange *end = kUnicodeEscaped + kUnicodeEscapedCount;
    // Finds the first range that starts after `c`, so only the one before it can hold `c`; this
    // needs the table sorted and free of overlaps. With ranges 10-20 and 30-40, 25 finds the
    // second and fails against 20. If the first range is found, nothing precedes it.
    const CodeRange *r = std::upper_bound(
        kUnicodeEscaped, end, c,
        [](uint32_t v, const CodeRange &range) { return v < range.first; });
    return r != kUnicodeEscaped && c <= (r - 1)->last;
}

void append_hex(std::string &out, uint32_t v) {
    static const char digits[] = "0123456789abcdef";
    char buf[8];
    int n = 0;
    // Digits come out lowest first and are reversed below; 0x1f is stored as `f`, `1`. Testing at
    // the end gives zero its one digit.
    do {
        buf[n++] = digits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0)
        out += buf[--n];
}

void append_string_literal(std::string &out, std::string_view value) {
    append_with(out, value, Rules::Literal);
}

void append_escaped(std::string &out, std::string_view text) {
    append_with(out, text, Rules::DocComment);
}

} // namespace telvane::viewer
