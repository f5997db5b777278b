struct S<T> where T: Copy;

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for struct with unit field.
// CHECK-EXIT: 1
