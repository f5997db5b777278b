// The parser's generic parameter lists and where clauses, with the
// lifetimes, binders and const arguments they hold. Types inside them are
// stepped over by the type walker (types.cpp).
#include "parse/parser_impl.h"

namespace telvane::parsing {

TokenRange Parser::generics() {
    TokenIndex begin = peek();
    consume('<');
    for (;;) {
        attributes();
        if (punct('>'))
            break;
        if (lifetime()) {
            bump(2);
            if (single_colon()) {
                bump();
                while (lifetime()) {
                    bump(2);
                    if (!punct('+'))
                        break;
                    bump();
                }
            }
        } else if (ident("const")) {
            bump();
            expect_name("const parameter name");
            expect_punct(':', "`:`");
            type(TypeContext::Single);
            if (punct('=')) {
                bump();
                const_argument();
            }
        } else {
            expect_name("generic parameter");
            if (single_colon()) {
                bump();
                if (!punct(',') && !punct('>') && !punct('='))
                    type(TypeContext::BoundList);
            }
            if (punct('=')) {
                bump();
                type(TypeContext::Bounds); // `T = dyn A + B`
            }
        }
        if (punct('>'))
            break;
        expect_punct(',', "`,` or `>`");
    }
    consume('>');
    return since(begin);
}

void Parser::const_argument() {
    if (group(TELVANE_BRACE)) {
        skip_group();
    } else if (literal() || ident("true") || ident("false")) {
        bump();
    } else if (punct('-')) {
        bump();
        if (!literal())
            expected("literal");
        bump();
    } else {
        expect_name("const argument");
    }
}

// `for<'a, 'b>`; the compiler's parser takes any generic parameters
// there (`for<T: Tr>`, refused only later).
void Parser::lifetime_binder() {
    consume("for");
    if (!punct('<'))
        expected("`<`");
    generics();
}

// One predicate after its binder: `'a: 'b`, `T: Tr`, `'a + Tr: X`, or an
// equality, `T::Item == u8` or `T = u8`, which a lone lifetime does not
// take (`'a == 'b` is refused).
void Parser::predicate() {
    TokenIndex first = peek();
    bool bounded_lifetime = false;
    if (lifetime()) {
        Mark start = mark();
        bump(2);
        bounded_lifetime = single_colon();
        if (!bounded_lifetime)
            reset(start);
    }
    if (!bounded_lifetime) {
        type(TypeContext::Bounds);
        bool lone_lifetime = in_.is_punct(first, '\'') && peek() == first + 2;
        if (!lone_lifetime && equals()) {
            type(TypeContext::Bounds);
            return;
        }
    }
    if (!single_colon())
        expected("`:`");
    bump();
    if (!at_where_end() && !punct(','))
        type(TypeContext::BoundList);
}

// The `==` or `=` of an equality predicate, stepped over; not `=>`.
bool Parser::equals() {
    if (op('=', '=')) {
        consume_op('=', '=');
        return true;
    }
    if (!punct('=') || op('=', '>'))
        return false;
    consume('=');
    return true;
}

bool Parser::at_where_end() const {
    return at_end() || group(TELVANE_BRACE) || punct(';');
}

TokenRange Parser::where_clause() {
    TokenIndex begin = peek();
    consume("where");
    for (;;) {
        attributes(); // on the predicate, or closing the clause
        if (at_where_end())
            break;
        // An empty predicate: the comma of one that `#[cfg]` removed
        // before the derive was handed the declaration.
        if (punct(',')) {
            bump();
            continue;
        }
        if (ident("for"))
            lifetime_binder();
        predicate();
        if (!punct(','))
            break;
        bump();
    }
    return since(begin);
}

} // namespace telvane::parsing
