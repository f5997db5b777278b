// The declaration parser on the forms a derive is handed, and on input that
// is not a declaration.
#include "base/failure.h"
#include "parse/parser.h"
#include "support.h"
#include "tokens/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvane {
namespace {

std::string text_of(const CheckedTokens &in, TokenIndex i) {
    return i == kNoToken ? "<none>" : std::string(sv(in.text(i)));
}

struct DeclCase {
    const char *source;
    BodyKind kind;
    FieldShape shape; // of the struct or union; ignored for enums
    const char *name;
    std::vector<std::string> members; // field names (named) or variant names
    size_t count;                     // fields or variants
};

const DeclCase kDecls[] = {
    {"struct S { a: u8, pub b: String }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b"},
     2},
    {"/// Doc.\n#[derive(Debug)]\n#[repr(C)]\npub(crate) struct S {\n"
     "    /// Field doc.\n    #[doc = \"x\"] pub(super) a: Vec<Vec<u8>>,\n"
     "    b: HashMap<String, Vec<u8>>,\n}",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b"},
     2},
    {"pub struct S<'a, 'b: 'a, T: Clone + 'a, U = Vec<T>, const N: usize = 3,"
     " const M: i32 = -1, const K: usize = { 2 }>\n"
     "where T: Into<U>, for<'c> &'c T: Send, 'b: 'a, [T; N]: Sized, U:\n"
     "{ a: &'a mut T, b: [T; N], c: <T as Iterator>::Item }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b", "c"},
     3},
    {"struct S { f: fn(A) -> B, g: Box<dyn Fn(A) -> B + Send + 'static>,"
     " h: dyn Fn(A) -> B + Send, p: *const u8, q: *mut [u8], r: &'a dyn T,"
     " s: Vec::<u8>, t: <Vec<u8> as IntoIterator>::IntoIter, u: [u8; 4 * 2],"
     " v: impl Sized, w: !, x: (), y: Option<fn(&u8) -> Box<dyn Iterator<Item"
     " = u8>>>, z: m!(u8), aa: &&u8, bb: crate::a::B, cc: self::B, dd: Self,"
     " ee: ::std::vec::Vec<u8>, ff: A<B<C>>, gg: A<B<C<D>>>, hh: unsafe extern"
     " \"C\" fn(u8) -> u8, ii: for<'x> fn(&'x u8), jj: T<{ N < 3 }, 4, -2>,"
     " kk: _, ll: Box<dyn for<'x> Fn(&'x u8) + ?Sized>, mm: HashMap<K, V,>,"
     " nn: T<A: Tr, B = u8> }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"f",  "g",  "h",  "p",  "q",  "r",  "s",  "t",  "u",  "v",
      "w",  "x",  "y",  "z",  "aa", "bb", "cc", "dd", "ee", "ff",
      "gg", "hh", "ii", "jj", "kk", "ll", "mm", "nn"},
     28},
    {"struct S(pub u8, pub(crate) (A, B), fn(A) -> B, pub (u8, u16));",
     BodyKind::Struct,
     FieldShape::Unnamed,
     "S",
     {},
     4},
    {"struct S;", BodyKind::Struct, FieldShape::Unit, "S", {}, 0},
    {"struct S<T> where T: Copy;",
     BodyKind::Struct,
     FieldShape::Unit,
     "S",
     {},
     0},
    {"struct S<T>(T) where T: Copy;",
     BodyKind::Struct,
     FieldShape::Unnamed,
     "S",
     {},
     1},
    {"struct S {}", BodyKind::Struct, FieldShape::Named, "S", {}, 0},
    {"struct S { a: u8, }", BodyKind::Struct, FieldShape::Named, "S", {"a"}, 1},
    {"struct S { a: u8 = 3, b: u8 }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b"},
     2},
    // Ranges without an end, the comma right after `..` or apart from it:
    // once the comma was taken into the operator and `b` was lost.
    {"struct S { a: R = 1.., b: R = .., c: R = x.. , d: u8 = 1+-2, e: R = ..3,"
     " f: u8 }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b", "c", "d", "e", "f"},
     6},
    // `true` and `false` as const arguments: once taken for misplaced
    // keywords.
    {"struct S<const B: bool = true, const C: bool = false>"
     " { a: Flag<true>, b: T<N, false, { true }> }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b"},
     2},
    // Struct literals after a path: once the `{` ended the expression.
    {"struct S { p: P = P { x: 1, y: 2 }, q: u8 = m::Q::<u8> { x: 3 }.x }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"p", "q"},
     2},
    {"enum E { A = S { x: 1 }.x, B = ::m::T::<u8> { x: 2 }.x as isize, C }",
     BodyKind::Enum,
     FieldShape::Unit,
     "E",
     {"A", "B", "C"},
     3},
    {"pub(in crate::x) struct r#type { r#fn: u8, r#name: u8 }",
     BodyKind::Struct,
     FieldShape::Named,
     "r#type",
     {"r#fn", "r#name"},
     2},
    {"struct union { union: u8 }",
     BodyKind::Struct,
     FieldShape::Named,
     "union",
     {"union"},
     1},
    {"union U { a: u8, b: f32 }",
     BodyKind::Union,
     FieldShape::Named,
     "U",
     {"a", "b"},
     2},
    {"enum E { A, B(u8, u16), C { x: u8 }, D = 3, }",
     BodyKind::Enum,
     FieldShape::Unit,
     "E",
     {"A", "B", "C", "D"},
     4},
    {"enum E {}", BodyKind::Enum, FieldShape::Unit, "E", {}, 0},
    {"enum E<T: Clone> where T: Copy { A(T) }",
     BodyKind::Enum,
     FieldShape::Unit,
     "E",
     {"A"},
     1},
    {"enum E { A = 1 << 2, B = (1 < 2) as isize, C = foo::<u8, u16>(),"
     " D = <T as Tr<u8, u16>>::X, E = -1, F = if X { 1 } else if Y { 2 } else"
     " { 3 }, G = 'c' as isize, H = u8::MAX as isize, I = 1 as u8 as isize + 2,"
     " J = a.b.0 + f(1, 2)[0] - m!(x, y) * { 4 } / 2 > 1, K = x as Vec<u8, A>,"
     " L = !0 & 1 | 2 ^ 3 }",
     BodyKind::Enum,
     FieldShape::Unit,
     "E",
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
     12},
    {"#[derive(X)] enum r#enum { r#type, r#async = 2 }",
     BodyKind::Enum,
     FieldShape::Unit,
     "r#enum",
     {"r#type", "r#async"},
     2},
    // A 2015-edition crate's names that are keywords in later editions;
    // `dyn` starts a trait object only where a bound follows.
    {"pub struct Variables { sta: [Param; 26], dyn: [Param; 26] }",
     BodyKind::Struct,
     FieldShape::Named,
     "Variables",
     {"sta", "dyn"},
     2},
    {"struct try<async, const await: usize> { a: dyn, b: Vec<dyn>,"
     " c: async::try<await>, d: Box<dyn Tr + 'static>, e: &dyn ::a::Tr,"
     " f: dyn::X, g: T<{ await }> }",
     BodyKind::Struct,
     FieldShape::Named,
     "try",
     {"a", "b", "c", "d", "e", "f", "g"},
     7},
    {"struct dyn(dyn, pub dyn);",
     BodyKind::Struct,
     FieldShape::Unnamed,
     "dyn",
     {},
     2},
    {"enum dyn { async, await = try::X, try = dyn::Y as isize }",
     BodyKind::Enum,
     FieldShape::Unit,
     "dyn",
     {"async", "await", "try"},
     3},
    // Invisible groups, as macro_rules! fragments arrive ($vis, $ty, $expr).
    {"\u27e6pub\u27e7 struct S { \u27e6pub(crate)\u27e7 a: \u27e6Vec<u8>\u27e7,"
     " b: Vec<\u27e6u8\u27e7> }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a", "b"},
     2},
    {"\u27e6\u27e7 struct S { \u27e6\u27e7 a: u8 }",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a"},
     1},
    {"\u27e6struct S { a: u8 }\u27e7",
     BodyKind::Struct,
     FieldShape::Named,
     "S",
     {"a"},
     1},
    {"enum E { A = \u27e61 + 2\u27e7, B }",
     BodyKind::Enum,
     FieldShape::Unit,
     "E",
     {"A", "B"},
     2},
};

