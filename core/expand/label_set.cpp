#include "expand/label_set.h"

#include "base/failure.h"
#include "expand/impl_parts.h"

namespace telvane {

namespace {

// `#receiver.#method()?;`, or without `?` when `try_` is false.
void call_statement(TokenBuilder &out, Text receiver, Text method, bool try_) {
    out.ident(receiver);
    out.punct('.');
    out.ident(method);
    out.open(TELVANE_PAREN);
    out.close();
    if (try_)
        out.punct('?');
    out.punct(';');
}

// `let mut #local = #receiver.#method()?;`
void let_statement(TokenBuilder &out, Text local, Text receiver, Text method,
                   bool try_) {
    out.ident("let");
    out.ident("mut");
    out.ident(local);
    out.punct('=');
    call_statement(out, receiver, method, try_);
}

// `&self.#field`
void self_field(TokenBuilder &out, TokenIndex field) {
    out.punct('&');
    out.ident("self");
    out.punct('.');
    out.ident_ref(field);
}

// The statements for one field.
void field_label_tokens(const FieldPlan &field, TokenBuilder &out) {
    if (field.mode == FieldMode::Flatten) {
        out.path("EncodeLabelSet", "encode");
        out.open(TELVANE_PAREN);
        self_field(out, field.name);
        out.punct(',');
        out.ident("encoder");
        out.close();
        out.punct('?');
        out.punct(';');
        return;
    }

    let_statement(out, "label_encoder", "encoder", "encode_label", false);
    let_statement(out, "label_key_encoder", "label_encoder", "encode_label_key",
                  true);

    out.path("EncodeLabelKey", "encode");
    out.open(TELVANE_PAREN);
    out.punct('&');
    out.string(field.key);
    out.punct(',');
    out.punct('&');
    out.ident("mut");
    out.ident("label_key_encoder");
    out.close();
    out.punct('?');
    out.punct(';');

    let_statement(out, "label_value_encoder", "label_key_encoder",
                  "encode_label_value", true);

    out.path("EncodeLabelValue", "encode");
    out.open(TELVANE_PAREN);
    self_field(out, field.name);
    out.punct(',');
    out.punct('&');
    out.ident("mut");
    out.ident("label_value_encoder");
    out.close();
    out.punct('?');
    out.punct(';');

    call_statement(out, "label_value_encoder", "finish", true);
}

// `use telvane_client::encoding::#name;`
void use_encoding(TokenBuilder &out, Text name) {
    out.ident("use");
    out.path("telvane_client", "encoding", name);
    out.punct(';');
}

} // namespace

void write_label_set(const LabelSetPlan &plan, TokenBuilder &out) {
    // Reserved once, exactly.
    size_t tokens = kLabelSetTokens;
    size_t text = kLabelSetText;
    for (const FieldPlan &f : plan.fields) {
        if (f.mode == FieldMode::Flatten) {
            tokens += kFlattenFieldTokens;
            text += kFlattenFieldText;
        } else {
            tokens += kPlainFieldTokens;
            text += kPlainFieldText + f.key.size();
        }
    }
    if (!out.reserve(tokens, text))
        return;

    impl_header(out, "EncodeLabelSet", plan.name);
    out.open(TELVANE_BRACE);
    {
        encode_fn_start(out);
        out.ident("mut");
        out.ident("encoder");
        out.punct(':');
        out.path("telvane_client", "encoding", "LabelSetEncoder");
        out.close();
        result_return_type(out);
        out.open(TELVANE_BRACE);
        {
            use_encoding(out, "EncodeLabel");
            use_encoding(out, "EncodeLabelKey");
            use_encoding(out, "EncodeLabelValue");
            for (const FieldPlan &f : plan.fields)
                field_label_tokens(f, out);
            ok_unit(out);
        }
        out.close();
    }
    out.close();
}

void expand_label_set(const CheckedTokens &in, const TypeDecl &decl,
                      Failure &failure, TokenBuilder &out) {
    LabelSetPlan plan;
    if (plan_label_set(in, decl, failure, plan))
        write_label_set(plan, out);
}

} // namespace telvane
