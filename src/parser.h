// The declaration parser and the two attribute operations. Every failure
// throws the parse-failure message: "called `Result::unwrap()` on an `Err`
// value: " followed by a debug rendering of what was expected and found.
#ifndef TELVANE_PARSER_H
#define TELVANE_PARSER_H

#include "decl.h"
#include "input.h"

namespace telvane {

// Parses the whole input as one struct, enum or union declaration.
TypeDecl parse_type_decl(const Input &in);

// True when the attribute's path is exactly the single identifier `word`:
// no leading `::`, one segment.
bool attr_path_is(const Input &in, const AttrDecl &attr, Text word);

// The attribute's delimited argument list as exactly one identifier (not a
// keyword); returns its token index.
uint32_t attr_single_ident(const Input &in, const AttrDecl &attr);

// True for the words that can never be an identifier (strict and reserved
// keywords, and `_`).
bool is_keyword(Text word);

} // namespace telvane

#endif
