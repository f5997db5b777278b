#include "expand/label_set.h"

#include "base/failure.h"
#include "expand/impl_parts.h"
#include "parse/attr.h"
#include "tokens/keywords.h"

namespace telvane {

#define TELVANE_LABEL_ROW(word, classes) {#word, "r#" #word},
#define TELVANE_NO_ROW(word, classes)
const KeywordIdentifier KEYWORD_IDENTIFIERS[kKeywordIdentifierCount] = {
    TELVANE_KEYWORDS(TELVANE_LABEL_ROW, TELVANE_NO_ROW)};
#undef TELVANE_LABEL_ROW
#undef TELVANE_NO_ROW

Text label_key_name(Text name) {
    for (const KeywordIdentifier &k : KEYWORD_IDENTIFIERS)
        if (k.raw == name)
            return k.keyword;
    return name;
}

namespace {

// One field as the expansion writes it, decided before anything is
// written: a label keyed by its name, or its own label set in place.
enum class FieldMode : uint8_t { Plain, Flatten };

struct LabelField {
    TokenIndex name;
    FieldMode mode;
    Text key; // a plain field's label key
};

// The mode the field's first `telvane` attribute asks for; fails on any
// argument but `flatten` (the mode returned is not to be used then).
FieldMode field_mode(const CheckedTokens &in, const TypeDecl &decl,
                     Failure &failure, const FieldDecl &f) {
    for (const AttrDecl &attr : decl.attributes_in(f.attributes)) {
        if (!attr_path_is(in, failure, attr, "telvane"))
            continue;
        TokenIndex ident =
            attr_single_ident(in, failure, attr, "#[telvane(flatten)]");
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

// Every field's mode, in declaration order, into `fields`: the first
// field that fails ends the expansion, before any token is written.
bool label_fields(const CheckedTokens &in, const TypeDecl &decl,
                  Failure &failure, Array<LabelField> &fields) {
    if (!fields.reserve(decl.fields.size())) {
        failure.out_of_memory();
        return false;
    }
    for (const FieldDecl &f : decl.fields) {
        FieldMode mode = field_mode(in, decl, failure, f);
        if (failure.failed())
            return false;
        if (!fields.push_back(
                {f.name, mode, label_key_name(in.text(f.name))})) {
            failure.out_of_memory();
            return false;
        }
    }
    return true;
}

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
void field_label_tokens(const LabelField &field, TokenBuilder &out) {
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

void expand_label_set(const CheckedTokens &in, const TypeDecl &decl,
                      Failure &failure, TokenBuilder &out) {
    if (decl.kind == BodyKind::Enum)
        return failure.fail("Can not derive Encode for enum.");
    if (decl.kind == BodyKind::Union)
        return failure.fail("Can not derive Encode for union.");
    if (decl.shape == FieldShape::Unnamed)
        return failure.fail(
            "Can not derive Encode for struct with unnamed fields.");
    if (decl.shape == FieldShape::Unit)
        return failure.fail(
            "Can not derive Encode for struct with unit field.");

    Array<LabelField> fields;
    if (!label_fields(in, decl, failure, fields))
        return;

    // Reserved once, exactly.
    size_t tokens = kLabelSetTokens;
    size_t text = kLabelSetText;
    for (const LabelField &f : fields) {
        if (f.mode == FieldMode::Flatten) {
            tokens += kFlattenFieldTokens;
            text += kFlattenFieldText;
        } else {
            tokens += kPlainFieldTokens;
            text += kPlainFieldText + f.key.size();
        }
    }
    out.reserve(tokens, text);
    if (failure.failed())
        return;

    impl_header(out, "EncodeLabelSet", decl.name);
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
            for (const LabelField &f : fields)
                field_label_tokens(f, out);
            ok_unit(out);
        }
        out.close();
    }
    out.close();
}

} // namespace telvane
