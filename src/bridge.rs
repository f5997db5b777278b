//! Moves tokens between the compiler and the C++ core. The input stream is
//! flattened in one walk into a token array plus one text arena; the core's
//! output array is rebuilt into nested groups, each group's stream collected
//! once. Both walks keep an explicit stack, so nesting depth costs no Rust
//! stack.

use proc_macro::{token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span};
use proc_macro::{TokenStream, TokenTree};
use std::fmt::Write;
use std::os::raw::c_int;

use crate::abi::{telvane_expand, telvane_result_free, Derive, RawResult, RawToken, RawTokens};
use crate::abi::{BRACE, BRACKET, CLOSE, IDENT, IDENT_REF, JOINT, LITERAL, NONE, OK, OPEN};
use crate::abi::{PAREN, PUNCT, STRING};

/// The input as the core reads it, with the identifiers kept aside so the
/// output can hand back the very same `Ident` (span and rawness).
struct Flat {
    tokens: Vec<RawToken>,
    text: String,
    idents: Vec<Ident>,
}

fn delimiter_code(d: Delimiter) -> u8 {
    match d {
        Delimiter::Parenthesis => PAREN,
        Delimiter::Brace => BRACE,
        Delimiter::Bracket => BRACKET,
        Delimiter::None => NONE,
    }
}

fn offset(n: usize) -> u32 {
    u32::try_from(n).unwrap_or_else(|_| panic!("telvane-derive: declaration too large"))
}

impl Flat {
    fn new(input: TokenStream) -> Flat {
        let mut flat = Flat { tokens: Vec::new(), text: String::new(), idents: Vec::new() };
        let mut outer: Vec<(token_stream::IntoIter, u8)> = Vec::new();
        let mut iter = input.into_iter();
        loop {
            let tree = match iter.next() {
                Some(tree) => tree,
                None => match outer.pop() {
                    Some((parent, delimiter)) => {
                        flat.push(CLOSE, 0, delimiter, 0);
                        iter = parent;
                        continue;
                    }
                    None => break,
                },
            };
            match tree {
                TokenTree::Group(g) => {
                    let delimiter = delimiter_code(g.delimiter());
                    flat.push(OPEN, 0, delimiter, 0);
                    let inner = g.stream().into_iter();
                    outer.push((std::mem::replace(&mut iter, inner), delimiter));
                }
                TokenTree::Ident(i) => {
                    let start = flat.text.len();
                    let _ = write!(flat.text, "{}", i);
                    let ordinal = offset(flat.idents.len());
                    flat.push_text(IDENT, ordinal, start);
                    flat.idents.push(i);
                }
                TokenTree::Punct(p) => {
                    let spacing = if p.spacing() == Spacing::Joint { JOINT } else { 0 };
                    flat.push(PUNCT, spacing, 0, p.as_char() as u32);
                }
                TokenTree::Literal(l) => {
                    let start = flat.text.len();
                    let _ = write!(flat.text, "{}", l);
                    flat.push_text(LITERAL, 0, start);
                }
            }
        }
        flat
    }

    fn push(&mut self, kind: u8, spacing: u8, delimiter: u8, value: u32) {
        self.tokens.push(RawToken {
            kind,
            spacing,
            delimiter,
            reserved: 0,
            value,
            text_offset: 0,
            text_len: 0,
        });
    }

    fn push_text(&mut self, kind: u8, value: u32, start: usize) {
        let end = self.text.len();
        self.tokens.push(RawToken {
            kind,
            spacing: 0,
            delimiter: 0,
            reserved: 0,
            value,
            text_offset: offset(start),
            text_len: offset(end - start),
        });
    }
}

/// The core's result, released when dropped.
struct Expansion(RawResult);

impl Drop for Expansion {
    fn drop(&mut self) {
        // SAFETY: the result was filled by telvane_expand and is freed once.
        unsafe { telvane_result_free(&mut self.0) }
    }
}

