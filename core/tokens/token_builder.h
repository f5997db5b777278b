// The output token builder. Tokens are appended in order into one flat
// buffer, a fixed run at a time (tokens/fixed_code.h); a group is an OPEN,
// its inner tokens, and a CLOSE. Fixed words get the call-site span on the
// caller's side; identifiers taken from the declaration are appended as
// references so the caller re-emits the very same identifier (span and
// rawness kept).
//
// A run's text goes into the arena once per output, however often the run
// is written, and its identifiers get their numbers once (the ABI's output
// IDENT `value`): a run written again reuses both, so the caller makes each
// fixed word once. A writer reserves each run's text once, and every
// string.
//
// An output that runs out of memory, or outgrows the ABI's 32-bit offsets,
// records that in the expansion's Failure; the appends after it are still
// safe, and their output is never handed out.
#ifndef TELVANE_TOKEN_BUILDER_H
#define TELVANE_TOKEN_BUILDER_H

#include "base/buffer.h"
#include "base/failure.h"
#include "telvane.h"
#include "tokens/token_index.h"

#include <stdint.h>

namespace telvane {

// The kind of a hole in a fixed run (tokens/fixed_code.h), which the run's
// writer fills; never handed out.
constexpr uint8_t kCodeHole = 0xFF;

// A fixed run of output: its tokens, whose identifiers' texts lie in
// `text` in token order, and the number of holes among them.
struct CodeRun {
    const telvane_token *tokens;
    size_t token_count;
    Text text;
    uint32_t holes;
    uint32_t words; // identifiers, numbered from 1 in their `value`
};

// What fills one hole: an identifier of the input, re-emitted exactly as
// declared, or the value of a string literal.
struct CodeHole {
    CodeHole(TokenIndex input_index) : ref(input_index) {}
    explicit CodeHole(Text value) : string(value), is_string(true) {}
    TokenIndex ref = kNoToken;
    Text string;
    bool is_string = false;
};

class TokenBuilder {
public:
    explicit TokenBuilder(Failure &failure) : failure_(failure) {}

    // Reserves room for `tokens` tokens and `text_bytes` of text. False
    // when memory ran out, which is recorded.
    bool reserve(size_t tokens, size_t text_bytes);

    // Appends the run, its holes filled by `holes` in order, one for each.
    void code(const CodeRun &run, const CodeHole *holes, size_t hole_count);
    template <size_t N>
    void code(const CodeRun &run, const CodeHole (&holes)[N]) {
        code(run, holes, N);
    }
    void code(const CodeRun &run) { code(run, nullptr, 0); }

    const Array<telvane_token> &tokens() const { return tokens_; }
    const TextBuffer &text() const { return text_; }
    // Hand the storage to the caller, who releases it with free().
    telvane_token *take_tokens() { return tokens_.take_storage(); }
    char *take_text() { return text_.take_storage(); }

private:
    uint32_t add_text(Text s);
    struct Placed {
        const telvane_token *run;
        uint32_t offset;     // of its text in the arena
        uint32_t first_word; // its identifiers' numbers, less one
    };
    // Where `run`'s text and numbers are, given on its first use.
    Placed placed(const CodeRun &run);

    // The expanders' own code decides how deep groups nest, no input does.
    static constexpr uint8_t kMaxDepth = 16;
    // Each writer has a handful of runs; kept by their tokens' address.
    static constexpr uint8_t kMaxPlaced = 8;

    Failure &failure_;
    Array<telvane_token> tokens_;
    TextBuffer text_;
    telvane_delimiter open_[kMaxDepth] = {}; // the groups still open
    uint8_t depth_ = 0;
    Placed placed_[kMaxPlaced] = {};
    uint8_t placed_count_ = 0;
    uint32_t words_ = 0; // numbers given
};

} // namespace telvane

#endif
