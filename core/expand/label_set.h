// The EncodeLabelSet expander: one label per named field, or the field's
// own label set for fields marked `#[telvane(flatten)]`.
#ifndef TELVANE_LABEL_SET_H
#define TELVANE_LABEL_SET_H

#include "expand/tokens.h"
#include "parse/decl.h"
#include "parse/input.h"

namespace telvane {

struct KeywordIdentifier {
    Text keyword;
    Text raw; // always "r#" + keyword
};

// The words whose raw field names lose their "r#" in label keys.
extern const KeywordIdentifier KEYWORD_IDENTIFIERS[48];

// The label key for a field named `name` (its text as rendered, "r#"
// included).
Text label_key_name(Text name);

// Appends the statements for one named field.
void field_label_tokens(const Input &in, const TypeDecl &decl,
                        const FieldDecl &field, TokenBuilder &out);

void expand_label_set(const Input &in, const TypeDecl &decl, TokenBuilder &out);

} // namespace telvane

#endif
