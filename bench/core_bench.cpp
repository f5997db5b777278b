// The C++ core alone: telvane_expand on structs of N named fields and enums
// of N variants, the token buffers built here directly (no lexer). Reports
// time per field (or variant) through items_per_second, and the heap
// allocations and bytes of one expansion, counted through malloc and calloc,
// which the core allocates through and this binary is linked with wrapped
// (CMakeLists.txt).
#include "telvane.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> g_allocations{0};
std::atomic<size_t> g_bytes{0};

} // namespace

extern "C" {

void *__real_malloc(size_t n);
void *__real_calloc(size_t count, size_t n);

void *__wrap_malloc(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(n, std::memory_order_relaxed);
    return __real_malloc(n);
}

// A compiler may turn malloc and a zeroing of the block into calloc.
void *__wrap_calloc(size_t count, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(count * n, std::memory_order_relaxed);
    return __real_calloc(count, n);
}

} // extern "C"

namespace {

// A token buffer under construction: tokens plus their text arena.
struct Buffer {
    std::vector<telvane_token> tokens;
    std::string text;

    void text_token(uint8_t kind, const std::string &s) {
        telvane_token t{};
        t.kind = kind;
        t.value = static_cast<uint32_t>(tokens.size()); // the host's own use
        t.text_offset = static_cast<uint32_t>(text.size());
        t.text_len = static_cast<uint32_t>(s.size());
        text += s;
        tokens.push_back(t);
    }
    void ident(const std::string &s) { text_token(TELVANE_IDENT, s); }
    void punct(char c, uint8_t spacing = TELVANE_ALONE) {
        telvane_token t{};
        t.kind = TELVANE_PUNCT;
        t.spacing = spacing;
        t.value = static_cast<unsigned char>(c);
        tokens.push_back(t);
    }
    void open(uint8_t d) {
        telvane_token t{};
        t.kind = TELVANE_OPEN;
        t.delimiter = d;
        tokens.push_back(t);
    }
    void close(uint8_t d) {
        telvane_token t{};
        t.kind = TELVANE_CLOSE;
        t.delimiter = d;
        tokens.push_back(t);
    }
    telvane_token_buffer view() const {
        return {tokens.data(), tokens.size(), text.data(), text.size()};
    }
};

// `pub struct Labels { ... }` with a mix of the field forms users write:
// plain and raw names, `&'static str`, generic types, flatten attributes.
Buffer make_struct(size_t fields) {
    static const char *raw[] = {"r#type", "r#async", "r#match", "r#loop"};
    Buffer b;
    b.ident("pub");
    b.ident("struct");
    b.ident("Labels");
    b.open(TELVANE_BRACE);
    for (size_t i = 0; i < fields; ++i) {
        if (i % 8 == 6) { // #[telvane(flatten)]
            b.punct('#');
            b.open(TELVANE_BRACKET);
            b.ident("telvane");
            b.open(TELVANE_PAREN);
            b.ident("flatten");
            b.close(TELVANE_PAREN);
            b.close(TELVANE_BRACKET);
        }
        b.ident(i % 8 == 5 ? raw[(i / 8) % 4] : "field_" + std::to_string(i));
        b.punct(':');
        switch (i % 4) {
        case 0: b.ident("String"); break;
        case 1: // &'static str
            b.punct('&');
            b.punct('\'', TELVANE_JOINT);
            b.ident("static");
            b.ident("str");
            break;
        case 2: b.ident("u16"); break;
        default: // Option<u16>
            b.ident("Option");
            b.punct('<');
            b.ident("u16");
            b.punct('>');
        }
        b.punct(',');
    }
    b.close(TELVANE_BRACE);
    return b;
}

// `pub enum Method { V0, V1, ... }`
Buffer make_enum(size_t variants) {
    Buffer b;
    b.ident("pub");
    b.ident("enum");
    b.ident("Method");
    b.open(TELVANE_BRACE);
    for (size_t i = 0; i < variants; ++i) {
        b.ident("Variant" + std::to_string(i));
        b.punct(',');
    }
    b.close(TELVANE_BRACE);
    return b;
}

void expand(benchmark::State &state, int derive, const Buffer &b) {
    telvane_token_buffer in = b.view();
    // One counted expansion first: allocations do not depend on timing.
    size_t allocations = g_allocations.load();
    size_t bytes = g_bytes.load();
    telvane_result r;
    if (telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r) != TELVANE_OK) {
        state.SkipWithError(std::string(r.message, r.message_len).c_str());
        telvane_result_free(&r);
        return;
    }
    size_t out_tokens = r.output.token_count;
    telvane_result_free(&r);
    state.counters["allocs"] =
        static_cast<double>(g_allocations.load() - allocations);
    state.counters["alloc_bytes"] = static_cast<double>(g_bytes.load() - bytes);
    state.counters["in_tokens"] = static_cast<double>(b.tokens.size());
    state.counters["out_tokens"] = static_cast<double>(out_tokens);

    for (auto _ : state) {
        telvane_expand(TELVANE_ABI_VERSION, derive, &in, &r);
        benchmark::DoNotOptimize(r.output.tokens);
        telvane_result_free(&r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LabelSet(benchmark::State &state) {
    Buffer b = make_struct(static_cast<size_t>(state.range(0)));
    expand(state, TELVANE_DERIVE_LABEL_SET, b);
}

void BM_LabelValue(benchmark::State &state) {
    Buffer b = make_enum(static_cast<size_t>(state.range(0)));
    expand(state, TELVANE_DERIVE_LABEL_VALUE, b);
}

} // namespace

BENCHMARK(BM_LabelSet)->RangeMultiplier(10)->Range(1, 10000);
BENCHMARK(BM_LabelValue)->RangeMultiplier(10)->Range(1, 10000);

BENCHMARK_MAIN();
