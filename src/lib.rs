//! Derive crate for `telvane_client`.
//!
//! `#[derive(EncodeLabelSet)]` on a struct with named fields writes each
//! field as one label: the key is the field's name, the value the field's
//! own `EncodeLabelValue` encoding. A field marked `#[telvane(flatten)]`
//! writes its own label set in place instead. Raw field names of keywords
//! lose their `r#` in the key, so `r#type` is the label `type`.
//!
//! `#[derive(EncodeLabelValue)]` on an enum writes the variant's name.
//!
//! The statement written for a flattened field calls
//! `EncodeLabelSet::encode`, so the trait must be in scope where the derive
//! is used (importing it beside the derive macro of the same name is fine:
//! they live in different namespaces).
//!
//! ```
//! use telvane_client::encoding::EncodeLabelSet;
//! use telvane_client::encoding::{label_set_text, label_value_text};
//! use telvane_derive::{EncodeLabelSet, EncodeLabelValue};
//!
//! #[derive(EncodeLabelValue)]
//! enum Method {
//!     Get,
//!     Post,
//! }
//!
//! #[derive(EncodeLabelSet)]
//! struct Common {
//!     service: &'static str,
//! }
//!
//! #[derive(EncodeLabelSet)]
//! struct Labels {
//!     method: Method,
//!     r#type: String,
//!     #[telvane(flatten)]
//!     common: Common,
//!     status: u16,
//! }
//!
//! let labels = Labels {
//!     method: Method::Post,
//!     r#type: "json".to_string(),
//!     common: Common { service: "api" },
//!     status: 200,
//! };
//! assert_eq!(
//!     label_set_text(&labels).unwrap(),
//!     r#"method="Post",type="json",service="api",status="200""#
//! );
//! assert_eq!(label_value_text(&Method::Get).unwrap(), "Get");
//! ```
//!
//! Anything else fails at the derive with one of these messages:
//!
//! | derive | input | message |
//! |---|---|---|
//! | `EncodeLabelSet` | an enum | Can not derive Encode for enum. |
//! | `EncodeLabelSet` | a union | Can not derive Encode for union. |
//! | `EncodeLabelSet` | a tuple struct | Can not derive Encode for struct with unnamed fields. |
//! | `EncodeLabelSet` | a unit struct | Can not derive Encode for struct with unit field. |
//! | `EncodeLabelSet` | `#[telvane(skip)]` | Provided attribute 'skip', but only 'flatten' is supported |
//! | `EncodeLabelSet` | `#[telvane]`, `#[telvane = ".."]`, `#[telvane()]`, `#[telvane(a, b)]`, `#[telvane(type)]` | called \`Result::unwrap()\` on an \`Err\` value: ParseError { expected: .., found: .. } |
//! | `EncodeLabelValue` | a struct | Can not derive EncodeLabel for struct. |
//! | `EncodeLabelValue` | a union | Can not derive Encode for union. |
//!
//! The generated implementation names the type without its generic
//! parameters, so both derives are for non-generic types.

extern crate proc_macro;

mod abi;
mod bridge;

use proc_macro::TokenStream;

/// Derive `telvane_client::encoding::EncodeLabelSet`.
#[proc_macro_derive(EncodeLabelSet, attributes(telvane))]
pub fn derive_encode_label_set(input: TokenStream) -> TokenStream {
    bridge::expand(abi::Derive::LabelSet, input)
}

/// Derive `telvane_client::encoding::EncodeLabelValue`.
#[proc_macro_derive(EncodeLabelValue)]
pub fn derive_encode_label_value(input: TokenStream) -> TokenStream {
    bridge::expand(abi::Derive::LabelValue, input)
}
