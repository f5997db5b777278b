// The declaration parser. Every failure throws the parse-failure message:
// "called `Result::unwrap()` on an `Err` value: " followed by a debug
// rendering of what was expected and found.
#ifndef TELVANE_PARSER_H
#define TELVANE_PARSER_H

#include "parse/decl.h"
#include "parse/input.h"

namespace telvane {

// Parses the whole input as one struct, enum or union declaration.
TypeDecl parse_type_decl(const Input &in);

} // namespace telvane

#endif
