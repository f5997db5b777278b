// The parser's expression walker, for discriminants and default field
// values: it steps over an expression without building anything, jumping
// over whole groups by their partner index, so no depth of nesting costs
// stack. Types inside expressions go to the type walker (parser_type.cpp).
#include "parser_impl.h"

namespace telvane::parsing {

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

} // namespace telvane::parsing
