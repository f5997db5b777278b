#[derive(EncodeLabelSet)]
struct Attributes {
    #[telvane(skip)]
    a: u8,
    #[telvane]
    b: u8,
    #[telvane = "flatten"]
    c: u8,
    #[telvane(flatten, other)]
    d: u8,
    #[r#telvane(flatten)]
    e: Inner,
    #[cfg_attr(test, telvane(flatten))]
    #[doc = "text"]
    f: Inner,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Provided attribute 'skip', but only 'flatten' is supported
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
