// The EncodeLabelSet expander: one label per named field, or the field's
// own label set for fields marked `#[telvane(flatten)]`. The plan
// (plan.h) checks the declaration first; only then are the tokens written.
#ifndef TELVANE_LABEL_SET_H
#define TELVANE_LABEL_SET_H

#include "expand/plan.h"
#include "parse/decl.h"
#include "tokens/checked_tokens.h"
#include "tokens/token_builder.h"

#include <stddef.h>

namespace telvane {

// Writes the planned expansion to `out`; it fails only when memory runs
// out (or the output outgrows the ABI's offsets).
void write_label_set(const LabelSetPlan &plan, TokenBuilder &out);

// Plans, then writes, the expansion to `out`; a failure goes to
// `failure`, and the output is not to be used then.
void expand_label_set(const CheckedTokens &in, const TypeDecl &decl,
                      Failure &failure, TokenBuilder &out);

} // namespace telvane

#endif
