struct S();

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for struct with unnamed fields.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