impl Expansion {
    fn run(derive: Derive, flat: &Flat) -> Expansion {
        let input = RawTokens {
            tokens: flat.tokens.as_ptr(),
            token_count: flat.tokens.len(),
            text: flat.text.as_ptr(),
            text_len: flat.text.len(),
        };
        let mut result = Expansion(RawResult {
            status: 0,
            output: RawTokens {
                tokens: std::ptr::null(),
                token_count: 0,
                text: std::ptr::null(),
                text_len: 0,
            },
            message: std::ptr::null(),
            message_len: 0,
            owner: std::ptr::null_mut(),
        });
        // SAFETY: `input` points into `flat`, alive for the call; the core
        // writes only into `result`.
        unsafe { telvane_expand(derive as c_int, &input, &mut result.0) };
        result
    }

    fn bytes(&self, ptr: *const u8, len: usize) -> &[u8] {
        if len == 0 {
            return &[];
        }
        // SAFETY: the core guarantees `len` readable bytes at `ptr` until
        // the result is freed, which is no sooner than `self` is dropped.
        unsafe { std::slice::from_raw_parts(ptr, len) }
    }

    fn message(&self) -> String {
        String::from_utf8_lossy(self.bytes(self.0.message, self.0.message_len)).into_owned()
    }

    fn tokens(&self) -> &[RawToken] {
        if self.0.output.token_count == 0 {
            return &[];
        }
        // SAFETY: as for `bytes`.
        unsafe { std::slice::from_raw_parts(self.0.output.tokens, self.0.output.token_count) }
    }

    /// The whole text arena, checked as UTF-8 once rather than per token.
    fn text(&self) -> &str {
        let all = self.bytes(self.0.output.text, self.0.output.text_len);
        std::str::from_utf8(all).expect("telvane-derive: core text is not UTF-8")
    }
}

fn delimiter(code: u8) -> Delimiter {
    match code {
        PAREN => Delimiter::Parenthesis,
        BRACE => Delimiter::Brace,
        BRACKET => Delimiter::Bracket,
        _ => Delimiter::None,
    }
}

fn build(expansion: &Expansion, flat: &Flat) -> TokenStream {
    let tokens = expansion.tokens();
    let text = expansion.text();
    let word = |t: &RawToken| {
        let start = t.text_offset as usize;
        &text[start..start + t.text_len as usize]
    };
    // Every fixed word gets this span; asked for once, not per token.
    let call_site = Span::call_site();
    let mut outer: Vec<(Delimiter, Vec<TokenTree>)> = Vec::new();
    let mut current: Vec<TokenTree> = Vec::with_capacity(tokens.len().min(64));
    for t in tokens {
        let tree: TokenTree = match t.kind {
            IDENT => Ident::new(word(t), call_site).into(),
            IDENT_REF => {
                let ordinal = flat.tokens[t.value as usize].value;
                flat.idents[ordinal as usize].clone().into()
            }
            PUNCT => {
                let spacing = if t.spacing == JOINT { Spacing::Joint } else { Spacing::Alone };
                let ch = char::from_u32(t.value).expect("telvane-derive: bad punctuation");
                Punct::new(ch, spacing).into()
            }
            STRING => Literal::string(word(t)).into(),
            OPEN => {
                outer.push((delimiter(t.delimiter), std::mem::take(&mut current)));
                continue;
            }
            CLOSE => {
                let (d, parent) = outer.pop().expect("telvane-derive: unbalanced output");
                let inner: TokenStream =
                    std::mem::replace(&mut current, parent).into_iter().collect();
                Group::new(d, inner).into()
            }
            _ => panic!("telvane-derive: unknown output token kind {}", t.kind),
        };
        current.push(tree);
    }
    current.into_iter().collect()
}

/// Runs one derive; panics with the core's message on failure, which the
/// compiler reports at the derive.
pub(crate) fn expand(derive: Derive, input: TokenStream) -> TokenStream {
    let flat = Flat::new(input);
    let expansion = Expansion::run(derive, &flat);
    if expansion.0.status != OK {
        let message = expansion.message();
        drop(expansion);
        panic!("{}", message);
    }
    build(&expansion, &flat)
}
