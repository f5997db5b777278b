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
    // For a declaration the derive itself refuses (a tuple struct): its
    // message, which shows that parsing went through.
    const char *refused = nullptr;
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

    // The heads of `if`, `while`, `match` and `for`: expressions in which a
    // struct literal may not stand bare, so the first `{` after a whole
    // operand is the body. Block-like operands are whole there, and
    // operators, method calls, `?`, `as` and indexing may follow them.
    {"enum E { A = match { 1 } { _ => 0 }, B = match loop { break 1 } { _ => 0"
     " }, C = while { false } {}, D = if x == { 1 } { 1 } else { 2 } }",
     {"A", "B", "C", "D"}},
    {"enum E { A = if match N { _ => 1 } < N { 1 } else { 2 },"
     " B = if a && if b { c } else { d } { 1 } else { 2 },"
     " C = if if if x { a } else { b } { c } else { d } { e } else { f } }",
     {"A", "B", "C"}},
    {"enum E { A = if unsafe { f() } { 1 } else { 2 }, B = if const { true } {"
     " 1 } else { 2 }, C = if async { }.m() { 1 } else { 2 }, D = if 'a: {"
     " true } { 1 } else { 2 }, E = if loop { break 1 }[0]? as u8 == 1 { 1 }"
     " else { 2 } }",
     {"A", "B", "C", "D", "E"}},
    {"struct S { a: u8 = if { true } { 1 } else { 2 }, b: u8 = match x { _ =>"
     " 1 }.m() + if a { 1 } else { 2 } * 3 }",
     {"a", "b"}},
    // Every head: `else if`, `for .. in`, a `let` value, a `let` chain's
    // operand (2024 edition), each holding a brace group at its top.
    {"enum E { A = if c { 1 } else if { true } { 2 } else { 3 },"
     " B = for x in { y } {}, C = if let Some(x) = { y } { 1 } else { 2 },"
     " D = while let x = unsafe { y } {}, E = if c { 1 } else if let x = { y"
     " } { 2 } else { 3 }, F = if let Some(x) = y && { true } { 1 } else { 2"
     " }, G = while { c } && let Some(x) = y {} }",
     {"A", "B", "C", "D", "E", "F", "G"}},
    {"enum E { A = if try { true } { 1 } else { 2 }, B = if while c {} == () {"
     " 1 } else { 2 }, C = match for x in y {} { _ => 0 }, D = if || -> bool {"
     " true } { 1 } else { 2 }, E = match f::<{ N }>() { _ => 0 },"
     " F = match 'a: { 1 } * 2 { _ => 0 } }",
     {"A", "B", "C", "D", "E", "F"}},
    // What ends a head and what does not: `as`, a method's turbofish, a
    // macro's braces, a closure body, a range without an end.
    {"enum E { A = if x as u8 == 1 { 1 } else { 2 }, B = if x.y::<u8>() { 1"
     " } else { 2 }, C = if m!{ x } { 1 } else { 2 }, D = if |x| x { 1 } else {"
     " 2 }, E = for x in 0.. {}, F = if x.match { _ => true } { 1 } else { 2 }"
     " }",
     {"A", "B", "C", "D", "E", "F"}},
    // Patterns in heads, which may hold brace groups up to their `=` or
    // `in`; `let` chains (from the 2024 edition on).
    {"enum E { A = if let S { a } = s { 1 } else { 2 }, B = for S { a } in s {"
     " }, C = while let 1..=2 | 3 = x {}, D = if let ..=5 = x { 1 } else { 0"
     " }, E = if let S::<u8> { a } = <T>::X { 1 } else { 2 },"
     " F = if let Some(x) = y && let T { b } = z && x { 1 } else { 2 } }",
     {"A", "B", "C", "D", "E", "F"}},
    {"enum E { A = if let A | S { a } = s { 1 } else { 2 }, B = while let x @"
     " &S { .. } = s() {}, C = if let m! { x } = y { 1 } else { 2 },"
     " D = while let S { a } = s {} }",
     {"A", "B", "C", "D"}},
    // The operand of `return`, `break` and `yield` in a head is a whole
    // expression of its own, where a struct literal may stand; `break`
    // leaves a `{` to the body, `return` takes it as a block.
    {"enum E { A = if return x {} {}, B = if break S { a: 1 } {},"
     " C = if return { 1 } {}, D = while break {} }",
     {"A", "B", "C", "D"}},
    // Macro fragments are whole operands: in a head a struct literal may
    // stand inside one.
    {"enum E { A = if \u27e6S { a: 1 }\u27e7 == x { 1 } else { 2 },"
     " B = match \u27e6S { a: 1 }\u27e7 { _ => 1 },"
     " C = if let \u27e6S { a }\u27e7 = s { 1 } else { 2 },"
     " D = for x in \u27e6m! {}\u27e7 {}, E = while while c \u27e6{ x }\u27e7"
     " {} }",
     {"A", "B", "C", "D", "E"}},

    // Expression forms: raw borrows, postfix `match`, `try`, `gen` and
    // `async gen` blocks (2024 edition), `do yeet`, closure binders, a
    // struct literal at a qualified path, a turbofish path compared.
    {"enum E { A = &raw const x, B = &raw mut y, C = x.match { _ => 1 },"
     " D = try { 1 }, E = gen { 1 }, F = gen move { 1 } as T,"
     " G = if async gen { } { 1 } else { 2 }, H = do yeet 1,"
     " I = for<'a> |x: &'a u8| 1, J = <S as Tr>::X { a: 1 },"
     " K = foo::<u8>::X < 3, L = x as T <<= 1 }",
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}},
    // After a path in an expression `<`, `<<` and `<<=` are operators, a
    // turbofish before them or not; `<<=` after an operand left out too.
    // A segment's parenthesised arguments are refused only after parsing.
    {"struct S { a: T = <T>::Assoc {}, b: u8 = a::<T>::b < c, c: u8 = a::<T>::b"
     " << c, d: u8 = a::<T>::b <<= c, e: u8 = && .. <<= S, f: u8 = Output::()"
     " }",
     {"a", "b", "c", "d", "e", "f"}},

    // Types: unsafe binders, `use<..>` bounds, attributes on a binder's
    // parameters, generic arguments with empty bounds, binders with type
    // parameters.
    {"struct S { a: unsafe<'a> &'a u8, b: Box<dyn for<#[cfg(x)] 'a> Fn(&'a"
     " u8)>, c: impl Sized + use<'a, T>, d: T<U:>, e: A<Item: , B>,"
     " f: Box<dyn for<u8> Fn()>, g: T<-1>, h: <dyn as Rc>::Item }",
     {"a", "b", "c", "d", "e", "f", "g", "h"}},
    {"struct Bar(unsafe<> ());",
     {},
     "Can not derive Encode for struct with unnamed fields."},

    // Attributes on where-clause predicates, also where no predicate
    // follows.
    {"struct S<T> where #[cfg(x)] T: Copy, #[cfg(y)] for<'a> &'a T: Copy,"
     " #[cfg(z)] { a: T }",
     {"a"}},
    {"struct S<T> where #[cfg(x)] { a: T }", {"a"}},

    // Default values on unnamed fields, as named ones take.
    {"struct T(i32 = 1, pub u8 = { 2 });",
     {},
     "Can not derive Encode for struct with unnamed fields."},
    {"enum E { A(u8 = 1, u16 = if x { 1 } else { 2 }), B }", {"A", "B"}},

    // Negative bounds wherever a bound begins: a parameter's, a
    // predicate's, after `dyn`, `impl` and `+`, an associated type's.
    {"struct S<T: !Tr, U: Tr + !Fn() -> u8> where T: !::a::Tr { a: Box<dyn"
     " !Unpin>, b: impl !Tr, c: Box<Send + !Unpin>, d: A<Item: !Tr>,"
     " e: dyn Tr + !Sync }",
     {"a", "b", "c", "d", "e"}},
    // `builtin #` constructs as operands; `builtin` a name otherwise.
    {"enum E { A = builtin # offset_of(S, a), B = builtin # type_ascribe(x,"
     " u8) + 1, C = if builtin # offset_of(S, a) == 0 { 1 } else { 2 },"
     " D = builtin, E = builtin::X }",
     {"A", "B", "C", "D", "E"}},
    // Pinned references, in types and in expressions; `pin` a name
    // otherwise.
    {"struct S { a: &pin const u8, b: Vec<&pin mut u8>, c: &'a pin mut u8,"
     " d: &&pin mut u8, e: pin, f: u8 = &pin mut x as u8 }",
     {"a", "b", "c", "d", "e", "f"}},
    {"struct S(&pin const u8);",
     {},
     "Can not derive Encode for struct with unnamed fields."},
    // `safe` function pointers; `safe` a name otherwise.
    {"struct S { a: safe fn(), b: safe extern \"C\" fn(u8) -> u8,"
     " c: Box<safe fn()>, d: safe, e: safe::X }",
     {"a", "b", "c", "d", "e"}},
    // Equality predicates, with `==` or `=`.
    {"struct S<T> where T::Item == u8, T = u8, for<'a> &'a T == dyn A + B,"
     " U: Tr { a: T }",
     {"a"}},
    {"struct S<T>(T) where T == u8;",
     {},
     "Can not derive Encode for struct with unnamed fields."},
    // A brace group inside a fragment is an operand in a head too; a
    // fragment's `(..)` after `pub` is a type; `_` takes no generic
    // arguments.
    {"enum E { A = match ..\u27e6{ x }\u27e7 { _ => 1 },"
     " B = while break \u27e6{ x }\u27e7 {}, C(pub \u27e6(super)\u27e7, u8),"
     " D = x as _ << 9, E = x as _ < 3 }",
     {"A", "B", "C", "D", "E"}},
};