TEST(Parser, AcceptsDeclarationForms) {
    for (const DeclCase &c : kDecls) {
        SCOPED_TRACE(c.source);
        viewer::LexedTokens b = viewer::lex(c.source);
        Failure failure;
        CheckedTokens in;
        ASSERT_TRUE(in.read(b.view(), failure)) << failure.message();
        TypeDecl d;
        if (!parse_type_decl(in, failure, d)) {
            ADD_FAILURE() << failure.message();
            continue;
        }
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(text_of(in, d.name), c.name);
        std::vector<std::string> members;
        if (c.kind == BodyKind::Enum) {
            EXPECT_EQ(d.variants.size(), c.count);
            for (const VariantDecl &v : d.variants)
                members.push_back(text_of(in, v.name));
        } else {
            EXPECT_EQ(d.shape, c.shape);
            EXPECT_EQ(d.fields.size(), c.count);
            for (const FieldDecl &field : d.fields)
                if (field.name != kNoToken)
                    members.push_back(text_of(in, field.name));
        }
        EXPECT_EQ(members, c.members);
    }
}

TEST(Parser, RecordsVariantShapesAndAttributes) {
    viewer::LexedTokens b = viewer::lex(
        "/// Doc.\n#[a] enum E { #[x] #[y] A, B(u8, u16), C { x: u8 } = 4 }");
    Failure failure;
    CheckedTokens in;
    ASSERT_TRUE(in.read(b.view(), failure)) << failure.message();
    TypeDecl d;
    ASSERT_TRUE(parse_type_decl(in, failure, d)) << failure.message();
    EXPECT_EQ(d.outer_attributes.size(), 2u);
    ASSERT_EQ(d.variants.size(), 3u);
    EXPECT_EQ(d.variants[0].attributes.size(), 2u);
    EXPECT_EQ(d.variants[0].shape, FieldShape::Unit);
    EXPECT_EQ(d.variants[1].shape, FieldShape::Unnamed);
    EXPECT_EQ(d.variants[1].fields.size(), 2u);
    EXPECT_EQ(d.variants[2].shape, FieldShape::Named);
    EXPECT_EQ(text_of(in, d.fields_of(d.variants[2])[0].name), "x");
    EXPECT_FALSE(d.variants[2].discriminant.empty());
}

