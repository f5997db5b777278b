// The parser's type and expression walkers: small state machines that
// count angle brackets and jump over whole groups by their partner index,
// so no depth of nesting costs stack. They only step over tokens; the
// declarations they sit in are parsed in parser.cpp.
#include "parser_impl.h"

namespace telvane {
namespace parsing {

// Whether the token at i, right after `dyn`, can begin a bound (a path,
// lifetime, `?`, `~`, `(`, `for<..>` or a macro fragment). When it
// cannot, `dyn` is a 2015-edition type of that name. `::` and `<` are
// taken as continuing such a path: stepping over `dyn ::a::Tr` as a
// path or as a bound covers the same tokens.
bool Parser::starts_dyn_bound(uint32_t i) const {
    if (i >= end_)
        return false;
    const telvane_token &tk = in_.at(i);
    if (tk.kind == TELVANE_IDENT)
        return true;
    if (tk.kind == TELVANE_OPEN)
        return tk.delimiter == TELVANE_PAREN || tk.delimiter == TELVANE_NONE;
    return in_.is_punct(i, '\'') || in_.is_punct(i, '?') ||
           in_.is_punct(i, '~');
}

// Steps over one type (with `plus`, a `+`-joined list of bounds). Stops
// at the first token at angle depth 0 that cannot continue it.
Range Parser::type(bool plus) {
    enum class S { Type, Segment, AfterSegment, AfterFn, AfterAngle, After };
    Range r;
    r.begin = peek();
    uint32_t depth = 0; // open `<` of generic arguments or qualified paths
    S s = S::Type;
    for (;;) {
        switch (s) {
        case S::Type: {
            uint32_t t = peek();
            if (t >= end_)
                expected("type");
            const telvane_token &tk = in_.at(t);
            if (tk.kind == TELVANE_OPEN) {
                // A block is a const argument, valid only inside `<>`.
                if (tk.delimiter == TELVANE_BRACE && depth == 0)
                    expected("type");
                bool fragment = tk.delimiter == TELVANE_NONE;
                pos_ = in_.partner(t) + 1;
                s = fragment ? S::AfterSegment : S::After;
            } else if (tk.kind == TELVANE_LITERAL) {
                if (depth == 0)
                    expected("type");
                bump();
                s = S::After;
            } else if (tk.kind == TELVANE_PUNCT) {
                char c = static_cast<char>(tk.value);
                if (c == '&') {
                    bump();
                    if (lifetime())
                        bump(2);
                    if (ident("mut"))
                        bump();
                } else if (c == '*') {
                    bump();
                    if (!ident("const") && !ident("mut"))
                        expected("`const` or `mut`");
                    bump();
                } else if (c == '\'') {
                    lifetime_token();
                    s = S::After;
                } else if (c == '<') {
                    bump();
                    ++depth;
                } else if (op(':', ':')) {
                    bump(2);
                    s = S::Segment;
                } else if (c == '!') {
                    bump();
                    s = S::After;
                } else if (c == '?' || c == '~' || (c == '-' && depth > 0)) {
                    bump();
                } else if (c == '>' && depth > 0) { // `<>` or `<A,>`
                    bump();
                    --depth;
                    s = S::AfterAngle;
                } else {
                    expected("type");
                }
            } else {
                Text w = in_.text(t);
                // A `dyn` no bound follows is a 2015-edition type
                // name, taken as a path below.
                if ((w == "dyn" && starts_dyn_bound(t + 1)) || w == "impl" ||
                    w == "unsafe") {
                    bump();
                } else if (w == "extern") {
                    bump();
                    if (literal())
                        bump();
                } else if (w == "for") {
                    lifetime_binder();
                } else if (w == "fn") {
                    bump();
                    if (!group(TELVANE_PAREN))
                        expected("`(`");
                    skip_group();
                    s = S::AfterFn;
                } else if ((w == "true" || w == "false") && depth > 0) {
                    bump(); // a const argument, as a literal is
                    s = S::After;
                } else if (!is_name(w) && !is_path_keyword(w)) {
                    expected("type");
                } else {
                    bump();
                    s = S::AfterSegment;
                }
            }
            break;
        }
        case S::Segment: {
            uint32_t t = peek();
            if (t < end_ && in_.is_punct(t, '<')) { // `::<`
                bump();
                ++depth;
                s = S::Type;
            } else if (t < end_ && in_.is_ident(t) &&
                       (is_name(in_.text(t)) || is_path_keyword(in_.text(t)))) {
                bump();
                s = S::AfterSegment;
            } else {
                expected("path segment");
            }
            break;
        }
        case S::AfterSegment:
            if (op(':', ':')) {
                bump(2);
                s = S::Segment;
            } else if (punct('<')) {
                bump();
                ++depth;
                s = S::Type;
            } else if (group(TELVANE_PAREN)) { // `Fn(A) -> B`
                skip_group();
                s = S::AfterFn;
            } else if (punct('!') && !op('!', '=')) { // a type macro
                bump();
                if (!any_group())
                    expected("`(`, `[` or `{`");
                skip_group();
                s = S::After;
            } else {
                s = S::After;
            }
            break;
        case S::AfterFn:
            if (op('-', '>')) {
                bump(2);
                s = S::Type;
            } else {
                s = S::After;
            }
            break;
        case S::AfterAngle:
            if (op(':', ':')) {
                bump(2);
                s = S::Segment;
            } else {
                s = S::After;
            }
            break;
        case S::After:
            if (depth > 0) {
                if (punct('>')) {
                    bump();
                    --depth;
                    s = S::AfterAngle;
                } else if (punct(',') || punct('=') || punct('+') ||
                           single_colon() || ident("as")) {
                    bump();
                    s = S::Type;
                } else {
                    expected("`,` or `>`");
                }
            } else if (plus && punct('+')) {
                bump();
                s = S::Type;
            } else {
                r.end = pos_;
                return r;
            }
            break;
        }
    }
}

// Consumes punctuation up to the end of one operator (`<<=`, `..`).
// `,` and `;` end an expression even right after an operator (`1..,`).
// Returns whether the operator is `..`, which needs no operand after it.
bool Parser::operator_token() {
    uint32_t first = peek();
    uint32_t t = first;
    while (t + 1 < end_ && in_.is_joint(t) &&
           in_.kind(t + 1) == TELVANE_PUNCT && !in_.is_punct(t + 1, '\'') &&
           !in_.is_punct(t + 1, ',') && !in_.is_punct(t + 1, ';'))
        ++t;
    pos_ = t + 1;
    return t == first + 1 && in_.is_punct(first, '.') && in_.is_punct(t, '.');
}

// Forms that end with a block: `if c { } else { }`, `match x { }`,
// `loop { }`, `unsafe { }`, `const { }`.
void Parser::block_form() {
    for (;;) {
        while (!group(TELVANE_BRACE)) {
            if (at_end())
                expected("`{`");
            if (in_.kind(peek()) == TELVANE_OPEN)
                skip_group();
            else
                bump();
        }
        skip_group();
        if (!ident("else"))
            return;
        bump();
        if (!ident("if") && !group(TELVANE_BRACE))
            expected("`if` or `{`");
    }
}

// Steps over one expression; stops at `,` or at the first token that
// cannot continue it.
Range Parser::expression() {
    Range r;
    r.begin = peek();
    bool operand = true; // expecting an operand, else an operator
    // The last operand is a path, so that `{` after it opens a struct
    // literal (`S { x: 1 }.x`) rather than ending the expression.
    bool path = false;
    for (;;) {
        uint32_t t = peek();
        bool after_path = path;
        path = false;
        if (operand) {
            if (t >= end_)
                expected("expression");
            const telvane_token &tk = in_.at(t);
            operand = false;
            if (tk.kind == TELVANE_OPEN || tk.kind == TELVANE_LITERAL) {
                if (tk.kind == TELVANE_OPEN)
                    skip_group();
                else
                    bump();
            } else if (tk.kind == TELVANE_PUNCT) {
                char c = static_cast<char>(tk.value);
                if (c == '<') { // `<T as Trait>::CONST`
                    type(false);
                } else if (op(':', ':')) {
                    bump(2);
                    operand = true;
                } else if (op('.', '.')) { // `..` or `..end`
                    operand = !(operator_token() && at_expression_end());
                } else if (c == '-' || c == '!' || c == '*' || c == '&') {
                    bump();
                    operand = true;
                } else {
                    expected("expression");
                }
            } else {
                Text w = in_.text(t);
                if (w == "if" || w == "match" || w == "loop" || w == "while" ||
                    w == "unsafe" || w == "const") {
                    block_form();
                } else if (is_name(w) || is_path_keyword(w) || w == "true" ||
                           w == "false") {
                    bump();
                    path = true;
                } else {
                    expected("expression");
                }
            }
            continue;
        }
        if (t >= end_) {
            r.end = pos_;
            return r;
        }
        const telvane_token &tk = in_.at(t);
        if (tk.kind == TELVANE_PUNCT) {
            char c = static_cast<char>(tk.value);
            if (c == ',' || c == ';') {
                r.end = pos_;
                return r;
            }
            if (op(':', ':')) {
                bump(2);
                if (punct('<'))
                    type(false); // turbofish
                else
                    expect_name("path segment");
                path = true;
            } else if (c == '.' && !op('.', '.')) {
                bump();
                if (!ident() && !literal())
                    expected("field or method name");
                bump();
            } else if (c == '?') {
                bump();
            } else if (c == '!' && !op('!', '=')) { // a macro call
                bump();
                if (!any_group())
                    expected("`(`, `[` or `{`");
                skip_group();
            } else if (c == '\'' || c == '#' || c == '$' || c == '@') {
                r.end = pos_;
                return r;
            } else {
                // `start..` ends here; any other operator wants an operand.
                operand = !(operator_token() && at_expression_end());
            }
        } else if (tk.kind == TELVANE_IDENT && in_.text(t) == "as") {
            bump();
            type(false);
        } else if (tk.kind == TELVANE_OPEN &&
                   (tk.delimiter == TELVANE_PAREN ||
                    tk.delimiter == TELVANE_BRACKET ||
                    (tk.delimiter == TELVANE_BRACE && after_path))) {
            skip_group(); // a call, an index or a struct literal's fields
        } else {
            r.end = pos_;
            return r;
        }
    }
}

} // namespace parsing
} // namespace telvane
