// The character table behind the viewer's string literal escapes, generated
// into unicode_tables.cpp by scripts/unicode-tables.
#ifndef TELVANE_VIEWER_UNICODE_TABLES_H
#define TELVANE_VIEWER_UNICODE_TABLES_H

#include <cstddef>
#include <cstdint>

namespace telvane::viewer {

struct CodeRange {
    uint32_t first, last; // inclusive
};

// The Unicode version the table was generated from.
extern const char kUnicodeTablesVersion[];

// Grapheme extenders and characters that are not printable (control,
// format, surrogate, private-use, separator other than the space,
// unassigned), sorted and disjoint.
extern const CodeRange kUnicodeEscaped[];
extern const size_t kUnicodeEscapedCount;

} // namespace telvane::viewer

#endif
