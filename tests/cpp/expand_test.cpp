// Both expanders beyond what the viewer prints (tests/expand holds that):
// the exact output tokens of a few declarations (the viewer drops invisible
// groups, these comparisons see them), the helper attribute's arguments
// token for token, determinism, the room each writer reserves against what
// it writes, the keyword table, and the ABI's refusal of a broken buffer.
#include "expand/label_set.h"
#include "expand/label_value.h"
#include "expand/plan.h"
#include "parse/parser.h"
#include "support.h"
#include "tokens/keywords.h"

#include <gtest/gtest.h>

#include <set>

#include <cstring>
#include <string>
#include <vector>

namespace telvane {
namespace {

using test::Tok;

// Compares an expansion with the tokens of `expected_source`; the expected
// text is spaced so that the lexer's spacing is the intended one (for
// example `? ;` for an Alone `?`).
void expect_tokens(const test::Expansion &e, const std::string &expected) {
    // A fatal assertion returns from this helper only, not from the test that called it. A caller
    // that loops over cases therefore goes on to its next row, and one that checks refs()
    // afterwards still does so.
    ASSERT_EQ(e.status, TELVANE_OK) << e.message;
    std::vector<Tok> want = test::lexed(expected);
    // Equal counts come first because the loop indexes both vectors by the same i. With a shorter
    // output, e.tokens[i] would run past the end.
    ASSERT_EQ(e.tokens.size(), want.size()) << e.printed;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(e.tokens[i].same_token(want[i]))
            << "token " << i << ": got " << e.tokens[i] << ", want " << want[i]
            << "\n"
            << e.printed;
}

// The input token indices that the output refers back to, in order.
std::vector<uint32_t> refs(const test::Expansion &e) {
    // UINT32_MAX in ref marks a token that points at no input token, such as a fixed word. Repeats
    // are kept, so an identifier written twice gives its index twice.
    std::vector<uint32_t> r;
    for (const Tok &t : e.tokens)
        if (t.ref != UINT32_MAX)
            r.push_back(t.ref);
    return r;
}

// Leaves two braces open, the impl's and the function's. Each expectation built on it must end in
// " Ok(()) } }" after closing its match. The type name E is part of the text, so the sources
// tested against it must declare an enum E.
const char kValueHeader[] =
    "impl telvane_client::encoding::EncodeLabelValue for E {"
    " fn encode(&self, encoder: &mut telvane_client::encoding::LabelValueEncoder)"
    " -> std::result::Result<(), std::fmt::Error> {"
    " use std::fmt::Write;";

TEST(LabelValue, OneArmPerVariantWithIdentifiersKept) {
    // enum(0) E(1) {(2) A(3) ,(4) B(5) ,(6) r#type(7) }(8)
    test::Expansion e = test::label_value("enum E { A, B, r#type }");
    expect_tokens(e,
                  std::string(kValueHeader) +
                      " match self {"
                      " E::A => encoder.write_str(stringify!(A)) ? ,"
                      " E::B => encoder.write_str(stringify!(B)) ? ,"
                      " E::r#type => encoder.write_str(stringify!(r#type)) ? ,"
                      " } Ok(()) } }");
    // The first 1 is E in the impl header. Each arm then gives three references: the enum name,
    // the variant in the pattern and the variant inside stringify!. For A that is 1, 3, 3 and for
    // r#type it is 1, 7, 7.
    EXPECT_EQ(refs(e), (std::vector<uint32_t>{1, 1, 3, 3, 1, 5, 5, 1, 7, 7}));
}

// The doc comment, repr, visibility, generics, where clause, variant attribute, payloads and
// discriminant must all be stepped over. The expected impl is for plain E, with no generic
// parameters, and its arms carry no pattern for the payloads of A and B.
TEST(LabelValue, ReadsOnlyNamesOfVariants) {
    test::Expansion e = test::label_value(
        "/// Doc.\n#[repr(u8)] pub enum E<T: Clone> where T: Copy {"
        " #[a] A(T) = 1, B { x: u8 } }");
    expect_tokens(e, std::string(kValueHeader) +
                         " match self {"
                         " E::A => encoder.write_str(stringify!(A)) ? ,"
                         " E::B => encoder.write_str(stringify!(B)) ? ,"
                         " } Ok(()) } }");
}

// With no variants, the header and the match braces are still written, with nothing between them.
TEST(LabelValue, EmptyEnumHasEmptyMatch) {
    expect_tokens(test::label_value("enum E {}"),
                  std::string(kValueHeader) + " match self { } Ok(()) } }");
}

// The six statements of a plain field, as source text.
std::string plain(const std::string &key, const std::string &field) {
    // Key and field are separate because they can differ: for r#type the key is the literal "type"
    // while the access stays self.r#type. The key is pasted between quotes unescaped, so it must
    // not contain a quote or a backslash.
    return " let mut label_encoder = encoder.encode_label();"
           " let mut label_key_encoder = label_encoder.encode_label_key() ? ;"
           " EncodeLabelKey::encode(&\"" +
           key +
           "\", &mut label_key_encoder) ? ;"
           " let mut label_value_encoder = label_key_encoder.encode_label_value() ? ;"
           " EncodeLabelValue::encode(&self." +
           field +
           ", &mut label_value_encoder) ? ;"
           " label_value_encoder.finish() ? ;";
}

// Unlike kValueHeader, this closes its own braces. The body goes after the three use lines and
// before Ok(()), and may be empty for a struct without fields.
std::string label_set_impl(const std::string &name, const std::string &body) {
    return "impl telvane_client::encoding::EncodeLabelSet for " + name +
           " {"
           " fn encode(&self, mut encoder: telvane_client::encoding::LabelSetEncoder)"
           " -> std::result::Result<(), std::fmt::Error> {"
           " use telvane_client::encoding::EncodeLabel;"
           " use telvane_client::encoding::EncodeLabelKey;"
           " use telvane_client::encoding::EncodeLabelValue;" +
           body + " Ok(()) } }";
}

TEST(LabelSet, StatementsPerFieldInOrder) {
    // struct(0) Labels(1) {(2) method(3) :(4) u8(5) ,(6) r#type(7) :(8)
    // u8(9) ,(10) r#name(11) :(12) u8(13) ,(14) #(15) [(16) telvane(17)
    // ((18) flatten(19) )(20) ](21) inner(22) ...
    test::Expansion e =
        test::label_set("struct Labels { method: u8, r#type: u8, r#name: u8,"
                        " #[telvane(flatten)] inner: Inner, last: u8 }");
    expect_tokens(
        e,
        label_set_impl("Labels",
                       plain("method", "method") + plain("type", "r#type") +
                           plain("r#name", "r#name") +
                           " EncodeLabelSet::encode(&self.inner, encoder) ? ;" +
                           plain("last", "last")));
    // Index 1 is Labels and the rest are the field names. After inner(22) come :(23) Inner(24)
    // ,(25), which puts last at 26. A field appears once, in its self access, because its key is a
    // string literal and not a reference.
    EXPECT_EQ(refs(e), (std::vector<uint32_t>{1, 3, 7, 11, 22, 26}));
}

// The lifetime, the bound, the default type and the where clause all disappear from the impl,
// which names S alone. The reference type of the field makes no difference to its six statements.
TEST(LabelSet, EmptyStructAndDroppedGenerics) {
    expect_tokens(test::label_set("struct S {}"), label_set_impl("S", ""));
    expect_tokens(
        test::label_set(
            "pub struct S<'a, T: Clone = u8> where T: Copy { a: &'a T }"),
        label_set_impl("S", plain("a", "a")));
}

// The outcome selects the check. "flatten" and "plain" stand for a successful expansion of that
// form, and other text is a failure message. A message that begins with a double quote is a parse
// error's tail and gets kParse put before it.
struct AttrCase {
    const char *attrs;   // on the field `f`
    const char *outcome; // "flatten", "plain", or the failure message
};

// Stops just before the opening quote of the expected value. The rows supply the rest, from that
// quote to the closing brace.
const char kParse[] =
    "called `Result::unwrap()` on an `Err` value: ParseError { expected: ";

const AttrCase kAttrs[] = {
    {"#[telvane(flatten)]", "flatten"},
    {"#[telvane[flatten]]", "flatten"},
    {"#[telvane{flatten}]", "flatten"},
    {"#[r#telvane(flatten)]", "flatten"},
    {"#[doc = \"x\"] #[telvane(flatten)]", "flatten"},
    {"#[telvane(flatten)] #[telvane(other)]", "flatten"},
    {"#[telvane(other)] #[telvane(flatten)]",
     "Provided attribute 'other', but only 'flatten' is supported"},
    {"#[telvane(skip)]",
     "Provided attribute 'skip', but only 'flatten' is supported"},
    {"#[telvane(r#flatten)]",
     "Provided attribute 'r#flatten', but only 'flatten' is supported"},
    // Each names the attribute as written, what stands where the one
    // identifier should, and the form the derive takes.
    {"#[telvane]", "\"`#[telvane]` without arguments\" }"},
    {"#[telvane = \"flatten\"]", "\"`#[telvane = ..]`\" }"},
    {"#[telvane()]", "\"`#[telvane()]` without arguments\" }"},
    {"#[r#telvane{}]", "\"`#[r#telvane{}]` without arguments\" }"},
    {"#[telvane(rename = \"x\")]",
     "\"`=` after `rename` in `#[telvane(..)]`\" }"},
    {"#[telvane(flatten = true)]",
     "\"`=` after `flatten` in `#[telvane(..)]`\" }"},
    {"#[telvane[flatten, other]]",
     "\"`,` after `flatten` in `#[telvane[..]]`\" }"},
    {"#[telvane(type)]", "\"keyword `type` in `#[telvane(..)]`\" }"},
    // A name in a 2015-edition declaration, but not an argument here.
    {"#[telvane(dyn)]", "\"keyword `dyn` in `#[telvane(..)]`\" }"},
    {"#[telvane(\"flatten\")]",
     "\"literal `\\\"flatten\\\"` in `#[telvane(..)]`\" }"},
    {"#[a::telvane(skip)]", "plain"},
    {"#[::telvane(skip)]", "plain"},
    {"#[doc = \"flatten\"] #[allow(unused)] #[cfg_attr(x, telvane(skip))]",
     "plain"},
};

TEST(LabelSet, HelperAttributeArguments) {
    for (const AttrCase &c : kAttrs) {
        SCOPED_TRACE(c.attrs);
        test::Expansion e =
            test::label_set(std::string("struct S { ") + c.attrs + " f: T }");
        std::string outcome = c.outcome;
        if (outcome == "flatten") {
            expect_tokens(
                e, label_set_impl(
                       "S", " EncodeLabelSet::encode(&self.f, encoder) ? ;"));
        } else if (outcome == "plain") {
            expect_tokens(e, label_set_impl("S", plain("f", "f")));
        } else {
            EXPECT_EQ(e.status, TELVANE_FAILED);
            if (outcome[0] == '"')
                outcome = kParse +
                          std::string("\"`#[telvane(flatten)]`\", "
                                      "found: ") +
                          outcome;
            EXPECT_EQ(e.message, outcome);
        }
    }
}

TEST(Expanders, SameInputSameOutput) {
    const char *src =
        "struct S { a: u8, r#type: u8, #[telvane(flatten)] b: B }";
    for (int derive : {TELVANE_DERIVE_LABEL_SET, TELVANE_DERIVE_LABEL_VALUE}) {
        viewer::LexedTokens b = viewer::lex(
            derive == TELVANE_DERIVE_LABEL_SET ? src : "enum E { A, r#type }");
        telvane_token_buffer in = b.view();
        telvane_result r1, r2;
        ASSERT_EQ(telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r1),
                  TELVANE_OK);
        ASSERT_EQ(telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r2),
                  TELVANE_OK);
        ASSERT_EQ(r1.output.token_count, r2.output.token_count);
        ASSERT_EQ(r1.output.text_len, r2.output.text_len);
        EXPECT_EQ(0, memcmp(r1.output.tokens, r2.output.tokens,
                            r1.output.token_count * sizeof(telvane_token)));
        EXPECT_EQ(0,
                  memcmp(r1.output.text, r2.output.text, r1.output.text_len));
        telvane_result_free(&r1);
        telvane_result_free(&r2);
    }
}

