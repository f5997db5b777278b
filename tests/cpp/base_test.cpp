// The core's vocabulary (base/): the text view, the growable array and the
// text buffer, on the cases where such containers go wrong: growth that
// loses or moves items, an item pushed from the array itself, moves that
// leave two owners, byte counts that overflow.
#include "base/buffer.h"
#include "base/failure.h"
#include "support.h"
#include "tokens/fixed_code.h"
#include "tokens/token_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace telvane {
namespace {

TEST(Text, ViewsLiteralsAndComparesBytes) {
    constexpr Text abc = "abc";
    static_assert(abc.size() == 3, "the literal's NUL is not part of it");
    EXPECT_EQ(Text(), Text(""));
    EXPECT_TRUE(Text().empty());

    struct Case {
        Text a, b;
        bool equal;
    };
    const char nul[] = {'a', '\0', 'b'};
    const Case cases[] = {
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"ab", "abc", false}, // a prefix is not equal
        {"abc", "ab", false},
        {"", "a", false},
        {Text(nul, 3), Text(nul, 3), true}, // bytes, not C strings
        {Text(nul, 3), Text(nul, 1), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << sv(c.a) << " vs " << sv(c.b);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Text, SlicesStayInBounds) {
    Text t = "r#type";
    EXPECT_TRUE(t.starts_with("r#"));
    EXPECT_TRUE(t.starts_with(""));
    EXPECT_FALSE(t.starts_with("r#typex"));
    EXPECT_FALSE(Text("r").starts_with("r#"));
    EXPECT_EQ(t.first(2), "r#");
    EXPECT_EQ(t.after(2), "type");
    // Past the end: all of it, or nothing, never beyond.
    EXPECT_EQ(t.first(100), t);
    EXPECT_TRUE(t.after(6).empty());
    EXPECT_TRUE(t.after(100).empty());
    EXPECT_EQ(t.after(100).data(), t.data() + t.size());
}

TEST(Array, KeepsItsItemsThroughGrowth) {
    Array<uint32_t> a;
    for (uint32_t i = 0; i < 10000; ++i) {
        ASSERT_TRUE(a.push_back(i * 7));
        ASSERT_EQ(a.size(), i + 1);
    }
    for (uint32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(a[i], i * 7);
    EXPECT_EQ(a.back(), 9999u * 7);
    a.pop_back();
    EXPECT_EQ(a.size(), 9999u);

    // reserve() never shrinks and keeps the items.
    size_t cap = a.capacity();
    ASSERT_TRUE(a.reserve(1));
    EXPECT_EQ(a.capacity(), cap);
    ASSERT_TRUE(a.reserve(cap + 100));
    EXPECT_GE(a.capacity(), cap + 100);
    EXPECT_EQ(a[9998], 9998u * 7);
}

TEST(Array, PushesAnItemOfItselfWhileGrowing) {
    Array<uint64_t> a;
    ASSERT_TRUE(a.push_back(42));
    // A push into a full array regrows it while the pushed reference still
    // points into the old storage.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(a.push_back(a.back()));
    ASSERT_EQ(a.size(), 101u);
    for (uint64_t x : a)
        ASSERT_EQ(x, 42u);
}

struct Record {
    uint32_t begin = 5; // default member values: resize() must set them
    uint32_t end = 9;
};

TEST(Array, ResizeAndAppend) {
    Array<Record> r;
    ASSERT_TRUE(r.resize(3));
    ASSERT_EQ(r.size(), 3u);
    for (const Record &x : r)
        EXPECT_TRUE(x.begin == 5 && x.end == 9);
    r[1].begin = 1;
    ASSERT_TRUE(r.resize(1));
    EXPECT_EQ(r.size(), 1u);
    ASSERT_TRUE(r.resize(2));
    EXPECT_EQ(r[1].begin, 5u); // a regrown slot is set again

    Array<int> a;
    ASSERT_TRUE(a.append(nullptr, 0));
    EXPECT_TRUE(a.empty());
    const int items[] = {1, 2, 3};
    ASSERT_TRUE(a.append(items, 3));
    ASSERT_TRUE(a.append(items, 3));
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())),
              (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(Array, MovesLeaveOneOwner) {
    Array<int> a;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(a.push_back(i));
    const int *storage = a.data();
    Array<int> b(static_cast<Array<int> &&>(a));
    EXPECT_EQ(b.data(), storage);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    ASSERT_TRUE(a.push_back(7)); // a moved-from array is usable again
    EXPECT_EQ(a[0], 7);

    // Assigning over an array releases what it held (ASan's leak check
    // sees it otherwise) and takes the other's storage.
    a = static_cast<Array<int> &&>(b);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.size(), 20u);
    EXPECT_TRUE(b.empty());
    Array<int> &self = a;
    a = static_cast<Array<int> &&>(self);
    EXPECT_EQ(a.size(), 20u);
}

TEST(Array, AByteCountThatOverflowsIsOutOfMemory) {
    // SIZE_MAX / 4 items of 8 bytes wrap to a small count if multiplied
    // unchecked; they must be refused as running out of memory, the items
    // kept as they were.
    Array<uint64_t> a;
    ASSERT_TRUE(a.push_back(1));
    EXPECT_FALSE(a.reserve(SIZE_MAX / 4));
    EXPECT_FALSE(a.resize(SIZE_MAX / 4));
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], 1u);
    EXPECT_TRUE(a.push_back(2)); // and the array is usable still
    EXPECT_EQ(a[1], 2u);

