struct Binders<T>(unsafe<'a> &'a T, pub Box<dyn for<#[cfg(x)] 'a> Fn(&'a u8)> = f(), Option<Item: ,> = None)
where
    #[cfg(x)] T: Copy,
    #[cfg(y)] for<'a> &'a T: Send,
    <dyn as Rc>::Item:;

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for struct with unnamed fields.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