// Each writer reserves its output once: the room it takes must be what it
// writes, token for token and byte for byte, so that nothing grows on the
// way and nothing is left over. A fresh array's capacity is what was
// reserved, and grows past it only by doubling.
struct SizeCase {
    int derive;
    const char *source;
};

const SizeCase kSizes[] = {
    {TELVANE_DERIVE_LABEL_SET, "struct S {}"},
    {TELVANE_DERIVE_LABEL_SET, "struct S { a: u8 }"},
    {TELVANE_DERIVE_LABEL_SET, "struct S { #[telvane(flatten)] b: B }"},
    // Keys `type`, `r#name` and a long one.
    {TELVANE_DERIVE_LABEL_SET,
     "struct S { r#type: u8, #[telvane(flatten)] b: B, r#name: u8,"
     " a_rather_long_field_name_for_its_key: u8 }"},
    {TELVANE_DERIVE_LABEL_VALUE, "enum E {}"},
    {TELVANE_DERIVE_LABEL_VALUE, "enum E { A, Bee(u8), C = 1 }"},
};

TEST(Expanders, ReservedIsWhatIsWritten) {
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(c.source);
        viewer::LexedTokens input = viewer::lex(c.source);
        Failure failure;
        CheckedTokens in;
        ASSERT_TRUE(in.read(input.view(), failure)) << failure.message();
        TypeDecl decl;
        ASSERT_TRUE(parse_type_decl(in, failure, decl)) << failure.message();
        TokenBuilder out(failure);
        if (c.derive == TELVANE_DERIVE_LABEL_SET) {
            LabelSetPlan plan;
            ASSERT_TRUE(plan_label_set(in, decl, failure, plan));
            write_label_set(plan, out);
        } else {
            LabelValuePlan plan;
            ASSERT_TRUE(plan_label_value(decl, failure, plan));
            write_label_value(plan, out);
        }
        ASSERT_FALSE(failure.failed()) << failure.message();
        EXPECT_GT(out.tokens().size(), 0u);
        EXPECT_EQ(out.tokens().capacity(), out.tokens().size());
        EXPECT_EQ(out.text().capacity(), out.text().size());
    }
}

