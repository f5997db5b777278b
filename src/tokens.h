// The output token builder. Tokens are appended in order into one flat
// buffer; a group is an OPEN, its inner tokens, and a CLOSE. Fixed words get
// the call-site span on the host side; identifiers taken from the
// declaration are appended as references so the host re-emits the very same
// identifier (span and rawness kept).
#ifndef TELVANE_TOKENS_H
#define TELVANE_TOKENS_H

#include "telvane.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvane {

class TokenBuilder {
public:
    // Reserves room for about `tokens` tokens and `text_bytes` of text.
    void reserve(size_t tokens, size_t text_bytes);

    // A fixed identifier (never raw: no fixed word starts with "r#").
    void ident(std::string_view word);
    // The identifier of input token `input_index`, exactly as declared.
    void ident_ref(uint32_t input_index);
    // One punctuation character, Alone.
    void punct(char c) { punct_spaced(c, TELVANE_ALONE); }
    // A two-character operator such as "::", "->" or "=>": the first
    // character Joint, the second Alone.
    void op(const char (&two)[3]);
    // A string literal whose value is `value`.
    void string(std::string_view value);
    // Opens a group; everything appended until the matching close() is its
    // inner stream.
    void open(uint8_t delimiter);
    void close();

    // Appends `first::second::...` as identifiers joined by "::".
    void path(std::initializer_list<std::string_view> segments);

    const std::vector<telvane_token> &tokens() const { return tokens_; }
    const std::string &text() const { return text_; }
    std::vector<telvane_token> &&take_tokens() { return std::move(tokens_); }
    std::string &&take_text() { return std::move(text_); }

private:
    void punct_spaced(char c, uint8_t spacing);
    uint32_t add_text(std::string_view s);
    void add_with_text(uint8_t kind, std::string_view s);

    std::vector<telvane_token> tokens_;
    std::string text_;
    std::vector<uint8_t> open_; // delimiters of the groups still open
};

} // namespace telvane

#endif
