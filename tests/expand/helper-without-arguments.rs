struct S {
    #[telvane]
    a: u8,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`#[telvane(flatten)]`", found: "`#[telvane]` without arguments" }
// CHECK-EXIT: 1
