// The core's one failure mechanism. An expansion that meets bad input, or
// runs out of memory, records its failure here and returns; each caller
// sees it and returns in turn, up to the C ABI entry, the only place that
// reports it. The first failure recorded wins: one recorded after it, as
// a caller that goes on would meet, is dropped, and so is its message.
#ifndef TELVANE_FAILURE_H
#define TELVANE_FAILURE_H

#include "base/buffer.h"

#include <stdint.h>

namespace telvane {

class Failure {
public:
    enum class Kind : uint8_t { None, Expansion, Malformed, OutOfMemory };

    Failure() = default;
    Failure(const Failure &) = delete;
    Failure &operator=(const Failure &) = delete;

    Kind kind() const { return kind_; }
    TELVANE_INLINE bool failed() const { return kind_ != Kind::None; }
    // The message; empty when none was recorded or memory ran out.
    Text message() const { return message_.view(); }

    // The recording is out of line (base/base.cpp): the rare path, which
    // every unit takes.
    // A fixed message of an expander (a wrong shape or attribute).
    void fail(TextBuffer &&message);
    void fail(Text message);

    // A token buffer that is not a well-formed token tree.
    void fail_malformed(TextBuffer &&message);
    void fail_malformed(Text message);

    void out_of_memory();

    // Hands the message's bytes to the caller, who releases them with free().
    char *take_message() { return message_.take_storage(); }

private:
    void record(Kind kind, TextBuffer &&message);

    Kind kind_ = Kind::None;
    TextBuffer message_;
};

} // namespace telvane

#endif
