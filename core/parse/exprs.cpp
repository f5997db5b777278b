// The parser's expression walker, for discriminants and default field
// values: it steps over an expression without building anything, jumping
// over whole groups by their partner index, so no depth of nesting costs
// stack. Types inside expressions go to the type walker (parser_type.cpp).
#include "parse/parser_impl.h"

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

// Whether a closure's `|`, `move` or a block follows `async`, `move` or
// `static`, which otherwise are names (a 2015-edition `async`).
bool Parser::closure_or_block_follows(uint32_t i) const {
    return i < end_ &&
           (in_.is_punct(i, '|') || in_.is_open(i, TELVANE_BRACE) ||
            in_.is_open(i, TELVANE_NONE) || in_.is_ident(i, "move"));
}

// Whether the next token can begin an operand, for what may stand
// without one: `..`, `return`, `break`.
bool Parser::operand_follows() {
    uint32_t t = peek();
    if (t >= end_)
        return false;
    switch (in_.kind(t)) {
    case TELVANE_LITERAL:
    case TELVANE_OPEN: return true;
    case TELVANE_IDENT: return in_.text(t) != "as";
    case TELVANE_PUNCT: {
        char c = static_cast<char>(in_.at(t).value);
        // Not `!=`, `-=`, `<=` ...: those are operators after an operand
        // that was left out.
        if (in_.is_joint(t) && in_.is_punct(t + 1, '='))
            return false;
        return c == '-' || c == '!' || c == '*' || c == '&' || c == '|' ||
               c == '<' || c == '\'' || c == '#' || op(':', ':') ||
               op('.', '.');
    }
    default: return false;
    }
}

// A closure's parameters and return type: what is left is its body,
// the operand that follows, so closures nest without recursion. With
// a return type the body is a block.
void Parser::closure_head() {
    if (op('|', '|')) {
        bump(2);
    } else {
        bump();
        while (!punct('|')) {
            if (at_end())
                expected("`|`");
            if (in_.kind(peek()) == TELVANE_OPEN)
                skip_group();
            else
                bump();
        }
        bump();
    }
    if (op('-', '>')) {
        bump(2);
        type(true);
        if (!group(TELVANE_BRACE))
            expected("`{`");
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
                    type(false, true);
                } else if (op(':', ':')) {
                    bump(2);
                    operand = true;
                } else if (op('.', '.')) { // `..` or `..end`
                    operand = !(operator_token() && !operand_follows());
                } else if (c == '-' || c == '!' || c == '*' || c == '&') {
                    bump();
                    if (c == '&' && ident("mut")) // `&mut x`
                        bump();
                    operand = true;
                } else if (c == '#' && in_.is_open(t + 1, TELVANE_BRACKET)) {
                    bump(); // an attribute on the operand
                    skip_group();
                    operand = true;
                } else if (c == '|') {
                    closure_head();
                    operand = true;
                } else if (c == '\'' && in_.is_ident(t + 1) &&
                           in_.is_punct(t + 2, ':')) { // a label
                    bump(3);
                    operand = true;
                } else {
                    expected("expression");
                }
            } else {
                Text w = in_.text(t);
                if (w == "if" || w == "match" || w == "loop" || w == "while" ||
                    w == "unsafe" || w == "const" || w == "for") {
                    block_form();
                } else if (w == "break" || w == "return" || w == "yield" ||
                           w == "continue" || w == "become") {
                    bump(); // then a label, an operand or neither
                    if (w == "break" || w == "continue")
                        if (lifetime())
                            bump(2);
                    // `continue` takes no operand: `continue << 1`.
                    operand = w != "continue" && operand_follows();
                } else if ((w == "async" || w == "move" || w == "static") &&
                           closure_or_block_follows(t + 1)) {
                    // `async { }`, `move |x| x`, `async move || 1`
                    bump();
                    operand = true;
                } else if (is_segment(w) || w == "true" || w == "false") {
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
                if (punct('<')) {
                    type(false); // turbofish
                } else {
                    if (!segment())
                        expected("path segment");
                    bump();
                }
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