struct BadCase {
    const char *source;
    const char *expected;
    const char *found;
};

const BadCase kBad[] = {
    {"fn f() {}", "`#`, `pub`, `struct`, `enum` or `union`", "keyword `fn`"},
    {"trait T {}", "`#`, `pub`, `struct`, `enum` or `union`",
     "keyword `trait`"},
    {"impl S {}", "`#`, `pub`, `struct`, `enum` or `union`", "keyword `impl`"},
    {"mod m {}", "`#`, `pub`, `struct`, `enum` or `union`", "keyword `mod`"},
    {"use a::b;", "`#`, `pub`, `struct`, `enum` or `union`", "keyword `use`"},
    {"m!(x);", "`#`, `pub`, `struct`, `enum` or `union`", "identifier `m`"},
    {"", "`#`, `pub`, `struct`, `enum` or `union`", "end of input"},
    {"union { a: u8 }", "`#`, `pub`, `struct`, `enum` or `union`",
     "identifier `union`"},
    {"struct S {};", "end of input", "`;`"},
    {"struct S; struct T;", "end of input", "keyword `struct`"},
    {"struct {}", "type name", "`{`"},
    {"struct type {}", "type name", "keyword `type`"},
    {"struct S", "`<`, `where`, `{`, `(` or `;`", "end of input"},
    {"enum E", "`<`, `where` or `{`", "end of input"},
    {"enum E;", "`<`, `where` or `{`", "`;`"},
    {"struct S<T {}", "`,` or `>`", "`{`"},
    {"struct S<T", "`,` or `>`", "end of input"},
    {"struct S<T> where T {}", "`:`", "`{`"},
    {"struct S<T> where T: Copy [T];", "`{` or `;`", "`[`"},
    {"struct S { a: }", "type", "`}`"},
    {"struct S { a }", "`:`", "`}`"},
    {"struct S { a: u8 b: u8 }", "`,` or `}`", "identifier `b`"},
    {"struct S { a: Vec<u8 }", "`,` or `>`", "`}`"},
    {"struct S { type: u8 }", "field name", "keyword `type`"},
    {"struct S(u8) {}", "`;` or `where`", "`{`"},
    {"struct S(u8 u16);", "`,` or `)`", "identifier `u16`"},
    {"enum E { A B }", "`,` or `}`", "identifier `B`"},
    {"enum E { A = }", "expression", "`}`"},
    {"enum E { A = 1 2 }", "`,` or `}`", "literal `2`"},
    {"#![x] struct S;", "`[`", "`!`"},
    {"#[] struct S;", "`::` or attribute path", "`]`"},
    {"#[a b] struct S;", "`::`, `(`, `[`, `{`, `=` or `]`", "identifier `b`"},
    {"#[a = ] struct S;", "attribute value", "`]`"},
    {"struct S { a: *u8 }", "`const` or `mut`", "identifier `u8`"},
    // Empty members, parameters and predicates.
    {"struct S { a: u8,, }", "field name", "`,`"},
    {"enum E { , }", "variant name", "`,`"},
    {"struct S<T,, U> {}", "generic parameter", "`,`"},
    {"struct S where : Copy {}", "type", "`:`"},
    // Parameters and predicates cut short or run together.
    {"struct S<const N> {}", "`:`", "`>`"},
    {"struct S<T = > {}", "type", "`>`"},
    {"struct S where T: Copy T: Clone {}", "`{` or `;`", "identifier `T`"},
    {"struct S<T>: Copy {}", "`where`, `{`, `(` or `;`", "`:`"},
    // Types cut short or closed twice.
    {"struct S { a: Vec<u8>> }", "`,` or `}`", "`>`"},
    {"struct S { a: fn }", "`(`", "`}`"},
    {"struct S { a: T:: }", "path segment", "`}`"},
    // An inclusive range needs its end.
    {"struct S { a: R = 1..=, b: u8 }", "expression", "`,`"},
    // Attributes with nothing to belong to.
    {"struct S { #[a] }", "field name", "`}`"},
    {"#[a] #[b]", "`#`, `pub`, `struct`, `enum` or `union`", "end of input"},
    {"union U;", "`<`, `where` or `{`", "`;`"},
    // Next to forms the generator found accepted (grammar_forms_test.cpp),
    // what the compiler refuses too.
    // A bound list cannot start with `+` or hold an empty bound.
    {"struct S where U: +, { a: u8 }", "type", "`+`"},
    {"struct S { a: dyn A + + B }", "type", "`+`"},
    // Only named fields can be unsafe, and only once.
    {"struct S(unsafe u8);", "type", "keyword `unsafe`"},
    {"struct S { unsafe unsafe a: u8 }", "field name", "keyword `unsafe`"},
    // A closure with a return type needs a block body; its parameters an
    // end.
    {"enum E { A = |x| -> u8 x }", "`{`", "identifier `x`"},
    {"enum E { A = |x }", "`|`", "`}`"},
    // An operand that is left out.
    {"enum E { A = return + }", "expression", "`}`"},
    {"enum E { A = 1 + }", "expression", "`}`"},
    // A head wants its body; `else` a block or an `if`.
    {"enum E { A = match x }", "`{`", "`}`"},
    {"enum E { A = while x }", "`{`", "`}`"},
    {"enum E { A = if x, { 1 } }", "`{`", "`,`"},
    {"enum E { A = if x { 1 } else 2 }", "`if` or `{`", "literal `2`"},
    // A struct literal may not stand bare in a head: its braces are the
    // body's.
    {"enum E { A = if S { a: 1 } == x { 1 } else { 2 } }", "`,` or `}`",
     "keyword `else`"},
    // The operand of `return` takes a struct literal there, so no body is
    // left; `break` leaves a block to the body.
    {"enum E { A = if return x {} }", "`{`", "`}`"},
    {"enum E { A = if break { 1 } {} }", "`,` or `}`", "`{`"},
    // A block after its keyword.
    {"enum E { A = loop 1 }", "`{`", "literal `1`"},
    {"enum E { A = unsafe 1 }", "`{`", "literal `1`"},
    // `let` stands only in the heads of `if` and `while`, with a pattern
    // and `=`; `for` needs a pattern and `in`.
    {"enum E { A = let x = 1 }", "expression", "keyword `let`"},
    {"enum E { A = match let x = 1 { _ => 0 } }", "expression",
     "keyword `let`"},
    {"enum E { A = if let = x {} }", "pattern", "`=`"},
    {"enum E { A = if let S { a } { 1 } }", "`=`", "`}`"},
    {"enum E { A = for in x {} }", "pattern", "keyword `in`"},
    {"enum E { A = for x y {} }", "`in`", "`}`"},
    // A raw borrow names `const` or `mut`; a macro fragment is no struct
    // literal's path.
    {"enum E { A = &raw x }", "`,` or `}`", "identifier `x`"},
    {"enum E { A = \u27e6S\u27e7 { a: 1 }.a }", "`,` or `}`", "`{`"},
    // A binder needs the type it binds; a return type is no const
    // argument; an attribute goes before a predicate's binder.
    {"struct S { a: unsafe<'a> }", "type", "`}`"},
    {"struct S { a: for<'a> }", "type", "`}`"},
    {"struct S { a: Vec<F() -> { 1 }> }", "type", "`{`"},
    {"struct S<T> where for<'a> #[cfg(x)] &'a T: Copy { a: T }", "type", "`#`"},
    {"struct S(u8 = );", "expression", "`)`"},
    // `!` negates a trait's path where a bound begins: not a lifetime, a
    // `?` bound, a bound after a modifier, a type.
    {"struct S<T: !'a>;", "`,` or `>`", "`'`"},
    {"struct S<T: !?Sized>;", "`,` or `>`", "`?`"},
    {"struct S<T: const !Tr>;", "`,` or `>`", "identifier `Tr`"},
    {"struct S { a: Box<!Unpin> }", "`,` or `>`", "identifier `Unpin`"},
    {"struct S<T> where !T: Tr;", "`:`", "identifier `T`"},
    // `builtin #` names a construct the parser knows, its arguments in
    // `(..)`.
    {"enum E { A = builtin # foo(x) }", "`offset_of` or `type_ascribe`",
     "identifier `foo`"},
    {"enum E { A = builtin # offset_of }", "`(`", "`}`"},
    // `pin` makes a reference pinned only before `const` or `mut`.
    {"struct S(&pin u8);", "`,` or `)`", "identifier `u8`"},
    {"enum E { A = &pin x }", "`,` or `}`", "identifier `x`"},
    // `safe` stands only before `fn` or `extern`.
    {"struct S(safe unsafe fn());", "`,` or `)`", "keyword `unsafe`"},
    {"struct S(safe Tr);", "`,` or `)`", "identifier `Tr`"},
    // An equality predicate needs its type, and is no lifetime's.
    {"struct S<T> where T ==;", "type", "`;`"},
    {"struct S<T> where 'a == 'b;", "`:`", "`=`"},
    {"struct S<T> where T => u8;", "`:`", "`=`"},
    {"struct S<T> where T == u8: Copy;", "`{` or `;`", "`:`"},
    // Each list of the declaration's frame names what was probed at the
    // token found: after a tuple struct's where clause only its `;`, after
    // generics `where` or the body, after `where` a predicate's attribute
    // or the end.
    {"struct S<T>(T) where T: Copy x", "`;`", "identifier `x`"},
    {"enum E<T>;", "`where` or `{`", "`;`"},
    {"struct S where", "`#`, `{` or `;`", "end of input"},
};

