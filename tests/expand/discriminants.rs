#[repr(i32)]
enum Code {
    A = 1 << 2,
    B = -3,
    C = (1 + 2) as i32,
    D = if X { 1 } else { 2 },
    E = foo::<u8, u16>() + m!(x, y) * { 4 },
    F = 'c' as i32,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for Code {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             Code :: A => encoder . write_str (stringify ! (A ))? ,
// CHECK:             Code :: B => encoder . write_str (stringify ! (B ))? ,
// CHECK:             Code :: C => encoder . write_str (stringify ! (C ))? ,
// CHECK:             Code :: D => encoder . write_str (stringify ! (D ))? ,
// CHECK:             Code :: E => encoder . write_str (stringify ! (E ))? ,
// CHECK:             Code :: F => encoder . write_str (stringify ! (F ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
