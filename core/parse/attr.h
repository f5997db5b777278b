// The two operations on an attribute that the expanders use: whether its
// path is one given word, and its argument list read as one identifier.
#ifndef TELVANE_ATTR_H
#define TELVANE_ATTR_H

#include "base/failure.h"
#include "parse/decl.h"
#include "tokens/checked_tokens.h"

#include <stdint.h>

namespace telvane {

// True when the attribute's path is exactly the single identifier `word`:
// no leading `::`, one segment.
bool attr_path_is(const CheckedTokens &in, Failure &failure,
                  const AttrDecl &attr, Text word);

// The attribute's delimited argument list as exactly one identifier (not a
// keyword); returns its token index. Otherwise records the parse-failure
// message, which names the attribute as written, what stands where it went
// wrong, and `allowed`, the form the caller takes (`#[a(b)]`), and returns
// kNoToken.
TokenIndex attr_single_ident(const CheckedTokens &in, Failure &failure,
                             const AttrDecl &attr, Text allowed);

} // namespace telvane

#endif
