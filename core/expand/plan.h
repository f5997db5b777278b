// What each expansion writes, decided before a token is written: the
// declaration's shape is checked and every field's attribute read here, so
// that every failure of an expansion but running out of memory comes from
// this step, and the writers (label_set.*, label_value.*) only write.
#ifndef TELVANE_PLAN_H
#define TELVANE_PLAN_H

#include "base/array.h"
#include "base/failure.h"
#include "parse/decl.h"
#include "tokens/checked_tokens.h"
#include "tokens/keywords.h"

#include <stddef.h>
#include <stdint.h>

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

// A field of a label set: a label keyed by its name, or its own label set
// in place (`#[telvane(flatten)]`).
enum class FieldMode : uint8_t { Plain, Flatten };

struct FieldPlan {
    TokenIndex name;
    FieldMode mode;
    Text key; // a plain field's label key
};

struct LabelSetPlan {
    TokenIndex name = kNoToken;
    Array<FieldPlan> fields; // in declaration order
};

// Checks the shape, then every field's attribute in declaration order
// (the first failing field fails), into `plan`. False after a failure.
bool plan_label_set(const CheckedTokens &in, const TypeDecl &decl,
                    Failure &failure, LabelSetPlan &plan);

struct LabelValuePlan {
    TokenIndex name = kNoToken;
    const VariantDecl *variants = nullptr; // in declaration order
    size_t variant_count = 0;
};

// Checks the shape into `plan`, which views `decl`'s variants. False after
// a failure.
bool plan_label_value(const TypeDecl &decl, Failure &failure,
                      LabelValuePlan &plan);

} // namespace telvane

#endif
