/*
 * Generates the label-set impl for a struct in two phases: plan_label_set turns the checked tokens
 * and the parsed declaration into a plan, and write_label_set turns that plan into output tokens.
 * The output is assembled from fixed token runs whose holes take the struct's name, the field
 * names and the keys. Planning comes first, so a plan that fails leaves the builder unwritten.
 */
#include "expand/label_set.h"

#include "base/failure.h"
#include "tokens/fixed_code.h"

namespace telvane {

namespace {

// Before the fields' statements.
constexpr auto kLabelSetStart = TELVANE_FIXED_CODE(
    "impl telvane_client::encoding::EncodeLabelSet for #name {"
    "fn encode(&self, mut encoder: telvane_client::encoding::LabelSetEncoder)"
    "-> std::result::Result<(), std::fmt::Error> {"
    "use telvane_client::encoding::EncodeLabel;"
    "use telvane_client::encoding::EncodeLabelKey;"
    "use telvane_client::encoding::EncodeLabelValue;");

// A field with its own label set.
constexpr auto kFlattenField =
    TELVANE_FIXED_CODE("EncodeLabelSet::encode(&self.#field, encoder)?;");

// A field as one label.
constexpr auto kPlainField = TELVANE_FIXED_CODE(
    "let mut label_encoder = encoder.encode_label();"
    "let mut label_key_encoder = label_encoder.encode_label_key()?;"
    "EncodeLabelKey::encode(&#key, &mut label_key_encoder)?;"
    "let mut label_value_encoder = label_key_encoder.encode_label_value()?;"
    "EncodeLabelValue::encode(&self.#field, &mut label_value_encoder)?;"
    "label_value_encoder.finish()?;");

constexpr auto kLabelSetEnd = TELVANE_FIXED_CODE("Ok(()) } }");

} // namespace

void write_label_set(const LabelSetPlan &plan, TokenBuilder &out) {
    // Reserved once, exactly: the runs below, each run's text once (the
    // builder writes it once), and each plain field's key.
    size_t tokens = kLabelSetStart.token_count + kLabelSetEnd.token_count;
    size_t text = kLabelSetStart.text_size + kLabelSetEnd.text_size;
    bool flatten = false, plain = false;
    // Must branch as the writing loop below does, or the reservation no longer matches what is
    // written.
    for (const FieldPlan &f : plan.fields) {
        if (f.mode == FieldMode::Flatten) {
            tokens += kFlattenField.token_count;
            flatten = true;
        } else {
            tokens += kPlainField.token_count;
            text += f.key.size();
            plain = true;
        }
    }
    // With two plain fields keyed by 3 and 5 bytes and no flattened one, this adds the plain run's
    // text once to the 8 key bytes, while its tokens were counted twice.
    text += (flatten ? kFlattenField.text_size : 0) +
            (plain ? kPlainField.text_size : 0);
    if (!out.reserve(tokens, text))
        return;

    out.code(kLabelSetStart, {plan.name});
    for (const FieldPlan &f : plan.fields) {
        // Holes fill in the order they stand in the run: #key before #field in the plain one.
        if (f.mode == FieldMode::Flatten)
            out.code(kFlattenField, {f.name});
        else
            out.code(kPlainField, {CodeHole(f.key), f.name});
    }
    out.code(kLabelSetEnd);
}

void expand_label_set(const CheckedTokens &in, const TypeDecl &decl,
                      Failure &failure, TokenBuilder &out) {
    LabelSetPlan plan;
    if (plan_label_set(in, decl, failure, plan))
        write_label_set(plan, out);
}

} // namespace telvane
