enum E { A }

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
