//! Declarations the derives must refuse, compiled by the real compiler. Each
//! case is a tiny crate built with the very rustc and artifacts of this test
//! run; the test asserts the exact message in the compiler's output.

mod support;

use support::Compiler;

const PRELUDE: &str = "#![allow(dead_code)]\nuse telvane_client::encoding::EncodeLabelSet;\nuse telvane_derive::{EncodeLabelSet, EncodeLabelValue};\n";

const PARSE_FAILURE: &str = "called `Result::unwrap()` on an `Err` value: ParseError";

/// (case name, declaration, text the compiler's output must contain)
const CASES: &[(&str, &str, &str)] = &[
    // Shapes the label-set derive refuses.
    ("set_enum", "#[derive(EncodeLabelSet)] enum E { A }", "Can not derive Encode for enum."),
    ("set_empty_enum", "#[derive(EncodeLabelSet)] enum E {}", "Can not derive Encode for enum."),
    ("set_union", "#[derive(EncodeLabelSet)] union U { a: u8 }", "Can not derive Encode for union."),
    ("set_tuple", "#[derive(EncodeLabelSet)] struct S(u8);", "Can not derive Encode for struct with unnamed fields."),
    ("set_unit", "#[derive(EncodeLabelSet)] struct S;", "Can not derive Encode for struct with unit field."),
    // Shapes the label-value derive refuses.
    ("value_struct", "#[derive(EncodeLabelValue)] struct S { a: u8 }", "Can not derive EncodeLabel for struct."),
    ("value_tuple", "#[derive(EncodeLabelValue)] struct S(u8);", "Can not derive EncodeLabel for struct."),
    ("value_unit", "#[derive(EncodeLabelValue)] struct S;", "Can not derive EncodeLabel for struct."),
    ("value_union", "#[derive(EncodeLabelValue)] union U { a: u8 }", "Can not derive Encode for union."),
    // The helper attribute's arguments.
    ("attr_skip", "#[derive(EncodeLabelSet)] struct S { #[telvane(skip)] a: u8 }",
     "Provided attribute 'skip', but only 'flatten' is supported"),
    ("attr_raw_flatten", "#[derive(EncodeLabelSet)] struct S { #[telvane(r#flatten)] a: u8 }",
     "Provided attribute 'r#flatten', but only 'flatten' is supported"),
    // A malformed one is named as written, with what stands where the one
    // identifier should and the form the derive takes.
    ("attr_bare", "#[derive(EncodeLabelSet)] struct S { #[telvane] a: u8 }",
     "called `Result::unwrap()` on an `Err` value: ParseError { expected: \"`#[telvane(flatten)]`\", found: \"`#[telvane]` without arguments\" }"),
    ("attr_rename", "#[derive(EncodeLabelSet)] struct S { #[telvane(rename = \"x\")] a: u8 }",
     "called `Result::unwrap()` on an `Err` value: ParseError { expected: \"`#[telvane(flatten)]`\", found: \"`=` after `rename` in `#[telvane(..)]`\" }"),
    ("attr_flatten_value", "#[derive(EncodeLabelSet)] struct S { #[telvane(flatten = true)] a: u8 }",
     "called `Result::unwrap()` on an `Err` value: ParseError { expected: \"`#[telvane(flatten)]`\", found: \"`=` after `flatten` in `#[telvane(..)]`\" }"),
    ("attr_name_value", "#[derive(EncodeLabelSet)] struct S { #[telvane = \"flatten\"] a: u8 }", PARSE_FAILURE),
    ("attr_empty", "#[derive(EncodeLabelSet)] struct S { #[telvane()] a: u8 }", PARSE_FAILURE),
    ("attr_two", "#[derive(EncodeLabelSet)] struct S { #[telvane(flatten, other)] a: u8 }", PARSE_FAILURE),
    ("attr_keyword", "#[derive(EncodeLabelSet)] struct S { #[telvane(type)] a: u8 }", PARSE_FAILURE),
    ("attr_other_first",
     "#[derive(EncodeLabelSet)] struct S { #[telvane(other)] #[telvane(flatten)] a: u8 }",
     "Provided attribute 'other', but only 'flatten' is supported"),
    ("attr_first_field_named",
     "#[derive(EncodeLabelSet)] struct S { ok: u8, #[telvane(first)] a: u8, #[telvane(second)] b: u8 }",
     "Provided attribute 'first', but only 'flatten' is supported"),
    // The helper attribute belongs to the label-set derive alone.
    ("value_no_helper", "#[derive(EncodeLabelValue)] enum E { #[telvane(flatten)] A }",
     "cannot find attribute `telvane` in this scope"),
    // Accepted by the derives, refused by the compiler in the output: the
    // implementation names the type without generics (E0107) or lifetimes
    // (E0726), matches a variant with fields by its bare path, and matches
    // `&Empty` with no arms.
    ("set_generic", "#[derive(EncodeLabelSet)] struct S<T> { a: T }", "E0107"),
    ("set_lifetime", "#[derive(EncodeLabelSet)] struct S<'a> { a: &'a str }", "E0726"),
    ("value_with_fields", "#[derive(EncodeLabelValue)] enum E { A(u8) }", "E0532"),
    ("value_empty_enum", "#[derive(EncodeLabelValue)] enum E {}", "E0004"),
];

#[test]
fn refused_declarations_report_their_message() {
    let compiler = Compiler::new();
    let (ok, stderr) = compiler
        .check("control", &format!("{}#[derive(EncodeLabelSet)] struct S {{ a: u8 }}", PRELUDE));
    assert!(ok, "the control case must compile:\n{}", stderr);

    let mut failures = Vec::new();
    for (name, decl, expected) in CASES {
        let (ok, stderr) = compiler.check(name, &format!("{}{}", PRELUDE, decl));
        if ok || !stderr.contains(expected) {
            failures.push(format!(
                "{}: expected failure containing {:?}, got success={} with:\n{}",
                name, expected, ok, stderr
            ));
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}

#[test]
fn messages_are_reported_at_the_derive() {
    let compiler = Compiler::new();
    let (_, stderr) =
        compiler.check("at_derive", &format!("{}#[derive(EncodeLabelValue)]\nstruct S;", PRELUDE));
    // The compiler's own wording for a derive that stops with a message.
    assert!(stderr.contains("proc-macro derive panicked"), "{}", stderr);
    assert!(stderr.contains("#[derive(EncodeLabelValue)]"), "{}", stderr);
    assert!(stderr.contains("Can not derive EncodeLabel for struct."), "{}", stderr);
}
