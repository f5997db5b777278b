// The declaration parser. Every failure records the parse-failure message:
// "called `Result::unwrap()` on an `Err` value: " followed by a debug
// rendering of what was expected and found.
#ifndef TELVANE_PARSER_H
#define TELVANE_PARSER_H

#include "base/failure.h"
#include "parse/decl.h"
#include "tokens/checked_tokens.h"

namespace telvane {

// Parses the whole input as one struct, enum or union declaration into
// `d`; false when it recorded a failure in `failure`.
[[nodiscard]] bool parse_type_decl(const CheckedTokens &in, Failure &failure,
                                   TypeDecl &d);

} // namespace telvane

#endif
