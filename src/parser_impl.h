// The parser's own classes, shared by its units, which compile side by
// side: parser_cursor.cpp (the cursor and the failure message), parser.cpp
// (the declaration's frame: attributes, visibility, kind, name, body),
// parser_fields.cpp (fields and variants), parser_generics.cpp (generics and
// where clauses), parser_type.cpp and parser_expr.cpp (the type and expression
// walkers). Only the parser includes it.
#ifndef TELVANE_PARSER_IMPL_H
#define TELVANE_PARSER_IMPL_H

#include "base.h"
#include "decl.h"
#include "input.h"
#include "parser.h"

#include <cstdint>

namespace telvane::parsing {

// Keywords that may start or continue a path in a type.
inline bool is_path_keyword(Text w) {
    return w == "self" || w == "Self" || w == "super" || w == "crate" ||
           w == "_";
}

// Keywords from the 2018 edition on only: a 2015-edition crate may name
// things with them (`struct S { dyn: u8 }`), and the compiler hands such
// a name to a derive as a plain identifier. A later edition's item cannot
// reach a derive with them as names, so taking them as names accepts
// nothing the compiler has not already accepted.
inline bool is_2015_identifier(Text w) {
    return w == "async" || w == "await" || w == "dyn" || w == "try";
}

// A word that can name a type, field, variant, parameter or path segment.
inline bool is_name(Text w) { return !is_keyword(w) || is_2015_identifier(w); }

// A position in one token range: the whole input, or one group's inside.
// Invisible groups are transparent to peek(); the type and expression
// walkers step over them as a unit instead.
class Cursor {
public:
    Cursor(const Input &in, uint32_t pos, uint32_t end)
        : in_(in), pos_(pos), end_(end) {}

    // Out of line: inlined at its hundred call sites it doubled the
    // parser's code and compile time, for no measurable speed.
    TELVANE_NOINLINE uint32_t peek();
    bool at_end() { return peek() >= end_; }

    bool punct(char c) {
        uint32_t t = peek();
        return t < end_ && in_.is_punct(t, c);
    }
    // A two-character operator: the first Joint, the second adjacent.
    bool op(char a, char b) {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, a) && in_.is_joint(t) &&
               in_.is_punct(t + 1, b);
    }
    // `:` that is not the start of `::`.
    bool single_colon() { return punct(':') && !op(':', ':'); }
    bool ident() {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t);
    }
    bool ident(Text w) {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t, w);
    }
    bool group(uint8_t delimiter) {
        uint32_t t = peek();
        return t < end_ && in_.is_open(t, delimiter);
    }
    bool any_group() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_OPEN &&
               in_.at(t).delimiter != TELVANE_NONE;
    }
    bool literal() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_LITERAL;
    }
    // An identifier that can be a path segment: a name, or one of the
    // keywords that may stand in a path.
    bool segment() {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t) &&
               (is_name(in_.text(t)) || is_path_keyword(in_.text(t)));
    }
    bool lifetime() {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, '\'') && in_.is_ident(t + 1);
    }

    void bump(uint32_t n = 1) {
        peek();
        pos_ += n;
    }
    // Steps over the group at the cursor; returns its OPEN index.
    uint32_t skip_group() {
        uint32_t open = peek();
        pos_ = in_.partner(open) + 1;
        return open;
    }

    // Fails with the parse-failure message: what was expected, and what
    // the cursor is at.
    [[noreturn]] void expected(Text what);

    void expect_punct(char c, Text what) {
        if (!punct(c))
            expected(what);
        bump();
    }

    // A non-keyword identifier; returns its index.
    uint32_t expect_ident(Text what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || is_keyword(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    // An identifier that is_name() takes; returns its index.
    uint32_t expect_name(Text what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || !is_name(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    void expect_end(Text what) {
        if (!at_end())
            expected(what);
    }

protected:
    // Appends how the token at the cursor reads in a message.
    void found(TextBuffer &out);

    const Input &in_;
    uint32_t pos_;
    uint32_t end_;
};

// The declaration parser proper; each group of members below is defined in
// the unit its comment names.
class Parser : public Cursor {
public:
    Parser(const Input &in, TypeDecl &d, uint32_t pos, uint32_t end)
        : Cursor(in, pos, end), d_(d) {}

    void declaration();

private:
    // Attributes and visibility (parser.cpp).
    Range attributes();
    AttrDecl attribute(uint32_t bracket);
    Range visibility();

    // Fields and variants (parser_fields.cpp).
    void named_fields(uint32_t open, Array<FieldDecl> &out);
    void tuple_fields(uint32_t open, Array<FieldDecl> &out);
    void variants(uint32_t open);

    // Generics and where clauses (parser_generics.cpp).
    void lifetime_token();
    Range generics();
    void const_argument();
    void lifetime_binder();
    bool at_where_end();
    Range where_clause();

    // The type walker (parser_type.cpp).
    bool const_modifier_at(uint32_t i) const;
    bool starts_dyn_bound(uint32_t i) const;
    bool bounds_end();
    Range type(bool plus, bool in_expression = false);

    // The expression walker (parser_expr.cpp).
    bool operator_token();
    bool at_expression_end() { return at_end() || punct(',') || punct(';'); }
    bool closure_or_block_follows(uint32_t i) const;
    bool operand_follows();
    void closure_head();
    void block_form();
    Range expression();

    TypeDecl &d_;
};

} // namespace telvane::parsing

#endif
