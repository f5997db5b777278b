struct S { a: u8 }

// ARGS: --derive-number 2
// CHECK-ERR: telvane-viewer: unknown derive 2
// CHECK-EXIT: 1
// ARGS: --derive-number -1
// CHECK-ERR: telvane-viewer: unknown derive -1
// CHECK-EXIT: 1
// ARGS: --derive-number -2147483648
// CHECK-ERR: telvane-viewer: unknown derive -2147483648
// CHECK-EXIT: 1
