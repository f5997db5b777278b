// The viewer's string literal escapes (what the viewer prints for a STRING
// token) and the generated table behind them. That the result matches the
// compiler's own is tested through the compiler, in tests/viewer.rs.
#include "escape.h"
#include "unicode_tables.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace telvane {
namespace {

std::string escaped(const std::string &value) {
    std::string out;
    viewer::append_string_literal(out, value);
    return out;
}

TEST(Escape, StringLiteralsAsTheCompilerWritesThem) {
    struct Case {
        const char *what, *value, *want;
    };
    const Case cases[] = {
        {"backslash escapes", "\\\"\t\r\n", "\\\\\\\"\\t\\r\\n"},
        {"single quote as itself", "it's", "it's"},
        {"space as itself", "a b", "a b"},
        {"other controls, lowercase hex", "\x01\x1f\x7f\u0085",
         "\\u{1}\\u{1f}\\u{7f}\\u{85}"},
        {"separators other than the space", "\u00a0\u2028\u2029\u3000",
         "\\u{a0}\\u{2028}\\u{2029}\\u{3000}"},
        {"format characters", "\u00ad\u200b\u200e\U000e0001",
         "\\u{ad}\\u{200b}\\u{200e}\\u{e0001}"},
        {"private use and unassigned", "\ue000\u0378\uffff\U0010ffff",
         "\\u{e000}\\u{378}\\u{ffff}\\u{10ffff}"},
        {"precomposed letters as themselves", "\u00e9t\u00e9 \u00c5",
         "\u00e9t\u00e9 \u00c5"},
        {"combining marks", "x\u0301q\u0323\u0307",
         "x\\u{301}q\\u{323}\\u{307}"},
        {"a mark first", "\u0301x", "\\u{301}x"},
        {"spacing marks that extend", "\u09ac\u09be\u0b95\u0bbe",
         "\u09ac\\u{9be}\u0b95\\u{bbe}"},
        {"spacing marks that do not", "\u0915\u093e\u0915\u093f",
         "\u0915\u093e\u0915\u093f"},
        {"outside the basic plane", "\U0001d400\U00020000\U00011013\U00011046",
         "\U0001d400\U00020000\U00011013\\u{11046}"},
        {"variation selectors", "x\ufe0fx\U000e0100", "x\\u{fe0f}x\\u{e0100}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(escaped(c.value), c.want) << c.what;
    EXPECT_EQ(escaped(std::string("a\0b", 3)), "a\\0b");
    EXPECT_EQ(escaped(""), "");
}

TEST(Escape, RefusesTextThatIsNotUtf8) {
    for (const char *bad : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf"})
        EXPECT_THROW(escaped(bad), std::invalid_argument) << bad;
}

// The lookup is a binary search: the generator must write sorted, disjoint,
// non-adjacent ranges of code points.
TEST(Escape, TableIsSortedDisjointAndNamesItsVersion) {
    ASSERT_GT(viewer::kUnicodeEscapedCount, 0u);
    for (size_t i = 0; i < viewer::kUnicodeEscapedCount; ++i) {
        const viewer::CodeRange &r = viewer::kUnicodeEscaped[i];
        EXPECT_LE(r.first, r.last) << i;
        EXPECT_LE(r.last, 0x10FFFFu) << i;
        if (i > 0) {
            EXPECT_GT(r.first, viewer::kUnicodeEscaped[i - 1].last + 1) << i;
        }
    }
    EXPECT_NE(std::string(viewer::kUnicodeTablesVersion), "");
    // The edges of the first and last ranges.
    EXPECT_TRUE(viewer::escaped_as_unicode(0));
    EXPECT_TRUE(viewer::escaped_as_unicode(0x1F));
    EXPECT_FALSE(viewer::escaped_as_unicode(' '));
    EXPECT_FALSE(viewer::escaped_as_unicode('~'));
    EXPECT_TRUE(viewer::escaped_as_unicode(0x10FFFF));
}

} // namespace
} // namespace telvane
