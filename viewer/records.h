// A token buffer as records that compare by what printing shows: a
// reference resolved to the input identifier it names, an output string as
// the literal it prints as. Tests and fuzzers compare expansions with lexed
// text through it.
#ifndef TELVANE_VIEWER_RECORDS_H
#define TELVANE_VIEWER_RECORDS_H

#include "telvane.h"

#include <cstdint>
#include <string>
#include <vector>

namespace telvane::viewer {

struct TokenRecord {
    static constexpr uint32_t kNoRef = UINT32_MAX;

    uint8_t kind = 0;      // IDENT_REF shows as IDENT, STRING as LITERAL
    uint8_t spacing = 0;   // PUNCT only
    uint8_t delimiter = 0; // OPEN and CLOSE only
    std::string text;      // identifier or literal text, or the punct character
    uint32_t ref = kNoRef; // for a reference, the input token it names

    // The same token as printed text shows it: everything but `ref`.
    bool same_token(const TokenRecord &o) const {
        return kind == o.kind && text == o.text && spacing == o.spacing &&
               delimiter == o.delimiter;
    }
};

// `input` is the buffer references point into; null for an input token buffer.
std::vector<TokenRecord> token_records(const telvane_token_buffer &b,
                                       const telvane_token_buffer *input);

} // namespace telvane::viewer

#endif
