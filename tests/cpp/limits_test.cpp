// Depth and size: declarations nested 100,000 groups deep, with 100,000
// fields or variants, or with a 1 MB identifier, through the lexer, the
// parser, an expander and the printer. Every case runs on a thread with a
// small stack, so that a walk recursing on depth overflows it, and a walk
// quadratic in size would not finish.
#include "support.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

namespace telvane {
namespace {

constexpr size_t kDeep = 100000;
constexpr size_t kMany = 100000;
const std::string kLongName(1 << 20, 'n');

std::string repeat(const std::string &s, size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

std::string nest(const std::string &open, const std::string &inner,
                 const std::string &close, size_t depth = kDeep) {
    return repeat(open, depth) + inner + repeat(close, depth);
}

// Runs `body` on a thread with a 1 MiB stack: about 10 bytes a level at
// 100,000 levels.
void on_small_stack(const std::function<void()> &body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    auto run = [](void *p) -> void * {
        (*static_cast<const std::function<void()> *>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run,
                             const_cast<std::function<void()> *>(&body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The outcome of running the whole pipeline on `source`: the expansion's
// tokens and printed text, or the failure message, or the lexer's message.
struct Outcome {
    int status = -1; // -1: the lexer refused the text
    std::vector<test::Tok> tokens;
    std::string text; // printed expansion or message
};

Outcome outcome(int derive, const std::string &source) {
    Outcome o;
    test::Expansion e;
    try {
        e = test::expand(derive, source);
    } catch (const viewer::LexError &error) {
        o.text = error.message;
        return o;
    }
    o.status = e.status;
    if (e.status != TELVANE_OK) {
        o.text = e.message;
        return o;
    }
    o.tokens = std::move(e.tokens);
    o.text = std::move(e.printed);
    // The printed text lexes back to as many tokens as were printed.
    EXPECT_EQ(test::lexed(o.text).size(), o.tokens.size());
    return o;
}

std::string parse_failure(const std::string &expected,
                          const std::string &found) {
    return std::string(test::kParseFailure) + "\"" + expected +
           "\", found: \"" + found + "\" }";
}

struct DeepCase {
    const char *what;
    int derive;
    std::string source;
    // A small declaration whose expansion the deep one must equal, or
    // empty when `message` says how it fails.
    std::string same_as;
    std::string message;
};

std::vector<DeepCase> deep_cases() {
    const int set = TELVANE_DERIVE_LABEL_SET;
    const int value = TELVANE_DERIVE_LABEL_VALUE;
    return {
        {"parenthesised type", set,
         "struct S { a: " + nest("(", "u8", ")") + " }", "struct S { a: u8 }",
         ""},
        {"generic arguments", set,
         "struct S { a: " + nest("Vec<", "u8", ">") + ", b: u8 }",
         "struct S { a: u8, b: u8 }", ""},
        {"arrays, tuples and references", set,
         "struct S { a: " + nest("[(&", "u8", ",); 1]") + " }",
         "struct S { a: u8 }", ""},
        {"invisible groups around a type", set,
         "struct S { a: " + nest("\u27e6", "u8", "\u27e7") + " }",
         "struct S { a: u8 }", ""},
        {"invisible groups around the declaration", set,
         nest("\u27e6", "struct S { a: u8 }", "\u27e7"), "struct S { a: u8 }",
         ""},
        {"bounds in the generics and the where clause", set,
         "struct S<T: " + nest("A<", "B", ">") +
             "> where T: " + nest("C<", "D", ">") + " { a: T }",
         "struct S { a: T }", ""},
        {"a const argument block", set,
         "struct S { a: A<{ " + nest("(", "1", ")") + " }> }",
         "struct S { a: u8 }", ""},
        {"a discriminant", value,
         "enum E { A = " + nest("(", "1", ")") + ", B }", "enum E { A, B }",
         ""},
        {"heads of `if` holding `if`", value,
         "enum E { A = " + nest("if ", "x", " { 1 } else { 2 }") + ", B }",
         "enum E { A, B }", ""},
        {"heads of `match` holding `match` in operators", value,
         "enum E { A = " + nest("match -", "x", " { _ => 1 } + 1") + ", B }",
         "enum E { A, B }", ""},
        {"binders in bounds", set,
         "struct S { a: Box<dyn " + nest("for<T: ", "X", "> X") + "> }",
         "struct S { a: u8 }", ""},
        {"a variant's fields", value,
         "enum E { A(" + nest("(", "u8", ")") +
             "), B { x: " + nest("Vec<", "u8", ">") + " } }",
         "enum E { A, B }", ""},
        {"an attribute of the type", set,
         "#[telvane(" + nest("(", "x", ")") + ")] struct S { a: u8 }",
         "struct S { a: u8 }", ""},
        {"a helper attribute of a field", set,
         "struct S { #[telvane(" + nest("(", "x", ")") + ")] a: u8 }", "",
         parse_failure("`#[telvane(flatten)]`", "`(` in `#[telvane(..)]`")},
        {"generic arguments never closed", set,
         "struct S { a: " + repeat("Vec<", kDeep) + "u8 }", "",
         parse_failure("`,` or `>`", "`}`")},
        {"groups never closed", set, "struct S { a: " + repeat("(", kDeep), "",
         "unclosed delimiter `(`"},
    };
}

TEST(Limits, DeepNesting) {
    for (const DeepCase &c : deep_cases()) {
        SCOPED_TRACE(c.what);
        Outcome got;
        on_small_stack([&] { got = outcome(c.derive, c.source); });
        if (c.same_as.empty()) {
            EXPECT_NE(got.status, TELVANE_OK);
            EXPECT_EQ(got.text, c.message);
            continue;
        }
        Outcome want = outcome(c.derive, c.same_as);
        ASSERT_EQ(want.status, TELVANE_OK) << want.text;
        EXPECT_EQ(got.status, TELVANE_OK) << got.text.substr(0, 300);
        EXPECT_TRUE(got.text == want.text) << got.text.substr(0, 300);
    }
}

// An expansion as `head`, then `part` repeated, then `tail`; in the i-th
// repetition the identifier `from` and the string "`from`" are renamed.
struct Pattern {
    std::vector<test::Tok> head, part, tail;
    std::string from;
};

// From the expansions with no member and with one: `one` is `none` with
// the member's part inserted.
Pattern pattern(int derive, const std::string &none, const std::string &one,
                const std::string &from) {
    Outcome n = outcome(derive, none), o = outcome(derive, one);
    EXPECT_EQ(n.status, TELVANE_OK);
    EXPECT_EQ(o.status, TELVANE_OK);
    size_t head = 0;
    while (head < n.tokens.size() && n.tokens[head].same_token(o.tokens[head]))
        ++head;
    size_t tail = n.tokens.size() - head;
    Pattern p;
    p.head.assign(n.tokens.begin(), n.tokens.begin() + head);
    p.tail.assign(n.tokens.begin() + head, n.tokens.end());
    p.part.assign(o.tokens.begin() + head, o.tokens.end() - tail);
    p.from = from;
    return p;
}

// Whether `got` is the pattern repeated with names `names(i)`; says where
// it differs when not.
::testing::AssertionResult
repeats(const std::vector<test::Tok> &got, const Pattern &p, size_t n,
        const std::function<std::string(size_t)> &names) {
    size_t want = p.head.size() + n * p.part.size() + p.tail.size();
    if (got.size() != want)
        return ::testing::AssertionFailure()
               << got.size() << " tokens, " << want << " expected";
    size_t k = 0;
    auto next = [&](const test::Tok &expected, const std::string &name) {
        test::Tok e = expected;
        if (e.kind == TELVANE_IDENT && e.text == p.from)
            e.text = name;
        else if (e.kind == TELVANE_LITERAL && e.text == '"' + p.from + '"')
            e.text = '"' + name + '"';
        return got[k++].same_token(e);
    };
    for (const test::Tok &t : p.head)
        if (!next(t, p.from))
            return ::testing::AssertionFailure()
                   << "differs at token " << k - 1;
    for (size_t i = 0; i < n; ++i) {
        std::string name = names(i);
        for (const test::Tok &t : p.part)
            if (!next(t, name))
                return ::testing::AssertionFailure()
                       << "differs at token " << k - 1 << ", member " << i;
    }
    for (const test::Tok &t : p.tail)
        if (!next(t, p.from))
            return ::testing::AssertionFailure()
                   << "differs at token " << k - 1;
    return ::testing::AssertionSuccess();
}

struct SizeCase {
    const char *what;
    int derive;
    std::string source;
    // For an expansion: the declarations with no member and with one
    // (named `from`); the expansion is that one's part repeated `count`
    // times, the i-th named `names(i)`.
    std::string none, one, from;
    size_t count;
    std::function<std::string(size_t)> names;
    std::string message; // for a failure
};

std::vector<SizeCase> size_cases() {
    const int set = TELVANE_DERIVE_LABEL_SET;
    const int value = TELVANE_DERIVE_LABEL_VALUE;
    std::string fields = "struct S {", variants = "enum S {", attrs;
    for (size_t i = 0; i < kMany; ++i) {
        fields += " f" + std::to_string(i) + ": u8,";
        variants += " V" + std::to_string(i) + ",";
        attrs += "#[doc = \"x\"] ";
    }
    auto numbered = [](std::string stem) {
        return [stem](size_t i) { return stem + std::to_string(i); };
    };
    auto long_name = [](size_t) { return kLongName; };
    return {
        {"100,000 fields", set, fields + " }", "struct S {}",
         "struct S { f0: u8 }", "f0", kMany, numbered("f"), ""},
        {"100,000 variants", value, variants + " }", "enum S {}",
         "enum S { V0 }", "V0", kMany, numbered("V"), ""},
        {"100,000 attributes on a field", set,
         "struct S { " + attrs + "f0: u8 }", "struct S {}",
         "struct S { f0: u8 }", "f0", 1, numbered("f"), ""},
        {"a 1 MB type name", set, "struct " + kLongName + " {}", "",
         "struct L {}", "L", 1, long_name, ""},
        {"a 1 MB field name", set, "struct S { " + kLongName + ": u8 }",
         "struct S {}", "struct S { L: u8 }", "L", 1, long_name, ""},
        {"a 1 MB variant name", value, "enum E { " + kLongName + " }",
         "enum E {}", "enum E { L }", "L", 1, long_name, ""},
        {"a 1 MB helper attribute argument", set,
         "struct S { #[telvane(" + kLongName + ")] a: u8 }", "", "", "", 0,
         nullptr,
         "Provided attribute '" + kLongName +
             "', but only 'flatten' is supported"},
        {"a 1 MB identifier where none may be", value,
         "enum E { A } " + kLongName, "", "", "", 0, nullptr,
         parse_failure("end of input",
                       "identifier `" + kLongName.substr(0, 60) + "`")},
    };
}

TEST(Limits, ManyMembersAndLongNames) {
    for (const SizeCase &c : size_cases()) {
        SCOPED_TRACE(c.what);
        Outcome got;
        on_small_stack([&] { got = outcome(c.derive, c.source); });
        if (c.one.empty()) {
            EXPECT_EQ(got.status, TELVANE_FAILED);
            EXPECT_TRUE(got.text == c.message) << got.text.substr(0, 300);
            continue;
        }
        ASSERT_EQ(got.status, TELVANE_OK) << got.text.substr(0, 300);
        // With no "none" declaration the whole expansion is the part.
        Pattern p =
            c.none.empty()
                ? Pattern{{}, outcome(c.derive, c.one).tokens, {}, c.from}
                : pattern(c.derive, c.none, c.one, c.from);
        EXPECT_TRUE(repeats(got.tokens, p, c.count, c.names));
    }
}

} // namespace
} // namespace telvane
