/// Doc.
#[repr(u8)] pub enum E<T: Clone> where T: Copy { #[a] A(T) = 1, B { x: u8 } }

// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for E {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             E :: A => encoder . write_str (stringify ! (A ))? ,
// CHECK:             E :: B => encoder . write_str (stringify ! (B ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
