//! The two derives of telvane-derive written as a derive is usually
//! written: syn parses the input, quote builds the output. bench/run.py
//! compiles it into a generated project in place of telvane-derive and
//! checks, before timing anything, that both expand that project alike.

extern crate proc_macro;

use proc_macro::TokenStream;
use proc_macro2::{Literal, TokenStream as TokenStream2};
use quote::quote;
use syn::{parse_macro_input, Data, DeriveInput, Field, Fields, Ident};

/// Keywords whose raw field names lose their `r#` in the label key.
const KEYWORDS: &[&str] = &[
    "as", "break", "const", "continue", "crate", "else", "enum", "extern", "false", "fn", "for",
    "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return",
    "static", "struct", "trait", "true", "type", "unsafe", "use", "where", "while", "async",
    "await", "dyn", "abstract", "become", "box", "do", "final", "macro", "override", "priv",
    "typeof", "unsized", "virtual", "yield", "try",
];

#[proc_macro_derive(EncodeLabelSet, attributes(telvane))]
pub fn derive_encode_label_set(input: TokenStream) -> TokenStream {
    let ast = parse_macro_input!(input as DeriveInput);
    let name = &ast.ident;
    let fields = match &ast.data {
        Data::Enum(_) => panic!("Can not derive Encode for enum."),
        Data::Union(_) => panic!("Can not derive Encode for union."),
        Data::Struct(s) => match &s.fields {
            Fields::Named(named) => &named.named,
            Fields::Unnamed(_) => panic!("Can not derive Encode for struct with unnamed fields."),
            Fields::Unit => panic!("Can not derive Encode for struct with unit field."),
        },
    };
    let statements: TokenStream2 = fields.iter().map(field_statements).collect();
    quote! {
        impl telvane_client::encoding::EncodeLabelSet for #name {
            fn encode(&self, mut encoder: telvane_client::encoding::LabelSetEncoder)
                -> std::result::Result<(), std::fmt::Error> {
                use telvane_client::encoding::EncodeLabel;
                use telvane_client::encoding::EncodeLabelKey;
                use telvane_client::encoding::EncodeLabelValue;
                #statements
                Ok(())
            }
        }
    }
    .into()
}

fn field_statements(field: &Field) -> TokenStream2 {
    let ident = field.ident.as_ref().expect("a named field has a name");
    let flatten = match field.attrs.iter().find(|a| a.path.is_ident("telvane")) {
        None => false,
        Some(attr) => {
            let arg = attr.parse_args::<Ident>().unwrap().to_string();
            if arg != "flatten" {
                panic!("Provided attribute '{}', but only 'flatten' is supported", arg);
            }
            true
        }
    };
    if flatten {
        return quote! {
            EncodeLabelSet::encode(&self.#ident, encoder)?;
        };
    }
    let text = ident.to_string();
    let key = match text.strip_prefix("r#") {
        Some(word) if KEYWORDS.contains(&word) => word.to_string(),
        _ => text,
    };
    let key = Literal::string(&key);
    quote! {
        let mut label_encoder = encoder.encode_label();
        let mut label_key_encoder = label_encoder.encode_label_key()?;
        EncodeLabelKey::encode(&#key, &mut label_key_encoder)?;
        let mut label_value_encoder = label_key_encoder.encode_label_value()?;
        EncodeLabelValue::encode(&self.#ident, &mut label_value_encoder)?;
        label_value_encoder.finish()?;
    }
}

#[proc_macro_derive(EncodeLabelValue)]
pub fn derive_encode_label_value(input: TokenStream) -> TokenStream {
    let ast = parse_macro_input!(input as DeriveInput);
    let name = &ast.ident;
    let variants = match &ast.data {
        Data::Struct(_) => panic!("Can not derive EncodeLabel for struct."),
        Data::Union(_) => panic!("Can not derive Encode for union."),
        Data::Enum(e) => &e.variants,
    };
    let arms = variants.iter().map(|v| {
        let variant = &v.ident;
        quote! {
            #name::#variant => encoder.write_str(stringify!(#variant))?,
        }
    });
    quote! {
        impl telvane_client::encoding::EncodeLabelValue for #name {
            fn encode(&self, encoder: &mut telvane_client::encoding::LabelValueEncoder)
                -> std::result::Result<(), std::fmt::Error> {
                use std::fmt::Write;
                match self {
                    #(#arms)*
                }
                Ok(())
            }
        }
    }
    .into()
}
