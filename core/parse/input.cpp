#include "parse/input.h"

#include "base/failure.h"
#include "base/utf8.h"

namespace telvane {

namespace {

// "token buffer: <what> at token <i>"
[[noreturn]] void fail_at(Text what, uint32_t i) {
    TextBuffer m;
    m.append("token buffer: ")
        .append(what)
        .append(" at token ")
        .append_decimal(i);
    fail_malformed(static_cast<TextBuffer &&>(m));
}

// How the compiler renders an identifier: `$crate`, or an optional `r#`
// then word characters (ASCII letters, digits and `_`, and non-ASCII
// characters other than controls). The expanders copy identifier texts into
// string values and messages, which must need no escaping.
bool is_identifier_text(Text s) {
    if (s == "$crate")
        return true;
    if (s.size() > 2 && s.starts_with("r#"))
        s = s.after(2);
    uint32_t c;
    for (size_t i = 0, n; i < s.size(); i += n) {
        if ((n = utf8_char(s, i, c)) == 0)
            return false;
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '_' || c >= 0xa0;
        if (!word)
            return false;
    }
    return true;
}

} // namespace

Input::Input(const telvane_tokens &buffer)
    : tokens_(buffer.tokens), text_(buffer.text) {
    if (buffer.token_count > 0 && buffer.tokens == nullptr)
        fail_malformed("token buffer: null token array");
    if (buffer.text_len > 0 && buffer.text == nullptr)
        fail_malformed("token buffer: null text arena");
    // Indices are 32-bit everywhere, and UINT32_MAX is kept free as a marker.
    if (buffer.token_count >= UINT32_MAX)
        fail_malformed("token buffer: too many tokens");
    count_ = static_cast<uint32_t>(buffer.token_count);
    partner_.resize(count_);

    Array<uint32_t> open; // indices of the groups not yet closed
    for (uint32_t i = 0; i < count_; ++i) {
        const telvane_token &t = tokens_[i];
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            if (t.text_len == 0)
                fail_at("empty text", i);
            if (t.text_offset > buffer.text_len ||
                t.text_len > buffer.text_len - t.text_offset)
                fail_at("text outside the arena", i);
            if (t.kind == TELVANE_IDENT
                    ? !is_identifier_text(text(TokenIndex(i)))
                    : invalid_utf8_offset(text(TokenIndex(i))) != kNoOffset)
                fail_at(t.kind == TELVANE_IDENT
                            ? Text("identifier text is not an identifier")
                            : Text("literal text is not UTF-8"),
                        i);
            break;
        case TELVANE_PUNCT:
            if (t.spacing > TELVANE_JOINT)
                fail_at("bad spacing", i);
            if (t.value == 0 || t.value > 0x7f)
                fail_at("bad punctuation", i);
            break;
        case TELVANE_OPEN:
            if (t.delimiter > TELVANE_NONE)
                fail_at("bad delimiter", i);
            open.push_back(i);
            break;
        case TELVANE_CLOSE: {
            if (open.empty())
                fail_at("close without open", i);
            uint32_t o = open.back();
            open.pop_back();
            if (tokens_[o].delimiter != t.delimiter)
                fail_at("mismatched close", i);
            partner_[o] = i;
            partner_[i] = o;
            break;
        }
        default: fail_at("bad token kind", i);
        }
    }
    if (!open.empty())
        fail_at("group never closed", open.back());
}

} // namespace telvane
