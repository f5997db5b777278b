#include "utf8.h"

namespace telvane::viewer {

namespace {

// The well-formed sequences by their lead byte: how many bytes follow, and
// the range the first of them must lie in (the later ones are 80..BF). The
// narrowed ranges are what rule out overlong forms, surrogates and values
// past U+10FFFF.
struct Lead {
    unsigned char first, last; // lead bytes
    size_t follow;
    unsigned char low, high; // the byte after the lead
};

constexpr Lead kLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// The length of the well-formed sequence at s[i], or 0.
size_t sequence_at(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80)
        return 1;
    for (const Lead &lead : kLeads) {
        if (b < lead.first || b > lead.last)
            continue;
        if (s.size() - i <= lead.follow)
            return 0;
        if (byte(i + 1) < lead.low || byte(i + 1) > lead.high)
            return 0;
        for (size_t k = 2; k <= lead.follow; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return 0;
        return lead.follow + 1;
    }
    return 0;
}

} // namespace

size_t decode_utf8(std::string_view s, size_t i, uint32_t &c) {
    size_t n = sequence_at(s, i);
    if (n == 0)
        return 0;
    static constexpr unsigned char kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    c = static_cast<unsigned char>(s[i]) & kLeadMask[n - 1];
    for (size_t k = 1; k < n; ++k)
        c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

size_t invalid_utf8_offset(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = sequence_at(s, i);
        if (n == 0)
            return i;
        i += n;
    }
    return std::string_view::npos;
}

} // namespace telvane::viewer
