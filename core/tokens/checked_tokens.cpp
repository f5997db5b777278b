#include "tokens/checked_tokens.h"

#include "base/failure.h"
#include "base/utf8.h"

namespace telvane {

namespace {

// Records "token buffer: <what> at token <i>"; returns false.
bool fail_at(Failure &failure, Text what, uint32_t i) {
    TextBuffer m;
    m.append("token buffer: ")
        .append(what)
        .append(" at token ")
        .append_decimal(i);
    failure.fail_malformed(static_cast<TextBuffer &&>(m));
    return false;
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

bool CheckedTokens::read(const telvane_token_buffer &buffer, Failure &failure) {
    if (buffer.token_count > 0 && buffer.tokens == nullptr) {
        failure.fail_malformed("token buffer: null token array");
        return false;
    }
    if (buffer.text_len > 0 && buffer.text == nullptr) {
        failure.fail_malformed("token buffer: null text arena");
        return false;
    }
    // Indices are 32-bit everywhere, and UINT32_MAX is kept free as a marker.
    if (buffer.token_count >= UINT32_MAX) {
        failure.fail_malformed("token buffer: too many tokens");
        return false;
    }
    auto count = static_cast<uint32_t>(buffer.token_count);
    if (!partner_.resize(count)) {
        failure.out_of_memory();
        return false;
    }
    tokens_ = buffer.tokens;
    text_ = buffer.text;
    count_ = count;
    if (!check(buffer, failure)) {
        count_ = 0;
        return false;
    }
    return true;
}

bool CheckedTokens::check(const telvane_token_buffer &buffer,
                          Failure &failure) {
    Array<uint32_t> open; // indices of the groups not yet closed
    for (uint32_t i = 0; i < count_; ++i) {
        const telvane_token &t = tokens_[i];
        // Free for a later version of the ABI to give a meaning.
        if (t.reserved != 0)
            return fail_at(failure, "reserved field not zero", i);
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            if (t.text_len == 0)
                return fail_at(failure, "empty text", i);
            if (t.text_offset > buffer.text_len ||
                t.text_len > buffer.text_len - t.text_offset)
                return fail_at(failure, "text outside the arena", i);
            if (t.kind == TELVANE_IDENT
                    ? !is_identifier_text(text(TokenIndex(i)))
                    : invalid_utf8_offset(text(TokenIndex(i))) != kNoOffset)
                return fail_at(
                    failure,
                    t.kind == TELVANE_IDENT
                        ? Text("identifier text is not an identifier")
                        : Text("literal text is not UTF-8"),
                    i);
            continue;
        case TELVANE_PUNCT:
            if (t.spacing > TELVANE_JOINT)
                return fail_at(failure, "bad spacing", i);
            if (t.value == 0 || t.value > 0x7f)
                return fail_at(failure, "bad punctuation", i);
            break;
        case TELVANE_OPEN:
            if (t.delimiter > TELVANE_NONE)
                return fail_at(failure, "bad delimiter", i);
            if (!open.push_back(i)) {
                failure.out_of_memory();
                return false;
            }
            break;
        case TELVANE_CLOSE: {
            if (open.empty())
                return fail_at(failure, "close without open", i);
            uint32_t o = open.back();
            open.pop_back();
            if (tokens_[o].delimiter != t.delimiter)
                return fail_at(failure, "mismatched close", i);
            partner_[o] = i;
            partner_[i] = o;
            break;
        }
        default: return fail_at(failure, "bad token kind", i);
        }
        // Only identifiers and literals carry text.
        if (t.text_offset != 0 || t.text_len != 0)
            return fail_at(failure, "text on a token that carries none", i);
    }
    if (!open.empty())
        return fail_at(failure, "group never closed", open.back());
    return true;
}

} // namespace telvane
