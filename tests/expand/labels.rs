/// Labels of one request.
#[derive(Clone, Debug, Hash, PartialEq, Eq)]
pub struct Labels {
    method: Method,
    r#type: String,
    #[telvane(flatten)]
    common: Common,
    pub status: u16,
}

// ARGS: --derive EncodeLabelSet
// CHECK: impl telvane_client :: encoding :: EncodeLabelSet for Labels {
// CHECK:     fn encode (& self , mut encoder : telvane_client :: encoding :: LabelSetEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use telvane_client :: encoding :: EncodeLabel ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelKey ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelValue ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "method" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . method , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "type" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . r#type , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         EncodeLabelSet :: encode (& self . common , encoder )? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "status" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . status , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
