// Rules for token and message texts, written apart from the core so that
// the fuzzers judge it independently.
#ifndef TELVANE_FUZZ_TEXT_RULES_H
#define TELVANE_FUZZ_TEXT_RULES_H

#include <cstdint>
#include <string_view>

// The fuzzers' own checks are left out of coverage: their branches say
// nothing about the code under test, and instrumenting them costs time.
#if defined(__clang__)
#define TELVANE_FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define TELVANE_FUZZ_UNTRACED
#endif

namespace telvane::fuzz {

// Decodes the UTF-8 character at s[i] (advancing i); false when the bytes
// there are not well-formed UTF-8 (overlong forms and surrogates included).
TELVANE_FUZZ_UNTRACED inline bool next_char(std::string_view s, size_t &i,
                                            uint32_t &c) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = b(i);
    size_t len = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (len == 0 || s.size() - i < len)
        return false;
    c = len == 1 ? lead : lead & (0x7f >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xc0) != 0x80)
            return false;
        c = c << 6 | (b(i + k) & 0x3f);
    }
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return false;
    i += len;
    return true;
}

TELVANE_FUZZ_UNTRACED inline bool is_utf8(std::string_view s) {
    uint32_t c;
    for (size_t i = 0; i < s.size();)
        if (!next_char(s, i, c))
            return false;
    return true;
}

// A control character: what a string literal must spell as an escape.
TELVANE_FUZZ_UNTRACED inline bool is_control(uint32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// UTF-8 with nothing a string literal would have to escape.
TELVANE_FUZZ_UNTRACED inline bool is_plain_string(std::string_view s) {
    uint32_t c;
    for (size_t i = 0; i < s.size();)
        if (!next_char(s, i, c) || c == '"' || c == '\\' || is_control(c))
            return false;
    return true;
}

// The shape of an identifier as the compiler renders one: `$crate`, or an
// optional `r#` and then letters, digits, `_` and non-ASCII characters
// that are not control characters.
TELVANE_FUZZ_UNTRACED inline bool is_identifier_text(std::string_view s) {
    if (s == "$crate")
        return true;
    if (s.substr(0, 2) == "r#")
        s.remove_prefix(2);
    if (s.empty())
        return false;
    uint32_t c;
    for (size_t i = 0; i < s.size();) {
        if (!next_char(s, i, c))
            return false;
        bool ascii_word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        if (!ascii_word && (c < 0x80 || is_control(c)))
            return false;
    }
    return true;
}

} // namespace telvane::fuzz

#endif
