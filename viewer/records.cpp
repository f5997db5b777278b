/*
 * Flattens a token buffer into one record per token, in order, copying all text so that the
 * records don't depend on the buffers afterwards.
 */
#include "records.h"

#include "escape.h"

namespace telvane::viewer {

std::vector<TokenRecord> token_records(const telvane_token_buffer &b,
                                       const telvane_token_buffer *input) {
    std::vector<TokenRecord> out;
    out.reserve(b.token_count);
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        TokenRecord k;
        k.kind = t.kind;
        switch (t.kind) {
        case TELVANE_IDENT_REF: {
            const telvane_token &src = input->tokens[t.value];
            // Becomes IDENT so that same_token matches a lexed identifier: a reference with value
            // 7 takes the text of input token 7 and keeps 7 in `ref`, which same_token ignores.
            k.kind = TELVANE_IDENT;
            k.text.assign(input->text + src.text_offset, src.text_len);
            k.ref = t.value;
            break;
        }
        case TELVANE_STRING:
            // As the printer writes it, so printed output lexes back to it.
            k.kind = TELVANE_LITERAL;
            k.text = '"';
            append_string_literal(
                k.text, std::string(b.text + t.text_offset, t.text_len));
            k.text += '"';
            break;
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            k.text.assign(b.text + t.text_offset, t.text_len);
            break;
        case TELVANE_PUNCT:
            k.text = std::string(1, static_cast<char>(t.value));
            // Other kinds leave this at 0, so their spacing never affects same_token.
            k.spacing = t.spacing;
            break;
        // NONE groups get records too, although print drops their delimiters.
        default: k.delimiter = t.delimiter;
        }
        out.push_back(std::move(k));
    }
    return out;
}

} // namespace telvane::viewer
