// The core's one failure mechanism: an expansion that meets bad input throws
// a Failure carrying the message; only the C ABI entry catches it.
#ifndef TELVANE_FAILURE_H
#define TELVANE_FAILURE_H

#include "base/buffer.h"

namespace telvane {

struct Failure {
    enum class Kind { Expansion, Malformed };

    Failure(Kind k, TextBuffer &&m)
        : kind(k), message(static_cast<TextBuffer &&>(m)) {}
    // A thrown type must be copyable; the core itself only moves it.
    Failure(const Failure &other)
        : kind(other.kind), message(other.message.copy()) {}
    Failure(Failure &&) = default;
    Failure &operator=(const Failure &) = delete;
    Failure &operator=(Failure &&) = delete;
    ~Failure() = default;

    Kind kind;
    TextBuffer message;
};

// A fixed message of an expander (a wrong shape or attribute).
[[noreturn]] inline void fail(TextBuffer &&message) {
    throw Failure(Failure::Kind::Expansion,
                  static_cast<TextBuffer &&>(message));
}
[[noreturn]] inline void fail(Text message) { fail(TextBuffer(message)); }

// A token buffer that is not a well-formed token tree.
[[noreturn]] inline void fail_malformed(TextBuffer &&message) {
    throw Failure(Failure::Kind::Malformed,
                  static_cast<TextBuffer &&>(message));
}
[[noreturn]] inline void fail_malformed(Text message) {
    fail_malformed(TextBuffer(message));
}

} // namespace telvane

#endif
