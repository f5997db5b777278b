#[derive(Default)]
struct Marker;

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for struct with unit field.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
