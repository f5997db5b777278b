struct S where T:!

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`{` or `;`", found: "end of input" }
// CHECK-EXIT: 1
