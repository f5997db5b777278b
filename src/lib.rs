// The README is the crate's documentation, so the crate page and the docs
// cannot drift; its first line is the crate's documentation line.
#![doc = include_str!("../README.md")]
// The README's example is what users paste into their crates, so an import
// it leaves unused fails its doc-test; rustdoc allows the other unused
// lints in doc-tests, and they stay allowed.
#![doc(test(attr(deny(warnings), warn(unused_imports))))]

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
