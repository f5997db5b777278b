pub enum Shape {
    Unit,
    Tuple(u8, pub(crate) String),
    Named { x: f64, y: f64 },
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for Shape {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             Shape :: Unit => encoder . write_str (stringify ! (Unit ))? ,
// CHECK:             Shape :: Tuple => encoder . write_str (stringify ! (Tuple ))? ,
// CHECK:             Shape :: Named => encoder . write_str (stringify ! (Named ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
