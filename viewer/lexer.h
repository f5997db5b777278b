// The viewer's lexer: Rust source text to the core's input token
// buffer, shaped as the compiler hands a derive its input (edition 2021).
//
// - Identifiers keep their text as written: `r#type` is one IDENT "r#type".
//   Each IDENT's `value` is its ordinal among the identifiers.
// - A lifetime is PUNCT `'` (Joint) then IDENT.
// - A literal's text is the literal as written, suffix included.
// - A punct is Joint iff the next token follows it immediately and is itself
//   a punct (a lifetime's `'` does not count); otherwise Alone.
// - Comments are skipped; doc comments become the attribute tokens
//   `# [doc = "..."]` (`# ! [...]` for inner ones), the text escaped as the
//   compiler does for control characters, quotes and backslashes.
// - A UTF-8 BOM and a leading `#!` line that does not start `#![` are
//   skipped; CRLF line ends read as LF.
// - What the compiler rejects while lexing throws LexError: unbalanced
//   delimiters, unterminated literals and block comments, unknown
//   characters, invalid UTF-8, bad escapes and number forms, and the
//   prefixes edition 2021 reserves (`foo#`, `foo"`).
//
// Test-only escape for invisible groups: the compiler makes groups with the
// NONE delimiter only when macro_rules! passes fragments such as `$ty` on,
// and source text cannot spell them. Here `⟦` (U+27E6) opens and `⟧`
// (U+27E7) closes such a group, so parser tests can feed them.
//
// Where this differs from the compiler: identifiers are not NFC-normalized;
// any non-ASCII character outside the common symbol and punctuation blocks
// is taken as an identifier character (only invalid programs tell); and in
// doc text only control characters are escaped as \u{..}, where the
// compiler also escapes other invisible and combining characters (NBSP,
// U+200E, U+0301 ...).
#ifndef TELVANE_VIEWER_LEXER_H
#define TELVANE_VIEWER_LEXER_H

#include "telvane.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvane::viewer {

// Thrown by lex(); line and column are 1-based, the column counted in
// characters.
struct LexError {
    std::string message;
    uint32_t line, column;
};

struct LexedTokens {
    std::vector<telvane_token> tokens;
    std::string text; // the arena the tokens' text offsets point into
    // Per token, the byte offset in the source where it starts (a doc
    // comment's tokens all start at the comment, a lifetime's identifier
    // at its `'`).
    std::vector<size_t> starts;

    // Valid while the buffer lives and is not modified.
    telvane_token_buffer view() const {
        return {tokens.data(), tokens.size(), text.data(), text.size()};
    }
};

LexedTokens lex(std::string_view source);

} // namespace telvane::viewer

#endif