    // A text buffer that cannot grow is marked lost, and keeps its bytes.
    TextBuffer b("ab");
    EXPECT_FALSE(b.lost());
    b.reserve(SIZE_MAX);
    EXPECT_TRUE(b.lost());
    b.append('c');
    EXPECT_EQ(sv(b.view()), "abc");
    EXPECT_TRUE(b.lost()); // the mark stays
}

TEST(TextBuffer, AppendsTextCharactersAndNumbers) {
    TextBuffer b;
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b.view().empty());
    b.append("token buffer: ").append("x").append(' ').append_decimal(0);
    EXPECT_EQ(sv(b.view()), "token buffer: x 0");

    struct Case {
        uint64_t n;
        const char *digits;
    };
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {10, "10"},
                          {4294967295u, "4294967295"},
                          {UINT64_MAX, "18446744073709551615"}};
    for (const Case &c : cases) {
        TextBuffer d;
        d.append_decimal(c.n);
        EXPECT_EQ(sv(d.view()), c.digits);
    }

    // Long texts grow through many regrowths and stay whole.
    std::string want;
    TextBuffer big;
    for (int i = 0; i < 5000; ++i) {
        big.append("ab").append_decimal(static_cast<uint64_t>(i));
        want += "ab" + std::to_string(i);
    }
    EXPECT_EQ(sv(big.view()), want);
    EXPECT_FALSE(big.lost());
    // Handed out, the bytes are the caller's to free; the buffer is empty.
    const char *data = big.data();
    char *taken = big.take_storage();
    EXPECT_EQ(taken, data);
    EXPECT_EQ(std::string(taken, want.size()), want);
    EXPECT_TRUE(big.empty());
    std::free(taken);
}

// The first failure recorded is the one reported: a caller that goes on
// after a failure may meet another, which must not replace it.
TEST(Failure, TheFirstOneWins) {
    using Kind = Failure::Kind;
    struct Step {
        Kind kind;
        const char *message;
    };
    struct Case {
        std::vector<Step> steps;
        Kind kind;
        const char *message;
    };
    const Case cases[] = {
        {{}, Kind::None, ""},
        {{{Kind::Expansion, "a"}}, Kind::Expansion, "a"},
        {{{Kind::Malformed, "m"}, {Kind::Expansion, "a"}},
         Kind::Malformed,
         "m"},
        {{{Kind::Expansion, "a"}, {Kind::OutOfMemory, ""}},
         Kind::Expansion,
         "a"},
        {{{Kind::OutOfMemory, ""}, {Kind::Expansion, "a"}},
         Kind::OutOfMemory,
         ""},
        {{{Kind::Expansion, "a"}, {Kind::Malformed, "m"}},
         Kind::Expansion,
         "a"},
    };
    for (const Case &c : cases) {
        Failure f;
        for (const Step &s : c.steps) {
            switch (s.kind) {
            case Kind::Expansion: f.fail(text(s.message)); break;
            case Kind::Malformed: f.fail_malformed(text(s.message)); break;
            default: f.out_of_memory();
            }
        }
        EXPECT_EQ(f.kind(), c.kind) << c.message;
        EXPECT_EQ(f.failed(), c.kind != Kind::None);
        EXPECT_EQ(sv(f.message()), c.message);
    }
}

// A message that could not be written whole is running out of memory, not
// a failure with half a message.
TEST(Failure, AMessageLostWhileWrittenIsOutOfMemory) {
    TextBuffer m("Provided attribute '");
    m.reserve(SIZE_MAX);
    ASSERT_TRUE(m.lost());
    Failure f;
    f.fail(static_cast<TextBuffer &&>(m));
    EXPECT_EQ(f.kind(), Failure::Kind::OutOfMemory);
    EXPECT_TRUE(f.message().empty());
}

