//! The deepest declarations the compiler itself accepts, through both
//! derives. The compiler's own recursion limits how deep a derive's input
//! can be; a no-op derive built here finds that depth, and both derives must
//! then expand declarations that deep: the plug-in walks the token tree
//! with stacks of its own, not on the compiler's thread stack.

mod support;

use support::Compiler;

const NOP: &str = "extern crate proc_macro;\n\
    use proc_macro::TokenStream;\n\
    #[proc_macro_derive(Nop)]\n\
    pub fn nop(_: TokenStream) -> TokenStream { TokenStream::new() }\n";

/// A struct deriving `set` with a field type `depth` parentheses deep, and
/// an enum deriving `value` with a variant's attribute that deep. A unit
/// variant can hold nothing deep itself, and a discriminant expression
/// overflows the compiler's stack far sooner (about 1,200 levels on 1.95)
/// than its parser does; the tool attribute is inert and passes any tokens.
fn declarations(prelude: &str, set: &str, value: &str, depth: usize) -> String {
    let open = "(".repeat(depth);
    let close = ")".repeat(depth);
    format!(
        "#![allow(dead_code, unused_parens)]\n{}\n\
         #[derive({})] pub struct Deep {{ a: {}u8{}, b: u8 }}\n\
         #[derive({})] pub enum DeepEnum {{ #[rustfmt::skip({}x{})] A, B }}\n",
        prelude, set, open, close, value, open, close
    )
}

#[test]
fn declarations_as_deep_as_the_compiler_accepts() {
    let compiler = Compiler::new();
    let nop = compiler.proc_macro("nop", NOP);
    let accepts = |depth: usize| {
        let source = declarations("use nop::Nop;", "Nop", "Nop", depth);
        compiler.check_with(&format!("probe_{}", depth), &source, &[("nop", &nop)]).0
    };

    // The compiler's limit, to within 2%: it accepts `low` and refuses
    // `high`, unless it takes even `high`.
    let (mut low, mut high) = (64, 1 << 16);
    assert!(accepts(low), "the compiler refuses a declaration {} deep", low);
    if accepts(high) {
        low = high;
    }
    while high - low > low / 50 {
        let mid = (low + high) / 2;
        if accepts(mid) {
            low = mid;
        } else {
            high = mid;
        }
    }
    eprintln!("the compiler accepts derive input {} groups deep", low);

    let source = declarations(
        "use telvane_client::encoding::{label_set_text, label_value_text};\n\
         use telvane_derive::{EncodeLabelSet, EncodeLabelValue};\n\
         fn main() {\n\
             assert_eq!(label_set_text(&Deep { a: 1, b: 2 }).unwrap(), \"a=\\\"1\\\",b=\\\"2\\\"\");\n\
             assert_eq!(label_value_text(&DeepEnum::B).unwrap(), \"B\");\n\
         }",
        "EncodeLabelSet",
        "EncodeLabelValue",
        low,
    );
    // Built and run, so the encoded values are checked, not only the types.
    let (ok, stderr) = compiler.run("deep", &source);
    assert!(ok, "derives on declarations {} deep fail:\n{}", low, stderr);
}
