// What the core needs from the compiler beyond standard C++: attributes to
// keep rare paths out of line and tiny accessors inline, and the check of
// the core's invariants.
//
// TELVANE_CHECK(cond) stops the process when `cond` is false: a broken
// invariant means a fault in the core, not bad input, so it is no failure
// message. It is on where tests and fuzzers run (CMake defines
// TELVANE_CHECKS) and compiles to nothing in the build the crate ships.
#ifndef TELVANE_CONFIG_H
#define TELVANE_CONFIG_H

#if defined(_MSC_VER)
#define TELVANE_NOINLINE __declspec(noinline)
#else
#define TELVANE_NOINLINE __attribute__((noinline))
#endif

// On the tiny accessors the core calls everywhere: inlined even at -O0,
// where a call costs more than their body (cargo builds a proc macro at
// -O0 unless the user asks for more). MSVC inlines nothing at /Od.
#if defined(__GNUC__)
#define TELVANE_INLINE __attribute__((always_inline))
#else
#define TELVANE_INLINE
#endif

// The byte copy and compare, as the compilers' builtins where they have
// them: <string.h> would cost every unit more to compile than its own use.
#if defined(__GNUC__)
#define TELVANE_MEMCPY __builtin_memcpy
#define TELVANE_MEMCMP __builtin_memcmp
#else
#include <string.h>
#define TELVANE_MEMCPY memcpy
#define TELVANE_MEMCMP memcmp
#endif

#if defined(TELVANE_CHECKS)
#include <stdio.h>
#include <stdlib.h>

namespace telvane {
// Out of line and cold: the checks sit in the smallest, hottest functions.
[[noreturn]] TELVANE_NOINLINE inline void
check_failed(const char *file, int line, const char *what) {
    fprintf(stderr, "%s:%d: telvane core check failed: %s\n", file, line, what);
    abort();
}
} // namespace telvane
#define TELVANE_CHECK(cond)                                                    \
    ((cond) ? static_cast<void>(0)                                             \
            : ::telvane::check_failed(__FILE__, __LINE__, #cond))
#else
// Not evaluated, but its names stay used: a parameter only a check reads
// draws no warning.
#define TELVANE_CHECK(cond) static_cast<void>(sizeof(cond))
#endif

#endif
