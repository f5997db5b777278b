/*
 * Decides what each derive will write and turns down the declarations it can't handle. A label set
 * has its shape checked, then its fields read one by one into a name, a mode and a key; a label
 * value needs only the shape check and a view of the variants. Failures collect in the caller's
 * Failure, which is tested after each step that may set it, so a plan is complete only when its
 * function returns true.
 */
#include "expand/plan.h"

#include "parse/attr.h"

namespace telvane {

// The adjacent literals join, so a row for the word `type` would become {"type", "r#type"}. The
// header counts the same rows of the same table, which keeps the array's size in step.
#define TELVANE_LABEL_ROW(word, classes) {#word, "r#" #word},
#define TELVANE_NO_ROW(word, classes)
const KeywordIdentifier KEYWORD_IDENTIFIERS[kKeywordIdentifierCount] = {
    TELVANE_KEYWORDS(TELVANE_LABEL_ROW, TELVANE_NO_ROW)};
#undef TELVANE_LABEL_ROW
#undef TELVANE_NO_ROW

// Only a raw name found in the table is shortened; any other name, raw or not, comes back
// unchanged.
Text label_key_name(Text name) {
    for (const KeywordIdentifier &k : KEYWORD_IDENTIFIERS)
        if (k.raw == name)
            return k.keyword;
    return name;
}

namespace {

// The mode the field's first `telvane` attribute asks for; fails on any
// argument but `flatten` (the mode returned is not to be used then).
FieldMode field_mode(const CheckedTokens &in, const TypeDecl &decl,
                     Failure &failure, const FieldDecl &f) {
    for (const AttrDecl &attr : decl.attributes_in(f.attributes)) {
        if (!attr_path_is(in, failure, attr, "telvane"))
            continue;
        TokenIndex ident =
            attr_single_ident(in, failure, attr, "#[telvane(flatten)]");
        // attr_single_ident has already recorded the failure; Plain only fills the return value.
        if (ident == kNoToken)
            return FieldMode::Plain;
        Text arg = in.text(ident);
        if (arg == "flatten")
            return FieldMode::Flatten;
        TextBuffer m;
        m.append("Provided attribute '")
            .append(arg)
            .append("', but only 'flatten' is supported");
        failure.fail(static_cast<TextBuffer &&>(m));
        return FieldMode::Plain;
    }
    return FieldMode::Plain;
}

} // namespace

bool plan_label_set(const CheckedTokens &in, const TypeDecl &decl,
                    Failure &failure, LabelSetPlan &plan) {
    if (decl.kind == BodyKind::Enum)
        failure.fail("Can not derive Encode for enum.");
    else if (decl.kind == BodyKind::Union)
        failure.fail("Can not derive Encode for union.");
    else if (decl.shape == FieldShape::Unnamed)
        failure.fail("Can not derive Encode for struct with unnamed fields.");
    else if (decl.shape == FieldShape::Unit)
        failure.fail("Can not derive Encode for struct with unit field.");
    if (failure.failed())
        return false;

    plan.name = decl.name;
    if (!plan.fields.reserve(decl.fields.size())) {
        failure.out_of_memory();
        return false;
    }
    for (const FieldDecl &f : decl.fields) {
        FieldMode mode = field_mode(in, decl, failure, f);
        // Tested before `mode` is used, since a failed field_mode also returns Plain.
        if (failure.failed())
            return false;
        // A flattened field has no key of its own, so its key stays empty.
        Text key =
            mode == FieldMode::Plain ? label_key_name(in.text(f.name)) : Text();
        if (!plan.fields.push_back({f.name, mode, key})) {
            failure.out_of_memory();
            return false;
        }
    }
    return true;
}

bool plan_label_value(const TypeDecl &decl, Failure &failure,
                      LabelValuePlan &plan) {
    if (decl.kind == BodyKind::Struct)
        failure.fail("Can not derive EncodeLabel for struct.");
    else if (decl.kind == BodyKind::Union)
        failure.fail("Can not derive Encode for union.");
    if (failure.failed())
        return false;
    plan.name = decl.name;
    // Borrowed, not copied: `decl` must outlive the plan's use by write_label_value.
    plan.variants = decl.variants.data();
    plan.variant_count = decl.variants.size();
    return true;
}

} // namespace telvane
