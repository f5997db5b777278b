enum E{A=if let a==b}

// ARGS: --derive EncodeLabelValue
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`=`", found: "`}`" }
// CHECK-EXIT: 1