// The invariant checks are on in every CMake build: a planted fault stops
// the process where it happens instead of reading past the end.
TEST(CheckDeathTest, BrokenInvariantsStopWhereTheyHappen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Array<int> a;
    ASSERT_TRUE(a.push_back(1));
    EXPECT_DEATH(static_cast<void>(a[1]), "check failed: i < size_");
    Array<int> empty;
    EXPECT_DEATH(static_cast<void>(empty.back()), "check failed: size_ > 0");
    EXPECT_DEATH(empty.pop_back(), "check failed: size_ > 0");
    // Appending from itself: growing would free what is being copied.
    Array<int> full;
    ASSERT_TRUE(full.resize(8));
    EXPECT_DEATH(static_cast<void>(full.append(full.data() + 7, 1)),
                 "check failed: !overlaps");
    TextBuffer own("abc");
    EXPECT_DEATH(own.append(own.view().after(1)), "check failed: !overlaps");
    Text t = "ab";
    EXPECT_DEATH(static_cast<void>(t[2]), "check failed: i < size_");
    // A run that closes a group no run opened, or another one than is open.
    Failure failure;
    TokenBuilder out(failure);
    static constexpr auto kClose = TELVANE_FIXED_CODE("}");
    EXPECT_DEATH(out.code(kClose), "check failed: depth_ > 0");
    static constexpr auto kOpen = TELVANE_FIXED_CODE("(");
    out.code(kOpen);
    EXPECT_DEATH(out.code(kClose), "check failed: .*open_\\[depth_ - 1\\]");
}

// After a failure nothing more is written: a run cut short by running out
// of memory may leave its groups unopened, and the runs after it must not
// close them.
TEST(TokenBuilder, NothingIsWrittenAfterAFailure) {
    static constexpr auto kOpen = TELVANE_FIXED_CODE("f(");
    static constexpr auto kClose = TELVANE_FIXED_CODE(") }");
    Failure f;
    TokenBuilder out(f);
    out.code(kOpen);
    ASSERT_EQ(out.tokens().size(), 2u);
    f.out_of_memory();
    out.code(kClose);
    EXPECT_EQ(out.tokens().size(), 2u);
    EXPECT_EQ(out.text().size(), 1u);
}

// A run written again points its identifiers at the text written the
// first time and gives them the same numbers, while each string gets its
// own text; the caller makes each fixed word once.
TEST(TokenBuilder, ARunWrittenAgainSharesItsText) {
    static constexpr auto kField = TELVANE_FIXED_CODE("key(#key) self.#f ;");
    static constexpr auto kEnd = TELVANE_FIXED_CODE("done");
    Failure f;
    TokenBuilder out(f);
    out.code(kField, {CodeHole(Text("a")), CodeHole(TokenIndex{3})});
    out.code(kField, {CodeHole(Text("bc")), CodeHole(TokenIndex{5})});
    out.code(kEnd);
    ASSERT_FALSE(f.failed());
    // "keyself" once, "a", "bc", "done".
    EXPECT_EQ(sv(out.text().view()), "keyselfabcdone");
    const telvane_token *t = out.tokens().data();
    ASSERT_EQ(out.tokens().size(), 17u);
    auto text_of = [&](const telvane_token &k) {
        return std::string(out.text().data() + k.text_offset, k.text_len);
    };
    for (size_t first : {size_t{0}, size_t{8}}) {
        EXPECT_EQ(t[first].kind, TELVANE_IDENT);
        EXPECT_EQ(t[first].text_offset, 0u);
        EXPECT_EQ(text_of(t[first + 4]), "self");
        EXPECT_EQ(t[first + 4].text_offset, 3u);
        EXPECT_EQ(t[first].value, 1u);
        EXPECT_EQ(t[first + 4].value, 2u);
    }
    EXPECT_EQ(t[2].kind, TELVANE_STRING);
    EXPECT_EQ(text_of(t[2]), "a");
    EXPECT_EQ(text_of(t[10]), "bc");
    EXPECT_EQ(t[6].kind, TELVANE_IDENT_REF);
    EXPECT_EQ(t[14].value, 5u);
    EXPECT_EQ(text_of(t[16]), "done");
    EXPECT_EQ(t[16].value, 3u);
}

// Text offsets are 32-bit on the ABI: an output that would outgrow them is
// the expansion's failure, not a broken input token buffer. The oversized text
// is never read: the size check comes first.
TEST(TokenBuilder, OutputPastThirtyTwoBitOffsetsFails) {
    static const char byte = 'x';
    static constexpr auto kString = TELVANE_FIXED_CODE("#key");
    Failure f;
    TokenBuilder out(f);
    out.code(kString, {CodeHole(Text("ab"))});
    EXPECT_FALSE(f.failed());
    // Two bytes already there: this one would end at UINT32_MAX.
    out.code(kString, {CodeHole(Text(&byte, size_t{UINT32_MAX} - 2))});
    EXPECT_EQ(f.kind(), Failure::Kind::Expansion);
    EXPECT_EQ(sv(f.message()), "telvane-derive: output too large");
    EXPECT_EQ(out.text().size(), 2u);
}

} // namespace
} // namespace telvane
