// The two UTF-8 checks and decoders, the core's (its input check) and the
// viewer's (the lexer's, the printer's), written apart: they must agree on
// every sequence built from the bytes where well-formedness changes, and on a
// few named cases.
#include "base/utf8.h"
#include "support.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace telvane {
namespace {

// The core marks valid text with kNoOffset; turning that into npos lets its result be compared
// directly with the viewer's and with the `bad` column of the table below.
size_t core_offset(std::string_view s) {
    size_t at = invalid_utf8_offset(text(s));
    return at == kNoOffset ? std::string_view::npos : at;
}

TEST(Utf8, NamedCases) {
    const struct {
        const char *what;
        std::string bytes;
        // The offset at which the faulty sequence begins, not that of the byte that breaks it, and
        // npos for valid text. In "a\xE2\x82" it is 1, the lead byte, although the text only runs
        // out at 3.
        size_t bad;
    } cases[] = {
        {"ASCII", "abc", std::string_view::npos},
        {"every length", "a\u00e9\u20ac\U0001F600", std::string_view::npos},
        {"highest scalar", "\xF4\x8F\xBF\xBF", std::string_view::npos},
        {"stray continuation", "ab\x80", 2},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "x\xE0\x9F\xBF", 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "a\xE2\x82", 1},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(viewer::invalid_utf8_offset(c.bytes), c.bad);
        EXPECT_EQ(core_offset(c.bytes), c.bad);
    }
}

TEST(Utf8, HostAndCoreAgreeOnEverySequenceOfBoundaryBytes) {
    const unsigned char bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                   0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                   0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1,
                                   0xF3, 0xF4, 0xF5, 0xFF};
    const size_t n = sizeof bytes;
    size_t disagreements = 0;
    std::string s;
    for (size_t len = 1; len <= 4; ++len) {
        size_t count = 1;
        for (size_t k = 0; k < len; ++k)
            count *= n;
        // `code` is read as a number of `len` digits in base n, lowest digit first, so counting up
        // to n^len visits each combination once. With n = 25 and len = 2, code 27 has the digits 2
        // and 1 and gives the bytes 0x7F 0x41. The four lengths together make 406,900 sequences.
        for (size_t code = 0; code < count; ++code) {
            s.clear();
            for (size_t k = 0, c = code; k < len; ++k, c /= n)
                s += static_cast<char>(bytes[c % n]);
            uint32_t host_char = 0, core_char = 0;
            size_t host_len = viewer::decode_utf8(s, 0, host_char);
            size_t core_len = utf8_char(text(s), 0, core_char);
            // A length of 0 means nothing was decoded, so the characters are compared only when a
            // decoder reports a length.
            bool same = viewer::invalid_utf8_offset(s) == core_offset(s) &&
                        host_len == core_len &&
                        (host_len == 0 || host_char == core_char);
            // Only the first five differences are printed, but the count goes on, and the check
            // after the loops reports the total.
            if (!same && ++disagreements <= 5)
                ADD_FAILURE() << "they differ on " << testing::PrintToString(s);
        }
    }
    EXPECT_EQ(disagreements, 0u);
}

} // namespace
} // namespace telvane
