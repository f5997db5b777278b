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

#include <stdint.h>

namespace telvane::parsing {

// Where a type stands, which decides what may follow it as its own.
enum class TypeContext : uint8_t {
    // A type, or bounds joined by `+`: a field's type (`dyn A + Send`), the
    // type a where predicate bounds (`dyn A + B: C`).
    Bounds,
    // Bounds after a `:`, a parameter's or a predicate's: as Bounds, and
    // the first may be negative (`T: !Tr`).
    BoundList,
    // One type: a `+` after it is not its own (`x as u8 + 1`).
    Single,
    // A qualified path or generic arguments in an expression or pattern:
    // there `<` after a segment compares and `(` calls (`<T>::X < 3`,
    // `<T>::f(1)`).
    Expression,
    // The parameters of a binder alone, `for<'a>` before a closure.
    Binder,
};

// Steps `at` over one type (types.cpp) and returns its tokens. Stops at
// the first token that cannot continue it. A failure goes to `at`'s.
TokenRange walk_type(Cursor &at, TypeContext context);

// Steps `at` over one expression (exprs.cpp) and returns its tokens. Stops
// at `,`, `;` or the first token that cannot continue it. A failure goes
// to `at`'s.
TokenRange walk_expression(Cursor &at);

// The declaration parser proper; each group of members below is defined in
// the unit its comment names. Each member returns at once when the
// expansion has failed; those returning a range or record return one that
// is not to be used then.
class Parser : public Lookahead {
public:
    Parser(const CheckedTokens &in, Failure &failure, TypeDecl &d,
           TokenIndex pos, TokenIndex end)
        : Lookahead(in, failure, pos, end), d_(d) {}

    bool declaration();

private:
    // Attributes and visibility (parser.cpp).
    AttrRange attributes();
    AttrDecl attribute(TokenIndex bracket);
    TokenRange visibility();

    // Fields and variants (fields.cpp).
    bool fields(TokenIndex open, FieldShape shape, Array<FieldDecl> &out);
    bool variants(TokenIndex open);
    bool default_value();

    // Generics and where clauses (generics.cpp).
    TokenRange generics();
    bool const_argument();
    bool lifetime_binder();
    bool at_where_end() const;
    bool predicate();
    bool equals();
    TokenRange where_clause();

    // Each steps over its part into `r`; false when it failed (parser.cpp).
    bool type(TypeContext context, TokenRange &r);
    bool type(TypeContext context);
    bool expression(TokenRange &r);

    TypeDecl &d_;
};

} // namespace telvane::parsing

#endif
