// The EncodeLabelValue expander: one match arm per enum variant.
#ifndef TELVANE_LABEL_VALUE_H
#define TELVANE_LABEL_VALUE_H

#include "expand/plan.h"
#include "parse/decl.h"
#include "tokens/checked_tokens.h"
#include "tokens/token_builder.h"

#include <stddef.h>

namespace telvane {

// Writes the planned expansion to `out`; it fails only when memory runs
// out (or the output outgrows the ABI's offsets).
void write_label_value(const LabelValuePlan &plan, TokenBuilder &out);

// Plans, then writes, the expansion to `out`; a failure goes to
// `failure`, and the output is not to be used then.
void expand_label_value(const CheckedTokens &in, const TypeDecl &decl,
                        Failure &failure, TokenBuilder &out);

} // namespace telvane

#endif
