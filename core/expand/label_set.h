// The EncodeLabelSet expander: one label per named field, or the field's
// own label set for fields marked `#[telvane(flatten)]`. Every field's
// attribute is read and checked first; only then are the tokens written.
#ifndef TELVANE_LABEL_SET_H
#define TELVANE_LABEL_SET_H

#include "parse/decl.h"
#include "tokens/checked_tokens.h"
#include "tokens/keywords.h"
#include "tokens/token_builder.h"

#include <cstddef>

namespace telvane {

struct KeywordIdentifier {
    Text keyword;
    Text raw; // always "r#" + keyword
};

// One row for each LABEL row of the keyword table.
#define TELVANE_LABEL_COUNT_ROW(word, classes)                                 \
    +1 // NOLINT(bugprone-macro-parentheses): a term of the sum, not a value
#define TELVANE_LABEL_NO_ROW(word, classes)
constexpr size_t kKeywordIdentifierCount =
    0 TELVANE_KEYWORDS(TELVANE_LABEL_COUNT_ROW, TELVANE_LABEL_NO_ROW);
#undef TELVANE_LABEL_COUNT_ROW
#undef TELVANE_LABEL_NO_ROW

// The words whose raw field names lose their "r#" in label keys.
extern const KeywordIdentifier KEYWORD_IDENTIFIERS[kKeywordIdentifierCount];

// The label key for a field named `name` (its text as rendered, "r#"
// included).
Text label_key_name(Text name);

// What an expansion writes, in tokens and bytes of text, so that its output
// is reserved once: the fixed frame, and each field by its mode (a plain
// field's key comes on top). A test pins every figure.
constexpr size_t kLabelSetTokens = 84;
constexpr size_t kLabelSetText = 246;
constexpr size_t kPlainFieldTokens = 69;
constexpr size_t kPlainFieldText = 263;
constexpr size_t kFlattenFieldTokens = 14;
constexpr size_t kFlattenFieldText = 31;

// Writes the expansion to `out`; a failure goes to `failure`, and the
// output is not to be used then.
void expand_label_set(const CheckedTokens &in, const TypeDecl &decl,
                      Failure &failure, TokenBuilder &out);

} // namespace telvane

#endif
