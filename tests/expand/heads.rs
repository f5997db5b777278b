enum Heads {
    A = if { true } { 1 } else if x == { 1 } { 2 } else { 3 },
    B = match loop { break 1 } { _ => 0 } + if match N { _ => 1 } < N { 1 } else { 2 },
    C = if let S { a } = s && let Some(x) = { y } { 1 } else { 2 },
    D = for S { a } in s.iter() {} ,
    E = while let x @ &S { .. } = unsafe { f() } {},
    F = if return x {} {} ,
    G = if ⟦S { a: 1 }⟧ == x { 1 } else { 2 },
    H = match 'a: { 1 } * 2 { _ => 0 },
}

// ARGS: --derive EncodeLabelSet
// CHECK-ERR: Can not derive Encode for enum.
// CHECK-EXIT: 1
// ARGS: --derive EncodeLabelValue
// CHECK: impl telvane_client :: encoding :: EncodeLabelValue for Heads {
// CHECK:     fn encode (& self , encoder : & mut telvane_client :: encoding :: LabelValueEncoder ) -> std :: result :: Result < (), std :: fmt :: Error > {
// CHECK:         use std :: fmt :: Write ;
// CHECK:         match self {
// CHECK:             Heads :: A => encoder . write_str (stringify ! (A ))? ,
// CHECK:             Heads :: B => encoder . write_str (stringify ! (B ))? ,
// CHECK:             Heads :: C => encoder . write_str (stringify ! (C ))? ,
// CHECK:             Heads :: D => encoder . write_str (stringify ! (D ))? ,
// CHECK:             Heads :: E => encoder . write_str (stringify ! (E ))? ,
// CHECK:             Heads :: F => encoder . write_str (stringify ! (F ))? ,
// CHECK:             Heads :: G => encoder . write_str (stringify ! (G ))? ,
// CHECK:             Heads :: H => encoder . write_str (stringify ! (H ))? ,
// CHECK:         }
// CHECK:         Ok (())
// CHECK:     }
// CHECK: }
// CHECK-EXIT: 0
