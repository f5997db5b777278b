// The C ABI entry and the failure boundary: the only place where a failure
// recorded inside the core, running out of memory included, becomes a
// result. The core throws nothing and needs no C++ runtime.
#include "telvane.h"

#include "base/buffer.h"
#include "base/failure.h"
#include "expand/label_set.h"
#include "expand/label_value.h"
#include "parse/parser.h"
#include "tokens/checked_tokens.h"
#include "tokens/token_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

// The layout the Rust copy of this ABI (src/abi.rs) asserts too, in the same
// terms: a change here that it does not follow fails one of the two builds.
constexpr size_t kWord = sizeof(size_t);
// Pointers and size_t being the same size lets the offsets below be written as multiples of kWord
// on 32-bit and 64-bit targets alike.
static_assert(sizeof(int) == 4 && sizeof(void *) == kWord, "int and words");
static_assert(sizeof(telvane_token) == 16 && alignof(telvane_token) == 4,
              "telvane_token");
static_assert(offsetof(telvane_token, kind) == 0 &&
                  offsetof(telvane_token, spacing) == 1 &&
                  offsetof(telvane_token, delimiter) == 2 &&
                  offsetof(telvane_token, reserved) == 3 &&
                  offsetof(telvane_token, value) == 4 &&
                  offsetof(telvane_token, text_offset) == 8 &&
                  offsetof(telvane_token, text_len) == 12,
              "telvane_token fields");
static_assert(sizeof(telvane_token_buffer) == 4 * kWord &&
                  offsetof(telvane_token_buffer, tokens) == 0 &&
                  offsetof(telvane_token_buffer, token_count) == kWord &&
                  offsetof(telvane_token_buffer, text) == 2 * kWord &&
                  offsetof(telvane_token_buffer, text_len) == 3 * kWord,
              "telvane_token_buffer");
// The status is a 4-byte int but takes a whole word: with 8-byte words, output starts at 8, after
// 4 bytes of padding, and its four words put message at 40.
static_assert(sizeof(telvane_result) == 8 * kWord &&
                  alignof(telvane_result) == kWord &&
                  offsetof(telvane_result, status) == 0 &&
                  offsetof(telvane_result, output) == kWord &&
                  offsetof(telvane_result, message) == 5 * kWord &&
                  offsetof(telvane_result, message_len) == 6 * kWord &&
                  offsetof(telvane_result, owner) == 7 * kWord,
              "telvane_result");

