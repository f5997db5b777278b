// Fixed runs of output code, written as the code's text and turned into
// tokens while the core compiles: what an expander writes and the room it
// reserves for it come from the one text, and writing a run costs a copy
// instead of a call per token.
//
// A text holds identifiers (never raw), the punctuation `& , : ; . ? ! = <
// >` (Alone), the operators `::`, `->` and `=>` (the first character Joint),
// `(` `)` `{` `}` (a run may leave a group open for a later run to close),
// and holes `#word`: one token each, which the writer fills in order
// (TokenBuilder::code). Spaces only separate tokens. Any other character
// stops the compile at the text.
#ifndef TELVANE_FIXED_CODE_H
#define TELVANE_FIXED_CODE_H

#include "telvane.h"
#include "tokens/token_builder.h"

#include <stddef.h>
#include <stdint.h>

namespace telvane {

// The tokens of one text, its identifiers' bytes in order, and how many
// holes it leaves; read through CodeRun.
template <size_t Tokens, size_t TextBytes> struct FixedCode {
    static_assert(Tokens > 0, "a run writes at least one token");
    size_t token_count = Tokens;
    size_t text_size = TextBytes;
    telvane_token tokens[Tokens];
    char text[TextBytes + 1]; // one more: a run may carry no text
    uint32_t holes;
    uint32_t words; // identifiers

    constexpr operator CodeRun() const {
        return {tokens, Tokens, {text, TextBytes}, holes, words};
    }
};

namespace code_detail {

// Not constexpr: a text that reaches it is refused where it is compiled.
inline void not_code() {}

constexpr bool word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool word_char(char c) {
    return word_start(c) || (c >= '0' && c <= '9');
}
constexpr bool punct_char(char c) {
    return c == '&' || c == ',' || c == ':' || c == ';' || c == '.' ||
           c == '?' || c == '!' || c == '=' || c == '<' || c == '>' || c == '-';
}
// The two characters of an operator written as a Joint and an Alone one.
constexpr bool joins(char a, char b) {
    return (a == ':' && b == ':') || (a == '-' && b == '>') ||
           (a == '=' && b == '>');
}

constexpr uint8_t kEnd = 0xFE; // no token left

// One token of the text: its kind and where it stands.
struct Lexed {
    uint8_t kind;
    size_t begin;
    size_t end;
};

// The token at or after `i` (spaces skipped).
constexpr Lexed lex_at(const char *s, size_t i) {
    while (s[i] == ' ')
        ++i;
    char c = s[i];
    Lexed t{kEnd, i, i + 1};
    if (c == '\0') {
        t.end = i;
    } else if (word_start(c) || (c == '#' && word_start(s[i + 1]))) {
        t.kind = c == '#' ? kCodeHole : uint8_t{TELVANE_IDENT};
        while (word_char(s[t.end]))
            ++t.end;
    } else if (c == '(' || c == '{') {
        t.kind = TELVANE_OPEN;
    } else if (c == ')' || c == '}') {
        t.kind = TELVANE_CLOSE;
    } else if (punct_char(c)) {
        t.kind = TELVANE_PUNCT;
    } else {
        not_code();
    }
    return t;
}

// The text's tokens, or its identifiers' bytes.
constexpr size_t count_tokens(const char *s) {
    size_t n = 0;
    for (Lexed t = lex_at(s, 0); t.kind != kEnd; t = lex_at(s, t.end))
        ++n;
    return n;
}
constexpr size_t count_text(const char *s) {
    size_t n = 0;
    for (Lexed t = lex_at(s, 0); t.kind != kEnd; t = lex_at(s, t.end))
        if (t.kind == TELVANE_IDENT)
            n += t.end - t.begin;
    return n;
}

template <size_t Tokens, size_t TextBytes>
constexpr FixedCode<Tokens, TextBytes> make(const char *s) {
    FixedCode<Tokens, TextBytes> code{};
    size_t n = 0;
    uint32_t bytes = 0;
    bool joint_before = false;
    for (Lexed t = lex_at(s, 0); t.kind != kEnd; t = lex_at(s, t.end)) {
        telvane_token &out = code.tokens[n++];
        out.kind = t.kind;
        char c = s[t.begin];
        if (t.kind == TELVANE_IDENT) {
            // Numbered within the run; the builder adds the run's first
            // number in the output.
            out.value = ++code.words;
            out.text_offset = bytes;
            out.text_len = static_cast<uint32_t>(t.end - t.begin);
            for (size_t i = t.begin; i < t.end; ++i)
                code.text[bytes++] = s[i];
        } else if (t.kind == kCodeHole) {
            ++code.holes;
        } else if (t.kind == TELVANE_PUNCT) {
            out.value = static_cast<unsigned char>(c);
            bool joint = !joint_before && joins(c, s[t.end]);
            out.spacing = joint ? TELVANE_JOINT : TELVANE_ALONE;
            joint_before = joint;
            continue;
        } else {
            out.delimiter =
                c == '(' || c == ')' ? TELVANE_PAREN : TELVANE_BRACE;
        }
        joint_before = false;
    }
    return code;
}

} // namespace code_detail

} // namespace telvane

// The fixed run of the code text `text`, a string literal.
#define TELVANE_FIXED_CODE(text)                                               \
    ::telvane::code_detail::make<::telvane::code_detail::count_tokens(text),   \
                                 ::telvane::code_detail::count_text(text)>(    \
        text)

#endif
