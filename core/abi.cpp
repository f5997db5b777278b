// The C ABI entry and the failure boundary: the only place that catches.
// Nothing thrown inside the core, std::bad_alloc included, leaves here.
#include "telvane.h"

#include "base/buffer.h"
#include "base/failure.h"
#include "expand/label_set.h"
#include "expand/label_value.h"
#include "expand/tokens.h"
#include "parse/input.h"
#include "parse/parser.h"

#include <cstddef>
#include <new>

// The layout the Rust copy of this ABI (src/abi.rs) asserts too, in the same
// terms: a change here that it does not follow fails one of the two builds.
constexpr size_t kWord = sizeof(size_t);
// Offsets below are counted in words of size_t, so a target whose int is not four bytes, or whose
// pointers differ in width from size_t, stops here at compile time.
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
static_assert(sizeof(telvane_tokens) == 4 * kWord &&
                  offsetof(telvane_tokens, tokens) == 0 &&
                  offsetof(telvane_tokens, token_count) == kWord &&
                  offsetof(telvane_tokens, text) == 2 * kWord &&
                  offsetof(telvane_tokens, text_len) == 3 * kWord,
              "telvane_tokens");
// Eight words: one for the four-byte status and its padding, four for output, then message,
// message_len and owner. With 8-byte words output starts at byte 8, not 4, and the whole is 64
// bytes.
static_assert(sizeof(telvane_result) == 8 * kWord &&
                  alignof(telvane_result) == kWord &&
                  offsetof(telvane_result, status) == 0 &&
                  offsetof(telvane_result, output) == kWord &&
                  offsetof(telvane_result, message) == 5 * kWord &&
                  offsetof(telvane_result, message_len) == 6 * kWord &&
                  offsetof(telvane_result, owner) == 7 * kWord,
              "telvane_result");

namespace {

// What a result's `owner` points to.
struct Storage {
    // The result's output pointers lead into these arrays, so they stay valid until the Storage is
    // deleted.
    telvane::Array<telvane_token> tokens;
    telvane::TextBuffer text;
    telvane::TextBuffer message;
};

constexpr char kOutOfMemory[] = "telvane-derive: out of memory";
constexpr char kInternal[] = "telvane-derive: internal error";

// Allocates nothing, so it still works once memory has run out. The result keeps the bare pointer
// and its owner stays null, so `message` must have static storage.
int failed_static(telvane_result *r, const char *message, size_t len) {
    r->status = TELVANE_FAILED;
    r->message = message;
    r->message_len = len;
    return r->status;
}

// Fills `r` for both a finished expansion and a Failure. Any other exception, the bad_alloc of the
// Storage itself included, passes through to telvane_expand with `owner` still null.
int run(int derive, const telvane_tokens &buffer, telvane_result *r) {
    using namespace telvane;
    // Held by a guard so that a bad_alloc thrown below frees it.
    struct Guard {
        Storage *p = new Storage;
        ~Guard() { delete p; }
    } guard;
    Storage *storage = guard.p;
    try {
        if (derive != TELVANE_DERIVE_LABEL_SET &&
            derive != TELVANE_DERIVE_LABEL_VALUE) {
            TextBuffer m;
            m.append("unknown derive ");
            if (derive < 0)
                m.append('-');
            // Widened first: negating INT_MIN itself would overflow.
            auto magnitude = static_cast<int64_t>(derive);
            // For derive -7 the sign is already written and the magnitude 7 follows, giving
            // "unknown derive -7".
            m.append_decimal(
                static_cast<uint64_t>(magnitude < 0 ? -magnitude : magnitude));
            fail_malformed(static_cast<TextBuffer &&>(m));
        }
        Input in(buffer);
        TypeDecl decl = parse_type_decl(in);
        TokenBuilder out;
        if (derive == TELVANE_DERIVE_LABEL_SET)
            expand_label_set(in, decl, out);
        else
            expand_label_value(in, decl, out);
        // The builder dies with the try block, so its arrays are moved into the Storage first and
        // the pointers below are taken from there, never from `out`.
        storage->tokens = out.take_tokens();
        storage->text = out.take_text();
        r->status = TELVANE_OK;
        r->output.tokens = storage->tokens.data();
        r->output.token_count = storage->tokens.size();
        r->output.text = storage->text.data();
        r->output.text_len = storage->text.size();
    } catch (Failure &f) {
        // The exception object ends with this handler, so its text is moved out. A move allocates
        // nothing and so cannot fail here.
        storage->message = static_cast<TextBuffer &&>(f.message);
        r->status = f.kind == Failure::Kind::Malformed ? TELVANE_MALFORMED
                                                       : TELVANE_FAILED;
        r->message = storage->message.data();
        r->message_len = storage->message.size();
    }
    // Ownership passes to the result in two steps that cannot throw. A Failure arrives here too,
    // so the caller must free the result after a failure as well as after success.
    r->owner = storage;
    guard.p = nullptr;
    return r->status;
}

} // namespace

// `*result` is overwritten unread: it may be uninitialised, but one still holding an earlier
// expansion must go through telvane_result_free first or its Storage leaks.
extern "C" int telvane_expand(int derive, const telvane_tokens *input,
                              telvane_result *result) {
    if (result == nullptr)
        return TELVANE_MALFORMED;
    *result = telvane_result{};
    if (input == nullptr) {
        static constexpr char kNoInput[] = "token buffer: null";
        result->status = TELVANE_MALFORMED;
        result->message = kNoInput;
        // sizeof counts the terminating NUL, so the 18 characters of the message are 19 - 1.
        result->message_len = sizeof kNoInput - 1;
        return result->status;
    }
    try {
        return run(derive, *input, result);
    } catch (const std::bad_alloc &) {
        *result = telvane_result{};
        return failed_static(result, kOutOfMemory, sizeof kOutOfMemory - 1);
    } catch (...) {
        *result = telvane_result{};
        return failed_static(result, kInternal, sizeof kInternal - 1);
    }
}

extern "C" void telvane_result_free(telvane_result *result) {
    if (result == nullptr)
        return;
    // The owner is null for the fixed messages, and deleting null does nothing. The reset that
    // follows nulls it as well, so freeing the same result twice deletes once; a bytewise copy of
    // the result keeps the old pointer and must not be freed too.
    delete static_cast<Storage *>(result->owner);
    *result = telvane_result{};
}
