// The compiler may run derives on many threads at once: expansions running
// side by side must each give what the same expansion gives alone.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace telvane {
namespace {

// One expansion to repeat: the serial pass and the threads both hand exactly these two values to
// test::expand, so any difference in outcome comes from running side by side.
struct Job {
    int derive;
    std::string source;
};

// Builds the same list in the same order on each call. A position in it is a job's identity in the
// test: the serial results and the recorded mismatches are indexed by it.
std::vector<Job> jobs() {
    std::vector<Job> j = {
        {TELVANE_DERIVE_LABEL_SET, "struct S { a: u8, r#type: String }"},
        {TELVANE_DERIVE_LABEL_SET,
         "pub struct L<'a, T: Clone> where T: Copy { #[telvane(flatten)] c: C,"
         " m: &'a T, r#async: Vec<Vec<u8>> }"},
        {TELVANE_DERIVE_LABEL_SET, "struct S {}"},
        {TELVANE_DERIVE_LABEL_SET, "struct S { #[telvane(skip)] a: u8 }"},
        {TELVANE_DERIVE_LABEL_SET, "struct S { #[telvane] a: u8 }"},
        {TELVANE_DERIVE_LABEL_SET, "enum E { A }"},
        {TELVANE_DERIVE_LABEL_SET, "struct S(u8);"},
        {TELVANE_DERIVE_LABEL_SET, "struct S { a: Vec<u8 }"},
        {TELVANE_DERIVE_LABEL_VALUE, "enum E { A, B, r#type }"},
        {TELVANE_DERIVE_LABEL_VALUE,
         "#[repr(u8)] enum E { A = 1 << 2, B(u8), C { x: u8 } }"},
        {TELVANE_DERIVE_LABEL_VALUE, "enum E {}"},
        {TELVANE_DERIVE_LABEL_VALUE, "struct S;"},
        {TELVANE_DERIVE_LABEL_VALUE, "union U { a: u8 }"},
        {TELVANE_DERIVE_LABEL_VALUE, "enum E { A = }"},
    };
    // Larger ones, so that expansions overlap for longer.
    std::string fields = "struct Big {";
    std::string variants = "enum Big {";
    for (int i = 0; i < 300; ++i) {
        // For i = 0 this appends ` f0: Option<Vec<u0>>,`. The brace stays open so that the same
        // 300 fields can be closed in two ways below, once plainly and once after a field with a
        // `telvane(x)` attribute.
        fields += " f" + std::to_string(i) + ": Option<Vec<u" +
                  std::to_string(i) + ">>,";
        variants += " V" + std::to_string(i) + ",";
    }
    j.push_back({TELVANE_DERIVE_LABEL_SET, fields + " }"});
    j.push_back({TELVANE_DERIVE_LABEL_VALUE, variants + " }"});
    j.push_back({TELVANE_DERIVE_LABEL_SET, fields + " #[telvane(x)] z: u8 }"});
    return j;
}

// Compares everything an Expansion holds but its input buffer, so a failed run must repeat its
// message as exactly as a good one its tokens and printed text. The size check comes first because
// the loop indexes both token lists with one counter.
bool same(const test::Expansion &a, const test::Expansion &b) {
    if (a.status != b.status || a.message != b.message ||
        a.printed != b.printed || a.tokens.size() != b.tokens.size())
        return false;
    for (size_t i = 0; i < a.tokens.size(); ++i)
        if (!a.tokens[i].same_token(b.tokens[i]) ||
            a.tokens[i].ref != b.tokens[i].ref)
            return false;
    return true;
}

TEST(Threads, ConcurrentExpansionsEqualSerialOnes) {
    const std::vector<Job> all = jobs();
    std::vector<test::Expansion> serial;
    for (const Job &j : all)
        serial.push_back(test::expand(j.derive, j.source));
    // Both outcomes are exercised, for both derives.
    int ok = 0, failed = 0;
    // The conditional yields a reference to one of the two counters, which is then incremented.
    // The assertions below need at least five of each outcome, so the test cannot pass on a list
    // that only fails or only succeeds.
    for (const test::Expansion &e : serial)
        (e.status == TELVANE_OK ? ok : failed) += 1;
    ASSERT_GT(ok, 4);
    ASSERT_GT(failed, 4);

    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that, or 2,
    // into 4, and 64 into 16.
    const unsigned threads =
        std::clamp(std::thread::hardware_concurrency(), 4u, 16u);
    constexpr int kRounds = 20;
    std::atomic<bool> go{false};
    // One list per thread, sized before any thread starts. Each thread appends to its own list
    // only, so no lock is needed, and the lists are read after the joins.
    std::vector<std::vector<size_t>> mismatches(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Each thread its own order, so different declarations and both
            // derives run at the same moment.
            std::vector<size_t> order(all.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Seeding with the thread's number gives each thread a different order that does not
            // depend on timing.
            std::mt19937 rng(t);
            // Threads wait here until all have been created; otherwise the first could be well
            // ahead before the last one starts.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                std::shuffle(order.begin(), order.end(), rng);
                for (size_t i : order)
                    if (!same(test::expand(all[i].derive, all[i].source),
                              serial[i]))
                        mismatches[t].push_back(i);
            }
        });
    go = true;
    for (std::thread &t : pool)
        t.join();
    for (unsigned t = 0; t < threads; ++t)
        for (size_t i : mismatches[t])
            ADD_FAILURE() << "thread " << t << " differs on: " << all[i].source;
}

} // namespace
} // namespace telvane
