#[allow(non_camel_case_types)]
pub enum r#enum {
    r#type,
    r#async = 2,
    r#match,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for r#enum {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             r#enum :: r#type => encoder . write_str (stringify ! (r#type ))? ,
// CHECK:             r#enum :: r#async => encoder . write_str (stringify ! (r#async ))? ,
// CHECK:             r#enum :: r#match => encoder . write_str (stringify ! (r#match ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
