// Inputs the fuzzers (fuzz/) found to break a property, reduced, with what
// the core and the viewer must do with them now; and the nearby inputs that
// must keep working.
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvane {
namespace {

// A token of a hand-built input token buffer: IDENT and LITERAL carry text,
// PUNCT a character, OPEN and CLOSE a delimiter.
struct T {
    uint8_t kind;
    std::string text;
    uint32_t value = 0;

    static T ident(std::string s) { return {TELVANE_IDENT, std::move(s)}; }
    static T literal(std::string s) { return {TELVANE_LITERAL, std::move(s)}; }
    static T punct(char c) {
        return {TELVANE_PUNCT, "", static_cast<unsigned char>(c)};
    }
    static T open(uint8_t d) { return {TELVANE_OPEN, "", d}; }
    static T close(uint8_t d) { return {TELVANE_CLOSE, "", d}; }
};

// `struct S { NAME: TYPE }`, the field name and type as raw tokens.
std::vector<T> one_field(std::string name, std::vector<T> type) {
    std::vector<T> v = {T::ident("struct"), T::ident("S"),
                        T::open(TELVANE_BRACE), T::ident(std::move(name)),
                        T::punct(':')};
    v.insert(v.end(), type.begin(), type.end());
    v.push_back(T::close(TELVANE_BRACE));
    return v;
}

struct AbiCase {
    const char *what;
    std::vector<T> tokens;
    int status;
    std::string message; // for a failure; for OK, the first label key
};

const AbiCase kAbiCases[] = {
    // Was taken, and its text echoed into the failure message, which must
    // be UTF-8.
    {"a literal that is not UTF-8",
     {T::literal("\xf7")},
     TELVANE_MALFORMED,
     "token buffer: literal text is not UTF-8 at token 0"},
    // Was taken, and the name became a label key string holding a quote.
    {"a field name that is no identifier", one_field("a\"b", {T::ident("u8")}),
     TELVANE_MALFORMED,
     "token buffer: identifier text is not an identifier at token 3"},
    {"a control character in a name", one_field("a\xc2\x85", {T::ident("u8")}),
     TELVANE_MALFORMED,
     "token buffer: identifier text is not an identifier at token 3"},
    {"a raw prefix with no name", one_field("r#", {T::ident("u8")}),
     TELVANE_MALFORMED,
     "token buffer: identifier text is not an identifier at token 3"},
    {"an identifier that is not UTF-8", one_field("\xe2\x82", {T::ident("u8")}),
     TELVANE_MALFORMED,
     "token buffer: identifier text is not an identifier at token 3"},
    // What the compiler does hand over keeps working.
    {"a non-ASCII name", one_field("\xc3\xa9t\xc3\xa9", {T::ident("u8")}),
     TELVANE_OK, "\xc3\xa9t\xc3\xa9"},
    {"a raw name", one_field("r#type", {T::ident("u8")}), TELVANE_OK, "type"},
    {"$crate in a type, as macro_rules! passes it on",
     one_field("a", {T::ident("$crate"), T::punct(':'), T::punct(':'),
                     T::ident("X")}),
     TELVANE_OK, "a"},
};

TEST(Regression, AbiBuffers) {
    for (const AbiCase &c : kAbiCases) {
        SCOPED_TRACE(c.what);
        std::vector<telvane_token> tokens;
        std::string text;
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            const T &t = c.tokens[i];
            telvane_token k{};
            k.kind = t.kind;
            if (t.kind == TELVANE_IDENT || t.kind == TELVANE_LITERAL) {
                k.text_offset = static_cast<uint32_t>(text.size());
                k.text_len = static_cast<uint32_t>(t.text.size());
                text += t.text;
            } else if (t.kind == TELVANE_PUNCT) {
                k.value = t.value;
                // `::` is Joint then Alone, as the compiler hands it over.
                bool joint = t.value == ':' && i + 1 < c.tokens.size() &&
                             c.tokens[i + 1].kind == TELVANE_PUNCT &&
                             c.tokens[i + 1].value == ':';
                k.spacing = joint ? TELVANE_JOINT : TELVANE_ALONE;
            } else {
                k.delimiter = static_cast<uint8_t>(t.value);
            }
            tokens.push_back(k);
        }
        telvane_token_buffer in{tokens.data(), tokens.size(), text.data(),
                                text.size()};
        telvane_result r;
        EXPECT_EQ(telvane_expand(TELVANE_ABI_VERSION, TELVANE_DERIVE_LABEL_SET,
                                 &in, &r),
                  c.status)
            << std::string(r.message, r.message_len);
        if (c.status == TELVANE_OK) {
            std::vector<test::Tok> out = viewer::token_records(r.output, &in);
            std::string first_key;
            for (const test::Tok &t : out)
                if (t.kind == TELVANE_LITERAL && first_key.empty())
                    first_key = t.text;
            EXPECT_EQ(first_key, '"' + c.message + '"');
        } else {
            EXPECT_EQ(std::string(r.message, r.message_len), c.message);
        }
        telvane_result_free(&r);
    }
}

// Sources whose printed form must lex back to the same tokens.
const char *const kPrinted[] = {
    // Printed as it was, the text started with `#!` and the next lex took
    // the first line for a shebang.
    "#!;d3re\n#!;d3re",
    " #!x",
    // The literal's text held CR LF (from CR CR LF in line-continuation
    // whitespace), which the next lex read as LF.
    "x = \"a\\\n \r\r\n  b\";",
    "#! [a] struct S;",
    "#![a] struct S;",
};

TEST(Regression, PrintedTextLexesBack) {
    for (const char *source : kPrinted) {
        SCOPED_TRACE(source);
        viewer::LexedTokens b = viewer::lex(source);
        std::string printed = viewer::print(b.view(), nullptr);
        std::vector<test::Tok> want = viewer::token_records(b.view(), nullptr);
        std::vector<test::Tok> got = test::lexed(printed);
        ASSERT_EQ(got.size(), want.size()) << printed;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(got[i].same_token(want[i]))
                << "token " << i << ": " << got[i] << " vs " << want[i] << "\n"
                << printed;
    }
}

} // namespace
} // namespace telvane
