// The parser's field lists and enum variants: named fields, tuple fields
// and the variants with their own fields and discriminants.
#include "parse/parser_impl.h"

namespace telvane::parsing {

// The fields in the group at `open`: `{ name: Type, .. }` when `shape` is
// Named, `(Type, ..)` when it is Unnamed.
void Parser::fields(TokenIndex open, FieldShape shape, Array<FieldDecl> &out) {
    bool named = shape == FieldShape::Named;
    // A named field takes at least 3 tokens and a comma, so this is
    // enough; a pool shared by variants grows as usual past its first list.
    if (named && out.empty())
        out.reserve((in_.partner(open) - open) / 4);
    Parser p(in_, d_, open + 1, in_.partner(open));
    while (!p.at_end()) {
        FieldDecl f;
        f.attributes = p.attributes();
        f.visibility = p.visibility();
        if (named) {
            if (p.ident("unsafe")) // an unsafe field
                p.bump();
            f.name = p.expect_name("field name");
            p.expect_punct(':', "`:`");
        }
        f.type = p.type(TypeContext::Bounds);
        p.default_value();
        out.push_back(f);
        if (p.at_end())
            break;
        p.expect_punct(',', named ? Text("`,` or `}`") : Text("`,` or `)`"));
    }
}

// A field's default value, `= expr`, named or unnamed; the expanders do
// not read it.
void Parser::default_value() {
    if (!punct('='))
        return;
    bump();
    expression();
}

void Parser::variants(TokenIndex open) {
    // A variant takes at least one token and a comma.
    d_.variants.reserve((in_.partner(open) - open) / 2);
    Parser p(in_, d_, open + 1, in_.partner(open));
    while (!p.at_end()) {
        VariantDecl v;
        v.attributes = p.attributes();
        p.visibility(); // accepted here, rejected later by the compiler
        v.name = p.expect_name("variant name");
        v.fields.begin = static_cast<uint32_t>(d_.variant_fields.size());
        if (p.group(TELVANE_BRACE)) {
            v.shape = FieldShape::Named;
            p.fields(p.skip_group(), v.shape, d_.variant_fields);
        } else if (p.group(TELVANE_PAREN)) {
            v.shape = FieldShape::Unnamed;
            p.fields(p.skip_group(), v.shape, d_.variant_fields);
        }
        v.fields.end = static_cast<uint32_t>(d_.variant_fields.size());
        if (p.punct('=')) {
            p.bump();
            v.discriminant = p.expression();
        }
        d_.variants.push_back(v);
        if (p.at_end())
            break;
        p.expect_punct(',', "`,` or `}`");
    }
}

} // namespace telvane::parsing
