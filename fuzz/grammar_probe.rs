//! A derive that answers with the tokens it was handed, one string of them
//! (`const _: &str = "..";`, tokens joined by U+0001, invisible groups as
//! U+27E6 ... U+27E7), so that fuzz/grammar_check.py can compare what the
//! compiler hands a derive with the text it gives telvane-viewer.
extern crate proc_macro;
use proc_macro::{Delimiter, TokenStream, TokenTree};

fn dump(ts: TokenStream, out: &mut Vec<String>) {
    for t in ts {
        match t {
            TokenTree::Group(g) => {
                let (open, close) = match g.delimiter() {
                    Delimiter::Parenthesis => ("(", ")"),
                    Delimiter::Brace => ("{", "}"),
                    Delimiter::Bracket => ("[", "]"),
                    Delimiter::None => ("\u{27e6}", "\u{27e7}"),
                };
                out.push(open.into());
                dump(g.stream(), out);
                out.push(close.into());
            }
            TokenTree::Punct(p) => out.push(p.as_char().to_string()),
            t => out.push(t.to_string()),
        }
    }
}

#[proc_macro_derive(Probe, attributes(telvane))]
pub fn probe(input: TokenStream) -> TokenStream {
    let mut tokens = Vec::new();
    dump(input, &mut tokens);
    format!("const _: &str = {:?};", tokens.join("\u{1}")).parse().unwrap()
}
