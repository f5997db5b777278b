// The first field with a bad helper, in order, is the one named.
struct S { a: u8, #[telvane(first)] b: u8, #[telvane] c: u8, #[telvane(second)] d: u8 }

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Provided attribute 'first', but only 'flatten' is supported
// CHECK-EXIT: 1
