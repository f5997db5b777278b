// The EncodeLabelValue expander: one match arm per enum variant.
#ifndef TELVANE_LABEL_VALUE_H
#define TELVANE_LABEL_VALUE_H

#include "expand/tokens.h"
#include "parse/decl.h"
#include "parse/input.h"

namespace telvane {

void expand_label_value(const Input &in, const TypeDecl &decl,
                        TokenBuilder &out);

} // namespace telvane

#endif
