enum E {}

// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for E {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {}
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
