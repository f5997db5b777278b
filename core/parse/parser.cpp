// A parser for the item declarations a derive is handed. The compiler has
// already parsed the item, so this is not a validator of Rust: it locates
// every part of the declaration, consumes every token, and rejects input
// that cannot be a declaration with a message naming what it expected.
//
// This unit parses the declaration's frame: its attributes, visibility,
// kind, name and body. The parser's other units compile side by side:
// cursor.cpp (the cursor and the failure message), fields.cpp (fields and
// variants), generics.cpp (generics and where clauses), types.cpp and
// exprs.cpp (the type and expression walkers).
#include "parse/parser.h"

#include "parse/parser_impl.h"

namespace telvane::parsing {

bool Parser::type(TypeContext context, TokenRange &r) {
    r = walk_type(*this, context);
    return !failed();
}

bool Parser::type(TypeContext context) {
    walk_type(*this, context);
    return !failed();
}

bool Parser::expression(TokenRange &r) {
    r = walk_expression(*this);
    return !failed();
}

// Each failure names what was probed at the token it found (Lookahead).
bool Parser::declaration() {
    d_.outer_attributes = attributes();
    if (failed())
        return false;
    d_.visibility = visibility();
    if (check("struct")) {
        d_.kind = BodyKind::Struct;
    } else if (check("enum")) {
        d_.kind = BodyKind::Enum;
    } else if (check("union") && in_.is_ident(peek() + 1)) {
        d_.kind = BodyKind::Union;
    } else {
        return expected();
    }
    bump();
    if (!expect_name("type name", d_.name))
        return false;
    if (check('<')) {
        d_.generics = generics();
        if (failed())
            return false;
    }
    if (check("where")) {
        d_.where_clause = where_clause();
        if (failed())
            return false;
    }

    switch (d_.kind) {
    case BodyKind::Struct:
        if (check(TELVANE_BRACE)) {
            d_.shape = FieldShape::Named;
            if (!fields(skip_group(), d_.shape, d_.fields))
                return false;
        } else if (d_.where_clause.empty() && check(TELVANE_PAREN)) {
            d_.shape = FieldShape::Unnamed;
            if (!fields(skip_group(), d_.shape, d_.fields))
                return false;
            if (!check(';')) {
                if (!check("where"))
                    return expected();
                d_.where_clause = where_clause();
                if (failed())
                    return false;
            }
            if (!expect(';'))
                return false;
        } else if (check(';')) {
            d_.shape = FieldShape::Unit;
            bump();
        } else {
            return expected();
        }
        break;
    case BodyKind::Enum:
        if (!check(TELVANE_BRACE))
            return expected();
        if (!variants(skip_group()))
            return false;
        break;
    case BodyKind::Union:
        if (!check(TELVANE_BRACE))
            return expected();
        d_.shape = FieldShape::Named;
        if (!fields(skip_group(), d_.shape, d_.fields))
            return false;
        break;
    }
    return expect_end("end of input");
}

// Outer attributes, appended to the pool; returns their range there.
AttrRange Parser::attributes() {
    AttrRange r;
    r.begin = static_cast<uint32_t>(d_.attributes.size());
    while (check('#')) {
        bump();
        if (!check(TELVANE_BRACKET)) {
            expected();
            break;
        }
        TokenIndex open = skip_group();
        AttrDecl a = attribute(open);
        if (failed())
            break;
        if (!d_.attributes.push_back(a)) {
            out_of_memory();
            break;
        }
    }
    r.end = static_cast<uint32_t>(d_.attributes.size());
    return r;
}

AttrDecl Parser::attribute(TokenIndex bracket) {
    AttrDecl a;
    a.bracket = bracket;
    Lookahead c(in_, failure(), bracket + 1, in_.partner(bracket));
    TokenIndex path = c.peek();
    if (c.check_colons()) {
        a.leading_colons = true;
        c.bump(2);
    }
    for (;;) {
        c.check_what("attribute path");
        if (!c.ident()) {
            c.expected();
            return a;
        }
        c.bump();
        ++a.segments;
        if (!c.check_colons())
            break;
        c.bump(2);
    }
    a.path = c.since(path);
    if (c.check_any_group()) {
        a.args = AttrArgs::Delimited;
        a.group = c.skip_group();
        c.expect_end("`]`");
    } else if (c.check('=')) {
        a.args = AttrArgs::NameValue;
        c.bump();
        a.value.begin = c.peek();
        c.check_what("attribute value");
        if (c.at_end()) {
            c.expected();
            return a;
        }
        a.value.end = in_.partner(bracket);
    } else {
        // The bracket's end, named as its delimiter.
        c.expect_end("`]`");
        a.args = AttrArgs::None;
    }
    return a;
}

TokenRange Parser::visibility() {
    TokenIndex begin = peek();
    if (check("pub")) {
        bump();
        // Not an alternative of its own: a `(` here may be a tuple
        // field's type, as it always is inside a macro fragment.
        if (group(TELVANE_PAREN) && fragment() == kNoToken) {
            TokenIndex open = peek();
            TokenIndex first = open + 1;
            TokenIndex close = in_.partner(open);
            bool restricted =
                (first + 1 == close &&
                 (in_.is_ident(first, "crate") || in_.is_ident(first, "self") ||
                  in_.is_ident(first, "super"))) ||
                (first < close && in_.is_ident(first, "in"));
            // Otherwise the group is a tuple field's type: `pub (A, B)`.
            if (restricted)
                skip_group();
        }
    }
    return since(begin);
}

} // namespace telvane::parsing

namespace telvane {

bool parse_type_decl(const CheckedTokens &in, Failure &failure, TypeDecl &d) {
    parsing::Parser p(in, failure, d, TokenIndex{0}, in.end());
    return p.declaration();
}

} // namespace telvane
