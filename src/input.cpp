#include "input.h"

#include "failure.h"

#include <string>

namespace telvane {

namespace {

std::string at_token(size_t i) { return " at token " + std::to_string(i); }

} // namespace

Input::Input(const telvane_tokens &buffer)
    : tokens_(buffer.tokens), count_(0), text_(buffer.text) {
    if (buffer.token_count > 0 && buffer.tokens == nullptr)
        fail_malformed("token buffer: null token array");
    if (buffer.text_len > 0 && buffer.text == nullptr)
        fail_malformed("token buffer: null text arena");
    // Indices are 32-bit everywhere, and UINT32_MAX is kept free as a marker.
    if (buffer.token_count >= UINT32_MAX)
        fail_malformed("token buffer: too many tokens");
    count_ = static_cast<uint32_t>(buffer.token_count);
    partner_.resize(count_);

    std::vector<uint32_t> open; // indices of the groups not yet closed
    for (uint32_t i = 0; i < count_; ++i) {
        const telvane_token &t = tokens_[i];
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            if (t.text_len == 0)
                fail_malformed("token buffer: empty text" + at_token(i));
            if (t.text_offset > buffer.text_len ||
                t.text_len > buffer.text_len - t.text_offset)
                fail_malformed("token buffer: text outside the arena" +
                               at_token(i));
            break;
        case TELVANE_PUNCT:
            if (t.spacing > TELVANE_JOINT)
                fail_malformed("token buffer: bad spacing" + at_token(i));
            if (t.value == 0 || t.value > 0x7f)
                fail_malformed("token buffer: bad punctuation" + at_token(i));
            break;
        case TELVANE_OPEN:
            if (t.delimiter > TELVANE_NONE)
                fail_malformed("token buffer: bad delimiter" + at_token(i));
            open.push_back(i);
            break;
        case TELVANE_CLOSE: {
            if (open.empty())
                fail_malformed("token buffer: close without open" +
                               at_token(i));
            uint32_t o = open.back();
            open.pop_back();
            if (tokens_[o].delimiter != t.delimiter)
                fail_malformed("token buffer: mismatched close" + at_token(i));
            partner_[o] = i;
            partner_[i] = o;
            break;
        }
        default:
            fail_malformed("token buffer: bad token kind" + at_token(i));
        }
    }
    if (!open.empty())
        fail_malformed("token buffer: group never closed" +
                       at_token(open.back()));
}

} // namespace telvane
