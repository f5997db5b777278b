#!;d3re
#!;d3re

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`[`", found: "`!`" }
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: called `Result::unwrap()` on an `Err` value: ParseError { expected: "`[`", found: "`!`" }
// CHECK-EXIT: 1
