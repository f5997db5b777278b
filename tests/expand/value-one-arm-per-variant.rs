enum E { A, B, r#type }

// ARGS: --refs --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for E {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             E :: A => encoder . write_str (stringify ! (A ))? ,
// CHECK:             E :: B => encoder . write_str (stringify ! (B ))? ,
// CHECK:             E :: r#type => encoder . write_str (stringify ! (r#type ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK:
// CHECK: references to the declaration, in order:
// CHECK: E at 1:6
// CHECK: E at 1:6
// CHECK: A at 1:10
// CHECK: A at 1:10
// CHECK: E at 1:6
// CHECK: B at 1:13
// CHECK: B at 1:13
// CHECK: E at 1:6
// CHECK: r#type at 1:16
// CHECK: r#type at 1:16
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