TEST(KeywordTable, RawKeywordsLoseTheirPrefix) {
    for (const KeywordIdentifier &k : KEYWORD_IDENTIFIERS) {
        EXPECT_EQ(sv(k.raw), "r#" + std::string(sv(k.keyword)));
        EXPECT_EQ(label_key_name(k.raw), k.keyword);
    }
    // Words outside the table, raw or not, are kept as written.
    for (const char *kept : {"r#name", "r#self", "r#union", "r#super", "name",
                             "type", "r#", "r#typeof_"})
        EXPECT_EQ(sv(label_key_name(text(kept))), kept);
    // The count and the two end rows pin the table's size and order: 48 rows, so the last index is
    // 47. A row added, removed or moved to either end has to be reflected here.
    EXPECT_EQ(kKeywordIdentifierCount, 48u);
    EXPECT_EQ(KEYWORD_IDENTIFIERS[0].keyword, "as");
    EXPECT_EQ(KEYWORD_IDENTIFIERS[47].keyword, "try");
}

// The label-key rows and the parser's keywords are one table: every row is
// a keyword, and the keywords without a row are exactly those that no raw
// name can carry.
TEST(KeywordTable, RowsAreTheKeywordsARawNameCanCarry) {
    std::set<std::string> rows;
    // insert() reports false in second for a word already in the set, so a duplicated row fails
    // here with its name.
    for (const KeywordIdentifier &k : KEYWORD_IDENTIFIERS) {
        EXPECT_TRUE(is_keyword(k.keyword)) << sv(k.keyword);
        EXPECT_TRUE(rows.insert(std::string(sv(k.keyword))).second)
            << "twice: " << sv(k.keyword);
    }
    std::set<std::string> without_row;
// Run once per keyword by TELVANE_KEYWORDS, turning the word into a string and collecting it when
// the table has no row for it. The classes argument is ignored.
#define TELVANE_TEST_ROW(word, classes)                                        \
    if (rows.count(#word) == 0)                                                \
        without_row.insert(#word);
    // The list takes two row macros. Passing the same one for both collects the keywords without
    // regard to which of the two they are listed under.
    TELVANE_KEYWORDS(TELVANE_TEST_ROW, TELVANE_TEST_ROW)
#undef TELVANE_TEST_ROW
    EXPECT_EQ(without_row,
              (std::set<std::string>{"_", "Self", "self", "super"}));
}

TEST(Abi, MalformedBuffersAreRejectedWithAMessage) {
    telvane_token open{};
    open.kind = TELVANE_OPEN;
    telvane_token bad_text{};
    bad_text.kind = TELVANE_IDENT;
    bad_text.text_offset = 5;
    bad_text.text_len = 10;
    struct Case {
        telvane_token_buffer buffer;
        int derive;
    } cases[] = {
        {{&open, 1, nullptr, 0}, TELVANE_DERIVE_LABEL_SET},
        {{&bad_text, 1, "abc", 3}, TELVANE_DERIVE_LABEL_SET},
        {{nullptr, 0, nullptr, 0}, 7},
    };
    for (const Case &c : cases) {
        telvane_result r;
        EXPECT_EQ(telvane_expand(TELVANE_ABI_VERSION, c.derive, &c.buffer, &r),
                  TELVANE_MALFORMED);
        EXPECT_GT(r.message_len, 0u);
        EXPECT_EQ(r.output.token_count, 0u);
        telvane_result_free(&r);
        telvane_result_free(&r); // a second free is harmless
    }
    EXPECT_EQ(telvane_expand(TELVANE_ABI_VERSION, 0, nullptr, nullptr),
              TELVANE_MALFORMED);
}

// A caller built against another version of the ABI is refused, its
// version named, before anything of the buffer is read.
TEST(Abi, AnotherVersionIsRefused) {
    viewer::LexedTokens b = viewer::lex("struct S { a: u8 }");
    telvane_token_buffer in = b.view();
    struct Case {
        uint32_t version;
        int status;
        const char *message;
    };
    const Case cases[] = {
        {TELVANE_ABI_VERSION, TELVANE_OK, ""},
        {0, TELVANE_MALFORMED, "ABI version 0, the core's is 2"},
        // Before output identifiers were numbered.
        {1, TELVANE_MALFORMED, "ABI version 1, the core's is 2"},
        {TELVANE_ABI_VERSION + 1, TELVANE_MALFORMED,
         "ABI version 3, the core's is 2"},
        {UINT32_MAX, TELVANE_MALFORMED,
         "ABI version 4294967295, the core's is 2"},
    };
    for (const Case &c : cases) {
        telvane_result r;
        EXPECT_EQ(telvane_expand(c.version, TELVANE_DERIVE_LABEL_SET, &in, &r),
                  c.status);
        EXPECT_EQ(std::string(r.message, r.message_len), c.message);
        telvane_result_free(&r);
    }
}

// The fields a token kind does not use must be empty: `reserved` is kept
// for a later version of the ABI, and only identifiers and literals carry
// text. A caller that sets them is broken, and is told where.
TEST(Abi, FieldsATokenDoesNotUseAreRefused) {
    // 0 `struct`, 1 `S`, 2 `{`, 3 `a`, 4 `:`, 5 `u8`, 6 `}`
    const std::string source = "struct S { a: u8 }";
    struct Case {
        const char *what;
        size_t token;
        void (*change)(telvane_token &);
        const char *message; // empty: the expansion succeeds
    };
    const Case cases[] = {
        {"reserved on an identifier", 1,
         [](telvane_token &t) { t.reserved = 1; },
         "token buffer: reserved field not zero at token 1"},
        {"reserved on a punctuation", 4,
         [](telvane_token &t) { t.reserved = 0x80; },
         "token buffer: reserved field not zero at token 4"},
        {"an offset on a punctuation", 4,
         [](telvane_token &t) { t.text_offset = 1; },
         "token buffer: text on a token that carries none at token 4"},
        {"a length on an open", 2, [](telvane_token &t) { t.text_len = 1; },
         "token buffer: text on a token that carries none at token 2"},
        {"a text on a close", 6,
         [](telvane_token &t) {
             t.text_offset = 0;
             t.text_len = 6;
         },
         "token buffer: text on a token that carries none at token 6"},
        // An identifier's value is the caller's own.
        {"a value on an identifier", 5, [](telvane_token &t) { t.value = 77; },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        viewer::LexedTokens b = viewer::lex(source);
        ASSERT_EQ(b.tokens.size(), 7u);
        c.change(b.tokens[c.token]);
        telvane_token_buffer in = b.view();
        telvane_result r;
        int status = telvane_expand(TELVANE_ABI_VERSION,
                                    TELVANE_DERIVE_LABEL_SET, &in, &r);
        std::string message(r.message, r.message_len);
        telvane_result_free(&r);
        if (*c.message == '\0') {
            EXPECT_EQ(status, TELVANE_OK) << message;
        } else {
            EXPECT_EQ(status, TELVANE_MALFORMED);
            EXPECT_EQ(message, c.message);
        }
    }
}

} // namespace
} // namespace telvane
