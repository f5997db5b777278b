enum E{A=1+;}

// ARGS: --derive EncodeLabelValue
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "expression", found: "`;`" }
// CHECK-EXIT: 1
