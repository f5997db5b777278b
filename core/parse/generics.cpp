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
        if (failed())
            return since(begin);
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
            TokenIndex name = kNoToken;
            if (!expect_name("const parameter name", name) ||
                !expect_punct(':', "`:`") || !type(TypeContext::Single))
                return since(begin);
            if (punct('=')) {
                bump();
                if (!const_argument())
                    return since(begin);
            }
        } else {
            TokenIndex name = kNoToken;
            if (!expect_name("generic parameter", name))
                return since(begin);
            if (single_colon()) {
                bump();
                if (!punct(',') && !punct('>') && !punct('=') &&
                    !type(TypeContext::BoundList))
                    return since(begin);
            }
            if (punct('=')) {
                bump();
                if (!type(TypeContext::Bounds)) // `T = dyn A + B`
                    return since(begin);
            }
        }
        if (punct('>'))
            break;
        if (!expect_punct(',', "`,` or `>`"))
            return since(begin);
    }
    consume('>');
    return since(begin);
}

bool Parser::const_argument() {
    if (group(TELVANE_BRACE)) {
        skip_group();
    } else if (literal() || ident("true") || ident("false")) {
        bump();
    } else if (punct('-')) {
        bump();
        if (!literal())
            return expected("literal");
        bump();
    } else {
        TokenIndex name = kNoToken;
        return expect_name("const argument", name);
    }
    return true;
}

// `for<'a, 'b>`; the compiler's parser takes any generic parameters
// there (`for<T: Tr>`, refused only later).
bool Parser::lifetime_binder() {
    consume("for");
    if (!punct('<'))
        return expected("`<`");
    generics();
    return !failed();
}

// One predicate after its binder: `'a: 'b`, `T: Tr`, `'a + Tr: X`, or an
// equality, `T::Item == u8` or `T = u8`, which a lone lifetime does not
// take (`'a == 'b` is refused).
bool Parser::predicate() {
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
        if (!type(TypeContext::Bounds))
            return false;
        bool lone_lifetime = in_.is_punct(first, '\'') && peek() == first + 2;
        if (!lone_lifetime && equals())
            return type(TypeContext::Bounds);
    }
    if (!single_colon())
        return expected("`:`");
    bump();
    if (!at_where_end() && !punct(','))
        return type(TypeContext::BoundList);
    return true;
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
        if (failed())
            break;
        if (at_where_end())
            break;
        // An empty predicate: the comma of one that `#[cfg]` removed
        // before the derive was handed the declaration.
        if (punct(',')) {
            bump();
            continue;
        }
        if (ident("for") && !lifetime_binder())
            break;
        if (!predicate())
            break;
        if (!punct(','))
            break;
        bump();
    }
    return since(begin);
}

} // namespace telvane::parsing