// The unstable forms above change nothing the derive writes: each
// declaration expands as it does without the form.
const char *const kSameWithout[][2] = {
    {"struct S<T: !Tr> where T: !Tr { a: Box<dyn !Unpin> }",
     "struct S<T: Tr> where T: Tr { a: Box<dyn Unpin> }"},
    {"enum E { A = builtin # offset_of(S, a), B }", "enum E { A = 1, B }"},
    {"struct S { a: &pin const u8, b: Vec<&pin mut u8> }",
     "struct S { a: &u8, b: Vec<&mut u8> }"},
    {"struct S { a: safe fn(), b: safe extern \"C\" fn() }",
     "struct S { a: fn(), b: extern \"C\" fn() }"},
    {"struct S<T> where T::Item == u8, T = u8 { a: T }",
     "struct S<T> { a: T }"},
};

TEST(GrammarForms, AcceptedAsTheCompilerDoes) {
    for (const FormCase &c : kAccepted) {
        SCOPED_TRACE(c.source);
        std::string source = c.source;
        test::Expansion e = source.compare(0, 4, "enum") == 0
                                ? test::label_value(source)
                                : test::label_set(source);
        if (c.refused != nullptr) {
            EXPECT_EQ(e.status, TELVANE_FAILED);
            EXPECT_EQ(e.message, c.refused);
            continue;
        }
        ASSERT_EQ(e.status, TELVANE_OK) << e.message;
        EXPECT_EQ(members(e), c.members);
    }
}

