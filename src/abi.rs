//! The Rust copy of the C ABI in `core/include/telvane.h`. The layouts are
//! asserted at compile time here and in `core/abi.cpp` against the same
//! numbers, so a change to one copy that the other does not follow fails
//! the build; the constants' values are compared with the header by a test.
//! Every name but `Derive` is the header's own, as bindings of a C library
//! keep them, so that a search for one finds both copies.
// The C structs keep their lower-case names.
#![allow(non_camel_case_types)]

use std::os::raw::{c_int, c_void};

/// The version of the ABI this copy describes: `telvane_expand` refuses a
/// caller of any other.
pub(crate) const TELVANE_ABI_VERSION: u32 = 2;

/// Text: in input, the identifier as rendered, `r#` included; in output, one
/// of the core's fixed words, never raw: an ASCII letter or `_`, then ASCII
/// letters, digits and `_` (the bridge refuses any other; names from the
/// input come back as `TELVANE_IDENT_REF`).
pub(crate) const TELVANE_IDENT: u8 = 0;
pub(crate) const TELVANE_PUNCT: u8 = 1;
pub(crate) const TELVANE_LITERAL: u8 = 2;
pub(crate) const TELVANE_OPEN: u8 = 3;
pub(crate) const TELVANE_CLOSE: u8 = 4;
pub(crate) const TELVANE_IDENT_REF: u8 = 5;
pub(crate) const TELVANE_STRING: u8 = 6;

pub(crate) const TELVANE_PAREN: u8 = 0;
pub(crate) const TELVANE_BRACE: u8 = 1;
pub(crate) const TELVANE_BRACKET: u8 = 2;
pub(crate) const TELVANE_NONE: u8 = 3;

pub(crate) const TELVANE_ALONE: u8 = 0;
pub(crate) const TELVANE_JOINT: u8 = 1;

pub(crate) const TELVANE_OK: c_int = 0;
pub(crate) const TELVANE_FAILED: c_int = 1;
pub(crate) const TELVANE_MALFORMED: c_int = 2;

/// Which derive to run.
// Copies only in tests: an impl of a standard trait costs every build of the
// crate a check of that trait's impls.
#[cfg_attr(test, derive(Clone, Copy))]
pub(crate) enum Derive {
    LabelSet = 0,
    LabelValue = 1,
}

#[repr(C)]
#[cfg_attr(test, derive(Clone, Copy))]
pub(crate) struct telvane_token {
    pub(crate) kind: u8,
    pub(crate) spacing: u8,
    pub(crate) delimiter: u8,
    pub(crate) reserved: u8,
    pub(crate) value: u32,
    pub(crate) text_offset: u32,
    pub(crate) text_len: u32,
}

#[repr(C)]
pub(crate) struct telvane_token_buffer {
    pub(crate) tokens: *const telvane_token,
    pub(crate) token_count: usize,
    pub(crate) text: *const u8,
    pub(crate) text_len: usize,
}

#[repr(C)]
pub(crate) struct telvane_result {
    pub(crate) status: c_int,
    pub(crate) output: telvane_token_buffer,
    pub(crate) message: *const u8,
    pub(crate) message_len: usize,
    pub(crate) owner: *mut c_void,
}

extern "C" {
    pub(crate) fn telvane_expand(
        abi_version: u32,
        derive: c_int,
        input: *const telvane_token_buffer,
        result: *mut telvane_result,
    ) -> c_int;
    pub(crate) fn telvane_result_free(result: *mut telvane_result);
}

// The layout, as core/abi.cpp asserts it too, so that a copy that drifts
// fails the build on every target: each struct is made from bytes that tell
// where they lie, and each field read back must hold its own (offset_of! is
// newer than the oldest supported compiler). A word's bytes all hold its
// index, so a field reads the same on either byte order. One conversion and
// one assert each: every step here costs every build of the crate.
const _: () = {
    let p = std::mem::size_of::<usize>();
    let b = [1u8, 2, 3, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7];
    // SAFETY: initialised bytes into a repr(C) struct of integers; transmute
    // refuses another size.
    let t: telvane_token = unsafe { std::mem::transmute(b) };
    let ones = usize::MAX / 255;
    let w = [0, ones, 2 * ones, 3 * ones, 4 * ones, 5 * ones, 6 * ones, 7 * ones];
    // SAFETY: initialised words, as many as the struct's (transmute refuses
    // another size); its pointers, made from integers, are never read.
    let r: telvane_result = unsafe { std::mem::transmute(w) };
    assert!(
        std::mem::size_of::<c_int>() == 4
            && std::mem::align_of::<telvane_token>() == 4
            && std::mem::size_of::<telvane_token_buffer>() == 4 * p
            && std::mem::align_of::<telvane_result>() == p
            && t.kind == 1
            && t.spacing == 2
            && t.delimiter == 3
            && t.reserved == 4
            && t.value == 0x0505_0505
            && t.text_offset == 0x0606_0606
            && t.text_len == 0x0707_0707
            && r.status == 0
            && r.output.token_count == 2 * ones
            && r.output.text_len == 4 * ones
            && r.message_len == 6 * ones
    );
};

#[cfg(test)]
mod tests {
    use super::*;

    /// `NAME = value` from the header's enums.
    fn header_value(name: &str) -> i64 {
        let header = include_str!("../core/include/telvane.h");
        let word = |c: char| c.is_ascii_alphanumeric() || c == '_';
        let mut from = 0;
        while let Some(at) = header[from..].find(name) {
            let start = from + at;
            let end = start + name.len();
            from = end;
            if header[..start].ends_with(word) {
                continue;
            }
            let rest = &header[end..];
            if rest.starts_with(word) {
                continue;
            }
            if let Some(value) = rest.trim_start().strip_prefix('=') {
                let value = value.trim_start();
                let digits = value.find(|c: char| !c.is_ascii_digit()).unwrap_or(value.len());
                return value[..digits].parse().unwrap();
            }
        }
        panic!("{} is not in telvane.h", name);
    }

    #[test]
    fn constants_match_the_header() {
        let cases: &[(&str, i64)] = &[
            ("TELVANE_IDENT", TELVANE_IDENT.into()),
            ("TELVANE_PUNCT", TELVANE_PUNCT.into()),
            ("TELVANE_LITERAL", TELVANE_LITERAL.into()),
            ("TELVANE_OPEN", TELVANE_OPEN.into()),
            ("TELVANE_CLOSE", TELVANE_CLOSE.into()),
            ("TELVANE_IDENT_REF", TELVANE_IDENT_REF.into()),
            ("TELVANE_STRING", TELVANE_STRING.into()),
            ("TELVANE_PAREN", TELVANE_PAREN.into()),
            ("TELVANE_BRACE", TELVANE_BRACE.into()),
            ("TELVANE_BRACKET", TELVANE_BRACKET.into()),
            ("TELVANE_NONE", TELVANE_NONE.into()),
            ("TELVANE_ALONE", TELVANE_ALONE.into()),
            ("TELVANE_JOINT", TELVANE_JOINT.into()),
            ("TELVANE_ABI_VERSION", TELVANE_ABI_VERSION.into()),
            ("TELVANE_OK", TELVANE_OK.into()),
            ("TELVANE_FAILED", TELVANE_FAILED.into()),
            ("TELVANE_MALFORMED", TELVANE_MALFORMED.into()),
            ("TELVANE_DERIVE_LABEL_SET", Derive::LabelSet as i64),
            ("TELVANE_DERIVE_LABEL_VALUE", Derive::LabelValue as i64),
        ];
        for &(name, ours) in cases {
            assert_eq!(header_value(name), ours, "{}", name);
        }
    }
}
