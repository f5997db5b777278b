pub(crate) struct Request<'a, 'b: 'a, T: Clone + 'a, U = Vec<T>, const N: usize = 3>
where
    T: Into<U>,
    for<'c> &'c T: Send,
    [T; N]: Sized,
{
    path: &'a str,
    parts: [T; N],
    extra: <T as Iterator>::Item,
    handler: Box<dyn Fn(&'b T) -> Result<U, std::io::Error> + Send + Sync + 'static>,
}

// ARGS: --derive EncodeLabelSet
// CHECK: impl telvane_client :: encoding :: EncodeLabelSet for Request {
// CHECK:     fn encode (& self , mut encoder : telvane_client :: encoding :: LabelSetEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use telvane_client :: encoding :: EncodeLabel ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelKey ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelValue ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "path" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . path , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "parts" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . parts , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "extra" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . extra , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "handler" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . handler , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