TEST(Parser, RejectsWhatIsNotADeclaration) {
    for (const BadCase &c : kBad) {
        SCOPED_TRACE(c.source);
        test::Expansion e = test::label_value(c.source);
        EXPECT_EQ(e.status, TELVANE_FAILED);
        EXPECT_EQ(e.message, std::string(test::kParseFailure) + "\"" +
                                 c.expected + "\", found: \"" + c.found +
                                 "\" }");
    }
}

TEST(Parser, ClipsLongTextsInMessages) {
    std::string name(100000, 'x');
    test::Expansion e = test::label_value("struct S { a: u8 " + name + " }");
    ASSERT_EQ(e.status, TELVANE_FAILED);
    EXPECT_LT(e.message.size(), 300u);
    EXPECT_NE(e.message.find("identifier `xxxxxxxx"), std::string::npos);
}

TEST(Parser, KeywordsAreNotIdentifiers) {
    for (const char *w : {"type", "fn", "self", "Self", "async", "try", "yield",
                          "_", "abstract"})
        EXPECT_TRUE(is_keyword(text(w))) << w;
    for (const char *w :
         {"union", "r#type", "macro_rules", "gen", "Type", "typeof_"})
        EXPECT_FALSE(is_keyword(text(w))) << w;
}

TEST(Parser, EveryKeywordOfTheTableIsFound) {
    // The lookup tells most names apart before it searches the table.
#define TELVANE_TEST_ROW(word, classes) #word,
    const char *words[] = {
        TELVANE_KEYWORDS(TELVANE_TEST_ROW, TELVANE_TEST_ROW)};
#undef TELVANE_TEST_ROW
    for (const char *w : words)
        EXPECT_TRUE(is_keyword(text(w))) << w;
}

TEST(Parser, KeywordClassesDecideWhatNamesAndPathsTake) {
    struct Case {
        const char *word;
        bool name;    // a type, field or variant name
        bool segment; // a path segment
    } cases[] = {
        {"dyn", true, true},     {"async", true, true}, {"try", true, true},
        {"self", false, true},   {"Self", false, true}, {"crate", false, true},
        {"super", false, true},  {"_", false, true},    {"type", false, false},
        {"yield", false, false}, {"union", true, true}, {"r#type", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(is_name(text(c.word)), c.name) << c.word;
        EXPECT_EQ(is_segment(text(c.word)), c.segment) << c.word;
    }
}

} // namespace
} // namespace telvane
