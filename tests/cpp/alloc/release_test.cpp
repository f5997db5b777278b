// Every buffer the C ABI hands out is released by telvane_result_free, on
// every outcome, and nothing leaks when memory runs out at any allocation
// of an expansion. The core allocates through malloc and free; this binary
// is linked with those (and calloc) wrapped (CMakeLists.txt), to count the
// blocks alive and to fail on request. It has no other tests, so nothing else
// moves the count while an expansion runs.
#include "support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::atomic<long> g_live{0};
// When non-negative: the allocations left before one fails.
std::atomic<long> g_fail_after{-1};

// A block from the real allocator, counted; null when one is to fail.
template <class Allocate> void *counted(Allocate allocate) {
    if (g_fail_after.load() >= 0 && g_fail_after.fetch_sub(1) == 0)
        return nullptr;
    void *p = allocate();
    if (p != nullptr)
        g_live.fetch_add(1);
    return p;
}

} // namespace

extern "C" {

void *__real_malloc(size_t n);
void *__real_calloc(size_t count, size_t n);
void __real_free(void *p);

void *__wrap_malloc(size_t n) {
    return counted([n] { return __real_malloc(n); });
}

// A compiler may turn malloc and a zeroing of the block into calloc.
void *__wrap_calloc(size_t count, size_t n) {
    return counted([count, n] { return __real_calloc(count, n); });
}

void __wrap_free(void *p) {
    if (p != nullptr) {
        g_live.fetch_sub(1);
        __real_free(p);
    }
}

} // extern "C"

namespace telvane {
namespace {

struct Case {
    int derive;
    std::string source;
    int status;
};

std::vector<Case> cases() {
    std::string many = "struct S {";
    for (int i = 0; i < 200; ++i)
        many += " f" + std::to_string(i) + ": u8,";
    return {
        {TELVANE_DERIVE_LABEL_SET,
         "struct S { a: u8, r#type: u8, #[telvane(flatten)] b: B }",
         TELVANE_OK},
        {TELVANE_DERIVE_LABEL_SET, many + " }", TELVANE_OK},
        {TELVANE_DERIVE_LABEL_VALUE, "enum E { A, B = 2, r#type }", TELVANE_OK},
        {TELVANE_DERIVE_LABEL_SET, "struct S { #[telvane(skip)] a: u8 }",
         TELVANE_FAILED},
        {TELVANE_DERIVE_LABEL_SET, "struct S { a: Vec<u8 }", TELVANE_FAILED},
        {TELVANE_DERIVE_LABEL_VALUE, "struct S;", TELVANE_FAILED},
        {7, "struct S;", TELVANE_MALFORMED},
    };
}

// Expands `in` with the count watched: the blocks the result holds go to
// `*live_with_result`; returns the status.
int expand_counted(int derive, const telvane_token_buffer &in,
                   long *live_with_result) {
    long before = g_live.load();
    telvane_result r;
    int status = telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r);
    g_fail_after = -1;
    *live_with_result = g_live.load() - before;
    telvane_result_free(&r);
    EXPECT_EQ(g_live.load(), before) << "blocks left after telvane_result_free";
    return status;
}

TEST(Release, EveryResultIsFreedWhole) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.source);
        viewer::LexedTokens b = viewer::lex(c.source);
        telvane_token_buffer in = b.view();
        long held = 0;
        EXPECT_EQ(expand_counted(c.derive, in, &held), c.status);
        // A result holds its storage until it is freed.
        EXPECT_GT(held, 0);
    }
    // A null input holds nothing.
    long before = g_live.load();
    telvane_result r;
    EXPECT_EQ(telvane_expand(TELVANE_ABI_VERSION, TELVANE_DERIVE_LABEL_SET,
                             nullptr, &r),
              TELVANE_MALFORMED);
    telvane_result_free(&r);
    EXPECT_EQ(g_live.load(), before);
}

TEST(Release, RunningOutOfMemoryAnywhereLeaksNothing) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.source);
        viewer::LexedTokens b = viewer::lex(c.source);
        telvane_token_buffer in = b.view();
        // Fail the first allocation, then the second, and so on, until the
        // expansion needs no more than it is given.
        for (long n = 0;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            g_fail_after = n;
            long before = g_live.load();
            telvane_result r;
            int status = telvane_expand(TELVANE_ABI_VERSION, c.derive, &in, &r);
            bool failed_here = g_fail_after.load() < 0;
            g_fail_after = -1;
            // Viewed, not copied: a copy would move the count.
            bool out_of_memory = std::string_view(r.message, r.message_len) ==
                                 "telvane-derive: out of memory";
            telvane_result_free(&r);
            ASSERT_EQ(g_live.load(), before);
            // The first allocation is the result's own: failing it must
            // be seen, or the wrapping counts nothing.
            if (n == 0) {
                ASSERT_TRUE(failed_here);
            }
            if (!failed_here) {
                EXPECT_EQ(status, c.status);
                break;
            }
            // Out of memory is a failure with the fixed message, unless the
            // failure came first.
            if (status != c.status) {
                EXPECT_EQ(status, TELVANE_FAILED);
                EXPECT_TRUE(out_of_memory);
            }
        }
    }
}

} // namespace
} // namespace telvane
