#[derive(Clone, Copy, Debug)]
pub enum Method {
    Get,
    Post,
    r#Delete,
    /// Rarely seen.
    Options,
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for Method {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             Method :: Get => encoder . write_str (stringify ! (Get ))? ,
// CHECK:             Method :: Post => encoder . write_str (stringify ! (Post ))? ,
// CHECK:             Method :: r#Delete => encoder . write_str (stringify ! (r#Delete ))? ,
// CHECK:             Method :: Options => encoder . write_str (stringify ! (Options ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
