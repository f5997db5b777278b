struct S {
    #[telvane(flatten = true)]
    a: Inner,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`#[telvane(flatten)]`", found: "`=` after `flatten` in `#[telvane(..)]`" }
// CHECK-EXIT: 1