namespace {

// What a result's `owner` points to: the blocks handed out, each from
// malloc, each released by telvane_result_free.
struct Storage {
    // Null until handed over: a success fills tokens and text, a failure only message, and free()
    // accepts the nulls that remain.
    telvane_token *tokens;
    char *text;
    char *message;
};

constexpr char kOutOfMemory[] = "telvane-derive: out of memory";

// Fills a result that owns nothing: owner stays null, so telvane_result_free leaves the static
// message alone. The length excludes the terminating NUL.
int failed_static(telvane_result *r, const char *message, size_t len) {
    *r = telvane_result{};
    r->status = TELVANE_FAILED;
    r->message = message;
    r->message_len = len;
    return r->status;
}

// The expansion proper; its failure goes to `failure`.
void expand(uint32_t abi_version, int derive,
            const telvane_token_buffer &buffer, telvane::Failure &failure,
            telvane::TokenBuilder &out) {
    using namespace telvane;
    // Compared before the buffer is read, since another version may lay its tokens out
    // differently.
    if (abi_version != TELVANE_ABI_VERSION) {
        TextBuffer m;
        m.append("ABI version ")
            .append_decimal(abi_version)
            .append(", the core's is ")
            .append_decimal(TELVANE_ABI_VERSION);
        return failure.fail_malformed(static_cast<TextBuffer &&>(m));
    }
    // With other values turned away here, the choice at the end can take whatever is not a label
    // set for a label value.
    if (derive != TELVANE_DERIVE_LABEL_SET &&
        derive != TELVANE_DERIVE_LABEL_VALUE) {
        TextBuffer m;
        m.append("unknown derive ");
        if (derive < 0)
            m.append('-');
        // Widened first: negating INT_MIN itself would overflow.
        auto magnitude = static_cast<int64_t>(derive);
        m.append_decimal(
            static_cast<uint64_t>(magnitude < 0 ? -magnitude : magnitude));
        return failure.fail_malformed(static_cast<TextBuffer &&>(m));
    }
    // From here on, stopping early returns no status: run() looks only at `failure`, so a step
    // that gives up has to have recorded its reason there, or empty output would pass as success.
    CheckedTokens in;
    if (!in.read(buffer, failure))
        return;
    TypeDecl decl;
    if (!parse_type_decl(in, failure, decl))
        return;
    if (derive == TELVANE_DERIVE_LABEL_SET)
        expand_label_set(in, decl, failure, out);
    else
        expand_label_value(in, decl, failure, out);
}

// Expects `*r` already cleared, since each case sets only its own fields. Storage is allocated
// first, so a finished expansion cannot be lost for want of the few bytes that own it.
int run(uint32_t abi_version, int derive, const telvane_token_buffer &buffer,
        telvane_result *r) {
    using namespace telvane;
    auto *storage = static_cast<Storage *>(malloc(sizeof(Storage)));
    if (storage == nullptr)
        return failed_static(r, kOutOfMemory, sizeof kOutOfMemory - 1);
    *storage = Storage{nullptr, nullptr, nullptr};
    Failure failure;
    TokenBuilder out(failure);
    expand(abi_version, derive, buffer, failure, out);
    switch (failure.kind()) {
    case Failure::Kind::None:
        r->status = TELVANE_OK;
        r->output.token_count = out.tokens().size();
        r->output.text_len = out.text().size();
        r->output.tokens = storage->tokens = out.take_tokens();
        r->output.text = storage->text = out.take_text();
        break;
    // Nothing has been moved into the struct yet, so freeing it alone is enough.
    case Failure::Kind::OutOfMemory:
        // Whatever the expansion held goes with `out` and `failure`.
        free(storage);
        return failed_static(r, kOutOfMemory, sizeof kOutOfMemory - 1);
    case Failure::Kind::Expansion:
    case Failure::Kind::Malformed:
        r->status = failure.kind() == Failure::Kind::Malformed
                        ? TELVANE_MALFORMED
                        : TELVANE_FAILED;
        // Size first: take_message() empties the buffer, so asking afterwards would give 0.
        r->message_len = failure.message().size();
        r->message = storage->message = failure.take_message();
        break;
    }
    r->owner = storage;
    return r->status;
}

} // namespace

// Clears `*result` without releasing what it held, so a result used again must go through
// telvane_result_free first. A null result leaves nowhere to put a message, so only the return
// value reports it.
extern "C" int telvane_expand(uint32_t abi_version, int derive,
                              const telvane_token_buffer *input,
                              telvane_result *result) noexcept {
    if (result == nullptr)
        return TELVANE_MALFORMED;
    *result = telvane_result{};
    if (input == nullptr) {
        // Static, as the result still points at it after the return.
        static constexpr char kNoInput[] = "token buffer: null";
        result->status = TELVANE_MALFORMED;
        result->message = kNoInput;
        result->message_len = sizeof kNoInput - 1;
        return result->status;
    }
    return run(abi_version, derive, *input, result);
}

// Resetting the result makes a second call find no owner and free nothing. A copy made earlier
// keeps its pointers to the freed blocks, so release just one of them. The struct itself stays the
// caller's.
extern "C" void telvane_result_free(telvane_result *result) noexcept {
    if (result == nullptr)
        return;
    if (auto *storage = static_cast<Storage *>(result->owner)) {
        free(storage->tokens);
        free(storage->text);
        free(storage->message);
        free(storage);
    }
    *result = telvane_result{};
}
