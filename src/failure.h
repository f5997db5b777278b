// The core's one failure mechanism: an expansion that meets bad input throws
// a Failure carrying the message; only the C ABI entry catches it.
#ifndef TELVANE_FAILURE_H
#define TELVANE_FAILURE_H

#include <string>
#include <utility>

namespace telvane {

struct Failure {
    enum class Kind { Expansion, Malformed };
    Kind kind;
    std::string message;
};

// A fixed message of an expander (a wrong shape or attribute).
[[noreturn]] inline void fail(std::string message) {
    throw Failure{Failure::Kind::Expansion, std::move(message)};
}

// A token buffer that is not a well-formed token tree.
[[noreturn]] inline void fail_malformed(std::string message) {
    throw Failure{Failure::Kind::Malformed, std::move(message)};
}

} // namespace telvane

#endif
