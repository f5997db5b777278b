/*
 * Turns an enum into a Rust impl of `EncodeLabelValue` whose match writes the matched variant's
 * own name. The plan comes first, and only if it succeeds does the writer emit a fixed start, one
 * arm for each variant and a fixed end.
 */
#include "expand/label_value.h"

#include "base/failure.h"
#include "tokens/fixed_code.h"

namespace telvane {

namespace {

// Before the match arms.
constexpr auto kLabelValueStart = TELVANE_FIXED_CODE(
    "impl telvane_client::encoding::EncodeLabelValue for #name {"
    "fn encode(&self, encoder: &mut telvane_client::encoding::LabelValueEncoder)"
    "-> std::result::Result<(), std::fmt::Error> {"
    "use std::fmt::Write;"
    "match self {");

// One variant's arm.
constexpr auto kArm = TELVANE_FIXED_CODE(
    "#name::#variant => encoder.write_str(stringify!(#variant))?,");

constexpr auto kLabelValueEnd = TELVANE_FIXED_CODE("} Ok(()) } }");

} // namespace

void write_label_value(const LabelValuePlan &plan, TokenBuilder &out) {
    // Reserved once, exactly: the runs below, each run's text once (the
    // builder writes it once).
    size_t arms = plan.variant_count;
    // With three variants the arm's tokens count three times but its text once; with none, neither
    // is counted. A failed reservation returns before anything is written.
    if (!out.reserve(kLabelValueStart.token_count + kArm.token_count * arms +
                         kLabelValueEnd.token_count,
                     kLabelValueStart.text_size +
                         (arms == 0 ? 0 : kArm.text_size) +
                         kLabelValueEnd.text_size))
        return;

    out.code(kLabelValueStart, {plan.name});
    for (size_t i = 0; i < arms; ++i) {
        TokenIndex variant = plan.variants[i].name;
        // One token for each placeholder of the arm, in the order they stand there: `#name`, then
        // `#variant` twice.
        out.code(kArm, {plan.name, variant, variant});
    }
    out.code(kLabelValueEnd);
}

void expand_label_value(const CheckedTokens &, const TypeDecl &decl,
                        Failure &failure, TokenBuilder &out) {
    LabelValuePlan plan;
    // On false the writer never runs, so a rejected declaration adds nothing to `out`.
    if (plan_label_value(decl, failure, plan))
        write_label_value(plan, out);
}

} // namespace telvane
