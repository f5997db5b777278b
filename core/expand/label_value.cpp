#include "expand/label_value.h"

#include "base/failure.h"
#include "expand/impl_parts.h"

namespace telvane {

void expand_label_value(const CheckedTokens &, const TypeDecl &decl,
                        Failure &failure, TokenBuilder &out) {
    if (decl.kind == BodyKind::Struct)
        return failure.fail("Can not derive EncodeLabel for struct.");
    if (decl.kind == BodyKind::Union)
        return failure.fail("Can not derive Encode for union.");

    // Reserved once, exactly.
    out.reserve(kLabelValueTokens + kArmTokens * decl.variants.size(),
                kLabelValueText + kArmText * decl.variants.size());
    if (failure.failed())
        return;

    impl_header(out, "EncodeLabelValue", decl.name);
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
            for (const VariantDecl &v : decl.variants) {
                out.ident_ref(decl.name);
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

} // namespace telvane
