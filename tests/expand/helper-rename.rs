struct S {
    #[telvane(rename = "x")]
    a: u8,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`#[telvane(flatten)]`", found: "`=` after `rename` in `#[telvane(..)]`" }
// CHECK-EXIT: 1
