// The parser's field lists and enum variants: named fields, tuple fields
// and the variants with their own fields and discriminants.
#include "parse/parser_impl.h"

namespace telvane::parsing {

// The fields in the group at `open`: `{ name: Type, .. }` when `shape` is
// Named, `(Type, ..)` when it is Unnamed.
bool Parser::fields(TokenIndex open, FieldShape shape, Array<FieldDecl> &out) {
    bool named = shape == FieldShape::Named;
    // A named field takes at least 3 tokens and a comma, so this is
    // enough; a pool shared by variants grows as usual past its first list.
    if (named && out.empty() && !out.reserve((in_.partner(open) - open) / 4))
        return out_of_memory();
    Parser p(in_, failure(), d_, open + 1, in_.partner(open));
    while (!p.at_end()) {
        FieldDecl f;
        f.attributes = p.attributes();
        if (failed())
            return false;
        f.visibility = p.visibility();
        if (named) {
            if (p.ident("unsafe")) // an unsafe field
                p.bump();
            if (!p.expect_name("field name", f.name) ||
                !p.expect_punct(':', "`:`"))
                return false;
        }
        if (!p.type(TypeContext::Bounds, f.type) || !p.default_value())
            return false;
        if (!out.push_back(f))
            return out_of_memory();
        if (p.at_end())
            break;
        if (!p.expect_punct(',',
                            named ? Text("`,` or `}`") : Text("`,` or `)`")))
            return false;
    }
    return true;
}

// A field's default value, `= expr`, named or unnamed; the expanders do
// not read it.
bool Parser::default_value() {
    if (!punct('='))
        return true;
    bump();
    TokenRange value;
    return expression(value);
}

bool Parser::variants(TokenIndex open) {
    // A variant takes at least one token and a comma.
    if (!d_.variants.reserve((in_.partner(open) - open) / 2))
        return out_of_memory();
    Parser p(in_, failure(), d_, open + 1, in_.partner(open));
    while (!p.at_end()) {
        VariantDecl v;
        v.attributes = p.attributes();
        if (failed())
            return false;
        p.visibility(); // accepted here, rejected later by the compiler
        if (!p.expect_name("variant name", v.name))
            return false;
        v.fields.begin = static_cast<uint32_t>(d_.variant_fields.size());
        if (p.group(TELVANE_BRACE)) {
            v.shape = FieldShape::Named;
            if (!p.fields(p.skip_group(), v.shape, d_.variant_fields))
                return false;
        } else if (p.group(TELVANE_PAREN)) {
            v.shape = FieldShape::Unnamed;
            if (!p.fields(p.skip_group(), v.shape, d_.variant_fields))
                return false;
        }
        v.fields.end = static_cast<uint32_t>(d_.variant_fields.size());
        if (p.punct('=')) {
            p.bump();
            if (!p.expression(v.discriminant))
                return false;
        }
        if (!d_.variants.push_back(v))
            return out_of_memory();
        if (p.at_end())
            break;
        if (!p.expect_punct(',', "`,` or `}`"))
            return false;
    }
    return true;
}

} // namespace telvane::parsing
