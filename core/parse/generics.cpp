// The parser's generic parameter lists and where clauses, with the
// lifetimes, binders and const arguments they hold. Types inside them are
// stepped over by the type walker (parser_type.cpp).
#include "parse/parser_impl.h"

namespace telvane::parsing {

void Parser::lifetime_token() {
    if (!lifetime())
        expected("lifetime");
    bump(2);
}

Range Parser::generics() {
    Range r;
    r.begin = peek();
    bump(); // `<`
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
            type(false);
            if (punct('=')) {
                bump();
                const_argument();
            }
        } else {
            expect_name("generic parameter");
            if (single_colon()) {
                bump();
                if (!punct(',') && !punct('>') && !punct('='))
                    type(true);
            }
            if (punct('=')) {
                bump();
                type(true); // `T = dyn A + B`
            }
        }
        if (punct('>'))
            break;
        expect_punct(',', "`,` or `>`");
    }
    bump(); // `>`
    r.end = pos_;
    return r;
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
    bump(); // `for`
    if (!punct('<'))
        expected("`<`");
    generics();
}

bool Parser::at_where_end() {
    return at_end() || group(TELVANE_BRACE) || punct(';');
}

Range Parser::where_clause() {
    Range r;
    r.begin = peek();
    bump(); // `where`
    while (!at_where_end()) {
        if (ident("for"))
            lifetime_binder();
        uint32_t start = pos_;
        if (lifetime())
            bump(2);
        // Not `'a:`: a type, `dyn A + B` and `'a + Tr` too.
        if (pos_ == start || !single_colon()) {
            pos_ = start;
            type(true);
        }
        if (!single_colon())
            expected("`:`");
        bump();
        if (!at_where_end() && !punct(','))
            type(true);
        if (!punct(','))
            break;
        bump();
    }
    r.end = pos_;
    return r;
}

} // namespace telvane::parsing
