// Declarations the compiler's parser accepts that this parser once refused,
// as the declaration generator checked against rustc found them
// (fuzz/grammar_check.py), reduced. Nearby forms both still refuse are in
// the parser's table of rejections.
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvane {
namespace {

using test::Tok;

// The members an expansion names: a label set's keys, a label value's
// variants (the identifier inside each `stringify!(..)`).
std::vector<std::string> members(const test::Expansion &e) {
    std::vector<std::string> out;
    const std::vector<Tok> &t = e.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == TELVANE_LITERAL && t[i].text.size() >= 2 &&
            t[i].text[0] == '"')
            out.push_back(t[i].text.substr(1, t[i].text.size() - 2));
        else if (t[i].kind == TELVANE_IDENT && t[i].text == "stringify" &&
                 i + 3 < t.size())
            out.push_back(t[i + 3].text);
    }
    return out;
}

struct FormCase {
    const char *source; // a struct with named fields, or an enum
    std::vector<std::string> members;
};

const FormCase kAccepted[] = {
    // Unsafe fields.
    {"struct S { unsafe a: u8, pub unsafe b: u8, pub(crate) unsafe r#type: u8"
     " }",
     {"a", "b", "type"}},
    // Bound lists ending in `+`, before `,`, `>`, `{`, `=` or `as`; empty
    // bounds before a default.
    {"struct S<T: Clone +, U: 'a +> { a: Box<dyn Tr +>, b: impl Tr + 'a + }",
     {"a", "b"}},
    {"struct S where T: A +, { a: A<Item: B +, C>, b: <dyn A + as Tr>::X }",
     {"a", "b"}},
    {"struct S<T: = u8, K = dyn A + B, V = impl for<'a> Tr<'a> + 'static>"
     " { a: u8 }",
     {"a"}},
    {"struct S where T: A + { a: u8 }", {"a"}},
    // `impl` with no bounds (refused only after parsing).
    {"struct S { a: impl, b: Box<impl>, c: impl }", {"a", "b", "c"}},
    // Where predicates on `+` types, one led by a lifetime.
    {"struct S where dyn A + Send: Sized, '_ + Tr: X, 'a: 'b, { a: u8 }",
     {"a"}},
    // `Fn(..)` and `Fn(..) -> R` segments with more path after them.
    {"struct S { a: Fn(A)::B, b: F(A) -> [u8; 2]::C, c: F() -> fn(u8)::D,"
     " d: F() -> !::E, e: A::(B), f: F() -> m!()::G, g: F() -> *const [u8]::H,"
     " h: F() -> T::I }",
     {"a", "b", "c", "d", "e", "f", "g", "h"}},
    // Bound modifiers, and binders with type parameters.
    {"struct S<T: const Tr + async Fn() + [const] Tr + ~const Tr>"
     " { a: *const const Tr, b: dyn [const] Tr, c: Box<dyn async Fn()> }",
     {"a", "b", "c"}},
    {"struct S where for<T: Tr> T: X, for<'a, U> &'a U: Y { a: u8 }", {"a"}},
    // Fragments after `async`: `async $t`, `async move $b`.
    {"struct S<T: async \u27e6Fn()\u27e7> { a: u8 = async move \u27e6{ 1 }\u27e7"
     " }",
     {"a"}},
    // Paths in expressions: `<` after them compares, `(` calls; `<=` is no
    // generic argument list; `Self` as a later segment.
    {"enum E { A = x as T <= 2, B = <T>::X < 3, C = <T>::f(1), D = u8::Self::X"
     " }",
     {"A", "B", "C", "D"}},
    // Closures, async blocks.
    {"enum E { A = || 1, B = |x: u8, y| x + y, C = move |x| -> u8 { x },"
     " D = async move || 1, E = async { 1 }, F = |x| -> dyn A + B { x } }",
     {"A", "B", "C", "D", "E", "F"}},
    // Jumps with and without operands, labels, `for`, a lone `..`,
    // attributes on operands, `&&mut`.
    {"enum E { A = break, B = return 1, C = continue 'a, D = yield,"
     " E = 'a: loop { break 'a 1 }, F = for x in y {}, G = (..)?,"
     " H = return #[a] x, I = &&mut x, J = continue != 1, K = .., L = yield?,"
     " M = continue << 1 }",
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"}},
};

TEST(GrammarForms, AcceptedAsTheCompilerDoes) {
    for (const FormCase &c : kAccepted) {
        SCOPED_TRACE(c.source);
        std::string source = c.source;
        test::Expansion e = source.compare(0, 4, "enum") == 0
                                ? test::label_value(source)
                                : test::label_set(source);
        ASSERT_EQ(e.status, TELVANE_OK) << e.message;
        EXPECT_EQ(members(e), c.members);
    }
}

TEST(GrammarForms, UnionFieldsMayBeUnsafe) {
    // Parsed: the failure is the union's, not the parser's.
    test::Expansion e = test::label_set("union U { unsafe a: u8, b: u16 }");
    EXPECT_EQ(e.message, "Can not derive Encode for union.");
}

} // namespace
} // namespace telvane
