#include "expand/label_value.h"

#include "base/failure.h"
#include "expand/impl_parts.h"

namespace telvane {

void write_label_value(const LabelValuePlan &plan, TokenBuilder &out) {
    // Reserved once, exactly.
    if (!out.reserve(kLabelValueTokens + kArmTokens * plan.variant_count,
                     kLabelValueText + kArmText * plan.variant_count))
        return;

    impl_header(out, "EncodeLabelValue", plan.name);
    out.open(TELVANE_BRACE);
    {
        encode_fn_start(out);
        out.ident("encoder");
        out.punct(':');
        out.punct('&');
        out.ident("mut");
        out.path("telvane_client", "encoding", "LabelValueEncoder");
        out.close();
        result_return_type(out);
        out.open(TELVANE_BRACE);
        {
            out.ident("use");
            out.path("std", "fmt", "Write");
            out.punct(';');

            out.ident("match");
            out.ident("self");
            out.open(TELVANE_BRACE);
            for (size_t i = 0; i < plan.variant_count; ++i) {
                const VariantDecl &v = plan.variants[i];
                out.ident_ref(plan.name);
                out.op("::");
                out.ident_ref(v.name);
                out.op("=>");
                out.ident("encoder");
                out.punct('.');
                out.ident("write_str");
                out.open(TELVANE_PAREN);
                out.ident("stringify");
                out.punct('!');
                out.open(TELVANE_PAREN);
                out.ident_ref(v.name);
                out.close();
                out.close();
                out.punct('?');
                out.punct(',');
            }
            out.close();

            ok_unit(out);
        }
        out.close();
    }
    out.close();
}

void expand_label_value(const CheckedTokens &, const TypeDecl &decl,
                        Failure &failure, TokenBuilder &out) {
    LabelValuePlan plan;
    if (plan_label_value(decl, failure, plan))
        write_label_value(plan, out);
}

} // namespace telvane
