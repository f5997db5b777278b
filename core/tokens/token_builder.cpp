#include "tokens/token_builder.h"

#include "base/failure.h"

namespace telvane {

bool TokenBuilder::reserve(size_t tokens, size_t text_bytes) {
    text_.reserve(text_bytes);
    if (tokens_.reserve(tokens) && !text_.lost())
        return true;
    failure_.out_of_memory();
    return false;
}

uint32_t TokenBuilder::add_text(Text s) {
    // Offsets are 32-bit on the ABI. An expansion that outgrows them fails
    // as running out of memory does: the input token buffer was well formed.
    if (s.size() >= UINT32_MAX - text_.size()) {
        failure_.fail("telvane-derive: output too large");
        return 0;
    }
    auto offset = static_cast<uint32_t>(text_.size());
    if (text_.append(s).lost())
        failure_.out_of_memory();
    return offset;
}

TokenBuilder::Placed TokenBuilder::placed(const CodeRun &run) {
    for (uint8_t i = 0; i < placed_count_; ++i)
        if (placed_[i].run == run.tokens)
            return placed_[i];
    Placed p{run.tokens, add_text(run.text), words_};
    words_ += run.words;
    // A writer with more runs than the table holds gets their text and
    // numbers again: still right, only longer.
    if (placed_count_ < kMaxPlaced)
        placed_[placed_count_++] = p;
    return p;
}

void TokenBuilder::code(const CodeRun &run, const CodeHole *holes,
                        size_t hole_count) {
    TELVANE_CHECK(hole_count == run.holes);
    // After a failure the output is never handed out: nothing more is
    // written, so no run closes a group that a failed one did not open.
    if (failure_.failed())
        return;
    size_t first = tokens_.size();
    if (!tokens_.append(run.tokens, run.token_count)) {
        failure_.out_of_memory();
        return;
    }
    Placed at = run.words == 0 ? Placed{} : placed(run);
    const CodeHole *hole = holes;
    telvane_token *end = tokens_.data() + tokens_.size();
    for (telvane_token *t = tokens_.data() + first; t != end; ++t) {
        switch (t->kind) {
        case TELVANE_IDENT:
            t->text_offset += at.offset;
            t->value += at.first_word;
            break;
        case TELVANE_OPEN:
            TELVANE_CHECK(depth_ < kMaxDepth);
            open_[depth_++] = static_cast<telvane_delimiter>(t->delimiter);
            break;
        case TELVANE_CLOSE:
            TELVANE_CHECK(depth_ > 0 && open_[depth_ - 1] == t->delimiter);
            --depth_;
            break;
        case kCodeHole:
            if (hole->is_string) {
                t->kind = TELVANE_STRING;
                t->text_offset = add_text(hole->string);
                t->text_len = static_cast<uint32_t>(hole->string.size());
            } else {
                t->kind = TELVANE_IDENT_REF;
                t->value = hole->ref.value;
                t->text_offset = 0;
            }
            ++hole;
            break;
        default: break;
        }
    }
}

} // namespace telvane
