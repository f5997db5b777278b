struct ExpressionForms {
    a: *const u8 = &raw const X,
    b: u8 = x.match { _ => 1 } + try { 1 }? + gen move { 1 },
    c: u8 = for<'a> |x: &'a u8| -> u8 { *x },
    d: u8 = <S as Tr>::X { a: 1 }.a + a::<T>::b << c,
    e: u8 = x as T <<= 1,
}

// ARGS: --derive EncodeLabelSet
// CHECK: impl telvane_client :: encoding :: EncodeLabelSet for ExpressionForms {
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
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "b" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . b , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "c" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . c , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "d" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . d , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "e" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . e , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