TEST(GrammarForms, UnstableFormsExpandAsWithout) {
    for (const auto &pair : kSameWithout) {
        SCOPED_TRACE(pair[0]);
        bool is_enum = std::string(pair[0]).compare(0, 4, "enum") == 0;
        test::Expansion with =
            is_enum ? test::label_value(pair[0]) : test::label_set(pair[0]);
        test::Expansion without =
            is_enum ? test::label_value(pair[1]) : test::label_set(pair[1]);
        ASSERT_EQ(with.status, TELVANE_OK) << with.message;
        ASSERT_EQ(without.status, TELVANE_OK) << without.message;
        EXPECT_EQ(with.printed, without.printed);
    }
}

TEST(GrammarForms, WherePredicatesRemovedByCfgLeaveTheirCommas) {
    // With x unset, `where #[cfg(x)] T: Copy, #[cfg(x)] T: Copy, T: Clone`,
    // `where T: Clone, #[cfg(x)] T: Copy,` and `(u8) where #[cfg(x)] T:
    // Copy;` reach a derive so.
    for (const char *source : {"struct S<T> where , , T: Clone { a: T }",
                               "struct S<T> where T: Clone, , { a: T }"}) {
        test::Expansion e = test::label_set(source);
        ASSERT_EQ(e.status, TELVANE_OK) << source << ": " << e.message;
        EXPECT_EQ(members(e), std::vector<std::string>{"a"});
    }
    EXPECT_EQ(test::label_set("struct S<T>(u8) where ;").message,
              "Can not derive Encode for struct with unnamed fields.");
}

TEST(GrammarForms, UnionFieldsMayBeUnsafe) {
    // Parsed: the failure is the union's, not the parser's.
    test::Expansion e = test::label_set("union U { unsafe a: u8, b: u16 }");
    EXPECT_EQ(e.message, "Can not derive Encode for union.");
}

} // namespace
} // namespace telvane
