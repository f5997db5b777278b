struct S { "ab": u8 }

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "field name", found: "literal `\"a\u{1}b\"`" }
// CHECK-EXIT: 1
