pub struct S<'a, T: Clone = u8> where T: Copy { a: &'a T }

// ARGS: --derive EncodeLabelSet
// CHECK: impl telvane_client :: encoding :: EncodeLabelSet for S {
// CHECK:     fn encode (& self , mut encoder : telvane_client :: encoding :: LabelSetEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use telvane_client :: encoding :: EncodeLabel ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelKey ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelValue ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "a" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . a , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
