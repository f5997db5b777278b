#[repr(C)]
union Bits {
    int: u32,
    float: f32,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for union.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive Encode for union.
// CHECK-EXIT: 1
