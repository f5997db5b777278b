// The viewer's printer: a token buffer, input or output, as Rust
// source text that lexes back to the same tokens.
//
// A Joint punct is printed right before the next token and an Alone punct is
// followed by whitespace, so spacing survives; identifiers and literals are
// followed by whitespace too, so they never fuse with what comes next.
// Layout: a line break with 4-space indent after `{` and before `}`, and
// after `;` and `,` directly inside braces (`;` at the top level too).
// Groups with the NONE delimiter print as their contents alone, so that
// part does not survive a round trip. Lexing reads CR LF as LF, as the
// compiler does, so CR LF inside a literal (only a string's line-
// continuation whitespace can hold one, from CR CR LF) is printed with one
// more CR. Text that would start with `#!` gets a leading space, so that it
// does not read as a shebang.
#ifndef TELVANE_VIEWER_PRINTER_H
#define TELVANE_VIEWER_PRINTER_H

#include "telvane.h"

#include <string>

namespace telvane::viewer {

// IDENT_REF tokens are resolved to the IDENT of `input` they refer to;
// `input` may be null when `out` holds none. STRING tokens print as the
// compiler writes a string literal made from their value (escape.h). Throws
// std::invalid_argument on a token that cannot be printed (an unknown kind,
// text outside the arena, a dangling reference, a string value that is not
// UTF-8).
std::string print(const telvane_token_buffer &out,
                  const telvane_token_buffer *input);

} // namespace telvane::viewer

#endif
