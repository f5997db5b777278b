#include "printer.h"

#include "escape.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace telvane::viewer {

namespace {

// Deeper levels print at this indent: a line per brace at 100,000 levels
// would otherwise cost gigabytes of spaces.
constexpr size_t kMaxIndent = 40;

std::string_view text_of(const telvane_token_buffer &b, const telvane_token &t,
                         size_t index) {
    if (t.text_offset > b.text_len || t.text_len > b.text_len - t.text_offset)
        throw std::invalid_argument("print: text outside the arena at token " +
                                    std::to_string(index));
    return {b.text + t.text_offset, t.text_len};
}

bool is_punct(const telvane_token &t, char c) {
    return t.kind == TELVANE_PUNCT && t.value == static_cast<unsigned char>(c);
}

bool is_visible_close(const telvane_token &t) {
    return t.kind == TELVANE_CLOSE && t.delimiter != TELVANE_NONE;
}

void append_utf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18 & 0x07));
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

enum class Gap { None, Space, Line };

// A visible group being printed (the root stands for the top level).
struct Level {
    uint8_t delimiter;
    // Unclosed `<` since the last `;`: a `,` between them separates generic
    // arguments, not fields or arms, and stays on the line.
    uint32_t angles;
};

// What goes between two visible tokens inside `level`.
Gap gap(const telvane_token &prev, const telvane_token &next,
        const Level &level) {
    if (prev.kind == TELVANE_PUNCT && prev.spacing == TELVANE_JOINT)
        return Gap::None;
    if (next.kind == TELVANE_CLOSE && next.delimiter == TELVANE_BRACE)
        return prev.kind == TELVANE_OPEN && prev.delimiter == TELVANE_BRACE
                   ? Gap::None // `{}`
                   : Gap::Line;
    bool statements =
        level.delimiter == TELVANE_BRACE || level.delimiter == TELVANE_NONE;
    switch (prev.kind) {
    case TELVANE_PUNCT:
        if ((is_punct(prev, ';') && statements) ||
            (is_punct(prev, ',') && level.delimiter == TELVANE_BRACE &&
             level.angles == 0))
            return Gap::Line;
        return Gap::Space;
    case TELVANE_OPEN:
        return prev.delimiter == TELVANE_BRACE ? Gap::Line : Gap::None;
    case TELVANE_CLOSE:
        // Nothing can fuse with a closing delimiter; a space only where it
        // reads better.
        if (is_visible_close(next) || is_punct(next, ',') ||
            is_punct(next, ';') || is_punct(next, '.') || is_punct(next, '?'))
            return Gap::None;
        if (prev.delimiter == TELVANE_BRACE && statements &&
            next.kind != TELVANE_PUNCT)
            return Gap::Line;
        return Gap::Space;
    default: // identifiers and literals
        return Gap::Space;
    }
}

// Lexing reads CR LF as LF, as the compiler does, so a literal that still
// holds CR LF (from CR CR LF in a string's line-continuation whitespace)
// gets one more CR there to lex back to the same text.
void append_literal(std::string &s, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            s += '\r';
        s += text[i];
    }
}

// The text an identifier, reference or literal prints as.
std::string_view word_of(const telvane_token_buffer &out,
                         const telvane_token_buffer *input, size_t i) {
    const telvane_token &t = out.tokens[i];
    if (t.kind != TELVANE_IDENT_REF)
        return text_of(out, t, i);
    if (input == nullptr || t.value >= input->token_count ||
        input->tokens[t.value].kind != TELVANE_IDENT)
        throw std::invalid_argument(
            "print: reference to no input identifier at token " +
            std::to_string(i));
    return text_of(*input, input->tokens[t.value], t.value);
}

} // namespace

std::string print(const telvane_token_buffer &out,
                  const telvane_token_buffer *input) {
    std::string s;
    std::vector<Level> levels{{TELVANE_NONE, 0}};
    size_t braces = 0;
    const telvane_token *prev = nullptr; // the last visible token printed

    for (size_t i = 0; i < out.token_count; ++i) {
        const telvane_token &t = out.tokens[i];
        bool group = t.kind == TELVANE_OPEN || t.kind == TELVANE_CLOSE;
        if (group && t.delimiter > TELVANE_NONE)
            throw std::invalid_argument("print: bad delimiter at token " +
                                        std::to_string(i));
        if (group && t.delimiter == TELVANE_NONE)
            continue;
        std::string_view word;
        if (t.kind == TELVANE_IDENT || t.kind == TELVANE_IDENT_REF ||
            t.kind == TELVANE_LITERAL || t.kind == TELVANE_STRING)
            word = word_of(out, input, i);

        if (prev != nullptr) {
            Gap g = gap(*prev, t, levels.back());
            if (g == Gap::Line && prev->kind == TELVANE_CLOSE &&
                t.kind != TELVANE_LITERAL && t.kind != TELVANE_STRING &&
                word == "else")
                g = Gap::Space; // `} else {`
            if (g == Gap::Space) {
                s += ' ';
            } else if (g == Gap::Line) {
                size_t level = braces;
                if (t.kind == TELVANE_CLOSE && t.delimiter == TELVANE_BRACE &&
                    level > 0)
                    --level;
                s += '\n';
                s.append(4 * std::min(level, kMaxIndent), ' ');
            }
        }

        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_IDENT_REF: s += word; break;
        case TELVANE_LITERAL: append_literal(s, word); break;
        case TELVANE_STRING:
            s += '"';
            append_string_literal(s, word);
            s += '"';
            break;
        case TELVANE_PUNCT: {
            append_utf8(s, t.value);
            uint32_t &angles = levels.back().angles;
            bool arrow = prev != nullptr && prev->spacing == TELVANE_JOINT &&
                         (is_punct(*prev, '-') || is_punct(*prev, '='));
            if (is_punct(t, '<'))
                ++angles;
            else if (is_punct(t, '>') && angles > 0 && !arrow)
                --angles;
            else if (is_punct(t, ';'))
                angles = 0;
            break;
        }
        case TELVANE_OPEN:
            s += t.delimiter == TELVANE_PAREN   ? '('
                 : t.delimiter == TELVANE_BRACE ? '{'
                                                : '[';
            levels.push_back({t.delimiter, 0});
            if (t.delimiter == TELVANE_BRACE)
                ++braces;
            break;
        case TELVANE_CLOSE:
            s += t.delimiter == TELVANE_PAREN   ? ')'
                 : t.delimiter == TELVANE_BRACE ? '}'
                                                : ']';
            if (levels.size() > 1)
                levels.pop_back();
            if (t.delimiter == TELVANE_BRACE && braces > 0)
                --braces;
            break;
        default:
            throw std::invalid_argument("print: unknown token kind " +
                                        std::to_string(t.kind) + " at token " +
                                        std::to_string(i));
        }
        prev = &t;
    }
    // At the very start, `#!` not followed by `[` reads as a shebang line
    // and would be skipped when the text is lexed again.
    if (s.compare(0, 2, "#!") == 0)
        s.insert(0, 1, ' ');
    return s;
}

} // namespace telvane::viewer
