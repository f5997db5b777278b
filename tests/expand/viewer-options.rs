struct S { a: u8 }

// ARGS: --help
// CHECK: usage: telvane-viewer [--refs] --derive EncodeLabelSet|EncodeLabelValue [FILE]
// CHECK:        telvane-viewer [--refs] --derive-number N [FILE]
// CHECK:
// CHECK: Prints the derive's expansion of the declaration in FILE (standard input
// CHECK: when FILE is missing or -) as Rust source. --derive-number asks the core
// CHECK: for a derive by its number in the C ABI (0 EncodeLabelSet, 1
// CHECK: EncodeLabelValue), any int, to see how the core answers one it lacks.
// CHECK: --refs adds, after the expansion, each identifier the expansion takes
// CHECK: from the declaration, in order, with the line and column it stands at.
// CHECK:
// CHECK: Exit status: 0 expanded; 1 the derive failed, its message on standard
// CHECK: error as the compiler would show it (also when the core runs out of
// CHECK: memory); 2 bad usage, unreadable input, input that is not UTF-8 or does
// CHECK: not lex as Rust tokens, or the viewer itself out of memory.
// CHECK-EXIT: 0
// ARGS: --derive-number x
// CHECK-ERR: telvane-viewer: --derive-number takes an int, not 'x'
// CHECK-ERR: Try 'telvane-viewer --help'.
// CHECK-EXIT: 2
// ARGS: --derive-number
// CHECK-ERR: telvane-viewer: --derive-number needs a value
// CHECK-ERR: Try 'telvane-viewer --help'.
// CHECK-EXIT: 2
// ARGS: --derive-number 0 --derive EncodeLabelSet
// CHECK-ERR: telvane-viewer: --derive and --derive-number together
// CHECK-ERR: Try 'telvane-viewer --help'.
// CHECK-EXIT: 2
// ARGS: --refs --derive-number 0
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
// CHECK:
// CHECK: references to the declaration, in order:
// CHECK: S at 1:8
// CHECK: a at 1:12
// CHECK-EXIT: 0
// ARGS: --derive-number 1
// CHECK-ERR: Can not derive EncodeLabel for struct.
// CHECK-EXIT: 1
