#include "input.h"

#include "failure.h"

#include <string>

namespace telvane {

namespace {

std::string at_token(size_t i) { return " at token " + std::to_string(i); }

// The length of the well-formed UTF-8 character at s[i] (no overlong
// forms, surrogates or values above U+10FFFF), its value in `c`; 0 when the
// bytes there are not one.
size_t utf8_char(std::string_view s, size_t i, uint32_t &c) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t len = b >= 0xc2 && b <= 0xdf   ? 2
                 : b >= 0xe0 && b <= 0xef ? 3
                 : b >= 0xf0 && b <= 0xf4 ? 4
                                          : 0;
    if (len == 0 || s.size() - i < len)
        return 0;
    c = b & (0xff >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        c = c << 6 | (byte(i + k) & 0x3f);
    }
    if ((len == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
        (len == 4 && (c < 0x10000 || c > 0x10ffff)))
        return 0;
    return len;
}

bool is_utf8(std::string_view s) {
    uint32_t c;
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = utf8_char(s, i, c)) == 0)
            return false;
    return true;
}

// How the compiler renders an identifier: `$crate`, or an optional `r#`
// then word characters (ASCII letters, digits and `_`, and non-ASCII
// characters other than controls). The expanders copy identifier texts into
// string values and messages, which must need no escaping.
bool is_identifier_text(std::string_view s) {
    if (s == "$crate")
        return true;
    if (s.size() > 2 && s[0] == 'r' && s[1] == '#')
        s.remove_prefix(2);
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
            if (t.kind == TELVANE_IDENT ? !is_identifier_text(text(i))
                                        : !is_utf8(text(i)))
                fail_malformed(std::string("token buffer: ") +
                               (t.kind == TELVANE_IDENT
                                    ? "identifier text is not an identifier"
                                    : "literal text is not UTF-8") +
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
        default: fail_malformed("token buffer: bad token kind" + at_token(i));
        }
    }
    if (!open.empty())
        fail_malformed("token buffer: group never closed" +
                       at_token(open.back()));
}

} // namespace telvane
