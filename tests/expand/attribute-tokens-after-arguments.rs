#[a() b] struct S { }

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`]`", found: "identifier `b`" }
// CHECK-EXIT: 1
