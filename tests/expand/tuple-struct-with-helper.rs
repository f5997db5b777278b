// The shape is refused before any field's attribute is read.
struct S(#[telvane(bad)] u8);

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for struct with unnamed fields.
// CHECK-EXIT: 1
