// The parser's own class, shared by its units, which compile side by side:
// cursor.cpp (the cursor and the failure message), parser.cpp (the
// declaration's frame: attributes, visibility, kind, name, body),
// fields.cpp (fields and variants), generics.cpp (generics and where
// clauses), types.cpp and exprs.cpp (the type and expression walkers).
// Only the parser includes it.
#ifndef TELVANE_PARSER_IMPL_H
#define TELVANE_PARSER_IMPL_H

#include "parse/cursor.h"
#include "parse/decl.h"
#include "parse/parser.h"

#include <cstdint>

namespace telvane::parsing {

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

    // Fields and variants (fields.cpp).
    void named_fields(uint32_t open, Array<FieldDecl> &out);
    void tuple_fields(uint32_t open, Array<FieldDecl> &out);
    void variants(uint32_t open);

    // Generics and where clauses (generics.cpp).
    void lifetime_token();
    Range generics();
    void const_argument();
    void lifetime_binder();
    bool at_where_end();
    Range where_clause();

    // The type walker (types.cpp).
    bool const_modifier_at(uint32_t i) const;
    bool starts_dyn_bound(uint32_t i) const;
    bool bounds_end();
    Range type(bool plus, bool in_expression = false);

    // The expression walker (exprs.cpp).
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
