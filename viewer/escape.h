// String literal text as the compiler writes it for a proc macro's
// Literal::string, so the viewer prints the very token the derive hands the
// compiler.
#ifndef TELVANE_VIEWER_ESCAPE_H
#define TELVANE_VIEWER_ESCAPE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace telvane::viewer {

// Whether `c` is written as \u{..}: a grapheme extender or a character that
// is not printable, by the generated table.
bool escaped_as_unicode(uint32_t c);

// Appends `value` (UTF-8) escaped for the inside of a string literal: `\\`,
// `\"`, \t \r \n \0, \u{..} (lowercase hex) where escaped_as_unicode, and
// every other character, `'` included, as itself. Throws
// std::invalid_argument when `value` is not UTF-8.
void append_string_literal(std::string &out, std::string_view value);

// Appends `text` (UTF-8) escaped for the inside of a string literal, the way
// the compiler renders a doc comment: quotes, backslash, \0 \t \r \n, and
// other control characters as \u{..}. Throws as append_string_literal.
void append_escaped(std::string &out, std::string_view text);

// Appends `v` in lowercase hexadecimal, without leading zeros.
void append_hex(std::string &out, uint32_t v);

} // namespace telvane::viewer

#endif
