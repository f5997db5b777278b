struct Types {
    f: fn(u8) -> u16,
    p: *const u8,
    q: *mut [u8],
    r: &'static dyn Send,
    s: Vec::<u8>,
    u: [u8; 4 * 2],
    x: (),
    y: Option<fn(&u8) -> Box<dyn Iterator<Item = u8>>>,
    z: m!(u8),
    ee: ::std::vec::Vec<u8>,
    hh: unsafe extern "C" fn(u8) -> u8,
    ii: for<'x> fn(&'x u8),
    jj: T<{ N < 3 }, 4, -2>,
    nn: HashMap<K, V,>,
}

// ARGS: --derive EncodeLabelSet
// CHECK: impl telvane_client :: encoding :: EncodeLabelSet for Types {
// CHECK:     fn encode (& self , mut encoder : telvane_client :: encoding :: LabelSetEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use telvane_client :: encoding :: EncodeLabel ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelKey ;
// CHECK:         use telvane_client :: encoding :: EncodeLabelValue ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "f" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . f , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "p" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . p , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "q" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . q , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "r" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . r , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "s" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . s , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "u" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . u , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "x" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . x , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "y" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . y , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "z" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . z , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "ee" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . ee , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "hh" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . hh , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "ii" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . ii , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "jj" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . jj , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         let mut label_encoder = encoder . encode_label ();
// CHECK:         let mut label_key_encoder = label_encoder . encode_label_key ()? ;
// CHECK:         EncodeLabelKey :: encode (& "nn" , & mut label_key_encoder )? ;
// CHECK:         let mut label_value_encoder = label_key_encoder . encode_label_value ()? ;
// CHECK:         EncodeLabelValue :: encode (& self . nn , & mut label_value_encoder )? ;
// CHECK:         label_value_encoder . finish ()? ;
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
// ARGS: --derive EncodeLabelValue
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
