//! Moves tokens between the compiler and the C++ core. The input stream is
//! flattened in one walk into a token buffer, a token array plus one text
//! arena; the core's output token buffer is rebuilt into nested groups, each
//! group's stream collected once. Both walks keep an explicit stack, so
//! nesting depth costs no Rust stack.

use proc_macro::{token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span};
use proc_macro::{TokenStream, TokenTree};
use std::os::raw::c_int;

use crate::abi::{
    telvane_expand, telvane_result, telvane_result_free, telvane_token, telvane_token_buffer,
    Derive, TELVANE_ABI_VERSION, TELVANE_ALONE, TELVANE_BRACE, TELVANE_BRACKET, TELVANE_CLOSE,
    TELVANE_FAILED, TELVANE_IDENT, TELVANE_IDENT_REF, TELVANE_JOINT, TELVANE_LITERAL,
    TELVANE_MALFORMED, TELVANE_NONE, TELVANE_OK, TELVANE_OPEN, TELVANE_PAREN, TELVANE_PUNCT,
    TELVANE_STRING,
};

/// The token buffer the core reads, owned here, with the identifiers kept
/// aside so the output can hand back the very same `Ident` (span and
/// rawness).
struct InputTokens {
    tokens: Vec<telvane_token>,
    text: String,
    idents: Vec<Ident>,
}

fn offset(n: usize) -> u32 {
    match u32::try_from(n) {
        Ok(n) => n,
        Err(_) => panic!("telvane-derive: declaration too large"),
    }
}

impl InputTokens {
    fn new(input: TokenStream) -> InputTokens {
        let mut buffer =
            InputTokens { tokens: Vec::new(), text: String::new(), idents: Vec::new() };
        let mut outer: Vec<(token_stream::IntoIter, u8)> = Vec::new();
        let mut iter = input.into_iter();
        loop {
            let tree = match iter.next() {
                Some(tree) => tree,
                None => match outer.pop() {
                    Some((parent, delimiter)) => {
                        buffer.push(TELVANE_CLOSE, 0, delimiter, 0);
                        iter = parent;
                        continue;
                    }
                    None => break,
                },
            };
            match tree {
                TokenTree::Group(g) => {
                    let delimiter = match g.delimiter() {
                        Delimiter::Parenthesis => TELVANE_PAREN,
                        Delimiter::Brace => TELVANE_BRACE,
                        Delimiter::Bracket => TELVANE_BRACKET,
                        Delimiter::None => TELVANE_NONE,
                    };
                    buffer.push(TELVANE_OPEN, 0, delimiter, 0);
                    let inner = g.stream().into_iter();
                    outer.push((std::mem::replace(&mut iter, inner), delimiter));
                }
                TokenTree::Punct(p) => {
                    let spacing =
                        if p.spacing() == Spacing::Joint { TELVANE_JOINT } else { TELVANE_ALONE };
                    buffer.push(TELVANE_PUNCT, spacing, 0, p.as_char() as u32);
                }
                // An identifier or a literal, as rendered: one formatting
                // site for both, as each costs every build of the crate.
                tree => {
                    let start = buffer.text.len();
                    let _ = std::fmt::write(&mut buffer.text, format_args!("{}", tree));
                    match tree {
                        TokenTree::Ident(i) => {
                            let ordinal = offset(buffer.idents.len());
                            buffer.push_text(TELVANE_IDENT, ordinal, start);
                            buffer.idents.push(i);
                        }
                        _ => buffer.push_text(TELVANE_LITERAL, 0, start),
                    }
                }
            }
        }
        buffer
    }

    fn push(&mut self, kind: u8, spacing: u8, delimiter: u8, value: u32) {
        self.tokens.push(telvane_token {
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
        self.tokens.push(telvane_token {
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
struct Expansion(telvane_result);

impl Drop for Expansion {
    fn drop(&mut self) {
        // SAFETY: the result was filled by telvane_expand and is freed once.
        unsafe { telvane_result_free(&mut self.0) }
    }
}

impl Expansion {
    /// Runs the core as a caller of ABI version `version` would: this
    /// plug-in passes `TELVANE_ABI_VERSION`, tests others.
    fn run_as(version: u32, derive: Derive, buffer: &InputTokens) -> Expansion {
        let input = telvane_token_buffer {
            tokens: buffer.tokens.as_ptr(),
            token_count: buffer.tokens.len(),
            text: buffer.text.as_ptr(),
            text_len: buffer.text.len(),
        };
        let mut result = Expansion(telvane_result {
            status: 0,
            output: telvane_token_buffer {
                tokens: std::ptr::null(),
                token_count: 0,
                text: std::ptr::null(),
                text_len: 0,
            },
            message: std::ptr::null(),
            message_len: 0,
            owner: std::ptr::null_mut(),
        });
        // SAFETY: `input` points into `buffer`, alive for the call; the core
        // writes only into `result`.
        unsafe { telvane_expand(version, derive as c_int, &input, &mut result.0) };
        result
    }

    /// # Safety
    /// `ptr` and `len` must be one of this result's own arrays with its
    /// count (`message`, `output.tokens`, `output.text`): the core keeps
    /// those readable until the result is freed, which is no sooner than
    /// `self` is dropped.
    ///
    /// A null or misaligned pointer with a nonzero count is the core's fault,
    /// refused here: `slice::from_raw_parts` must never see one.
    unsafe fn array<T>(&self, ptr: *const T, len: usize, what: &str) -> Result<&[T], String> {
        if len == 0 {
            return Ok(&[]);
        }
        if ptr.is_null() || ptr as usize % std::mem::align_of::<T>() != 0 {
            let mut message = internal_error(what);
            message.push_str(" null or misaligned with a count of ");
            push_debug(&mut message, &len);
            return Err(message);
        }
        Ok(std::slice::from_raw_parts(ptr, len))
    }

    /// The output, checked, or the message to stop the build with.
    fn output(&self, buffer: &InputTokens) -> Result<(&[telvane_token], &str), String> {
        if self.0.status != TELVANE_OK {
            return Err(self.failure());
        }
        let output = &self.0.output;
        // SAFETY: the result's output tokens and their count, its text arena
        // (as bytes: `check` sees it is UTF-8) and its length.
        let tokens = unsafe { self.array(output.tokens, output.token_count, "output tokens")? };
        let text = unsafe { self.array(output.text, output.text_len, "output text")? };
        Ok((tokens, check(tokens, text, buffer)?))
    }

    /// What the user sees when the expansion did not succeed: a derive's
    /// failure as the core words it; a buffer the core calls broken (its
    /// message says how) is a fault of this bridge, not of the declaration.
    fn failure(&self) -> String {
        // SAFETY: the result's message and its length.
        let message = match unsafe { self.array(self.0.message, self.0.message_len, "message") } {
            Ok(bytes) => String::from_utf8_lossy(bytes).into_owned(),
            Err(broken) => return broken,
        };
        match self.0.status {
            TELVANE_FAILED => message,
            TELVANE_MALFORMED => internal_error(&message),
            status => {
                let mut text = internal_error("status ");
                push_debug(&mut text, &status);
                text.push_str(": ");
                text.push_str(&message);
                text
            }
        }
    }
}

/// `telvane-derive: internal error: ` and `what`. The messages are put
/// together from pieces and `push_debug`, not each by a `format!` of its
/// own: every formatting site costs every build of the crate.
fn internal_error(what: &str) -> String {
    let mut message = String::from("telvane-derive: internal error: ");
    message.push_str(what);
    message
}

/// Appends `value` as `{:?}` writes it, for a number its digits and for a
/// text the text quoted: the messages' one formatting site.
fn push_debug(message: &mut String, value: &dyn std::fmt::Debug) {
    let _ = std::fmt::write(message, format_args!("{:?}", value));
}

/// The message for output that breaks the ABI's contract, a fault of the
/// core refused rather than built into wrong tokens: where, then `before`,
/// `value` when there is one, and `after`.
fn broken(token: usize, before: &str, value: Option<&dyn std::fmt::Debug>, after: &str) -> String {
    let mut message = internal_error("output token ");
    push_debug(&mut message, &token);
    message.push_str(": ");
    message.push_str(before);
    if let Some(value) = value {
        push_debug(&mut message, value);
    }
    message.push_str(after);
    message
}

/// The punctuation `Punct::new` takes, as a bit per ASCII character: at the
/// proc macro's default opt-level 0 a search of a list, once per token,
/// costs about as much as the rest of the check.
const PUNCTUATION: u128 = {
    let chars = b"=<>!~+-*/%^&|@.,;:#$?'";
    let mut mask = 0u128;
    let mut i = 0;
    while i < chars.len() {
        mask |= 1 << chars[i];
        i += 1;
    }
    mask
};

/// What each byte may be in an identifier text the ABI lets the core write,
/// ASCII and never raw: `IDENT_START` its first, `IDENT_CONTINUE` any
/// other. `Ident::new` takes every such text (`_` and the keywords too) on
/// every supported compiler; the core's own words are all of this kind, and
/// a name from the declaration comes back as a reference instead. A table,
/// as at opt-level 0 every other test of a byte costs more; a static, as a
/// const would be copied at each look-up.
static IDENT_BYTES: [u8; 256] = {
    // By ranges, with no calls: the compiler evaluates this on every build
    // of the crate, one step at a time.
    let mut table = [0u8; 256];
    let mut c = 0;
    while c < 26 {
        table[b'a' as usize + c] = IDENT_START | IDENT_CONTINUE;
        table[b'A' as usize + c] = IDENT_START | IDENT_CONTINUE;
        c += 1;
    }
    table[b'_' as usize] = IDENT_START | IDENT_CONTINUE;
    c = 0;
    while c < 10 {
        table[b'0' as usize + c] = IDENT_CONTINUE;
        c += 1;
    }
    table
};
const IDENT_START: u8 = 1;
const IDENT_CONTINUE: u8 = 2;

/// Checks the core's output before anything is built from it: every kind
/// known, every field the ABI defines for it in range and the others zero,
/// every text inside the arena, every identifier text one that `Ident::new`
/// takes, every identifier reference to an identifier of the input, every
/// group closed by its own delimiter.
/// A numbered identifier (`value`, from 1) is checked at its first use; a
/// later one must have the very same text range.
/// Returns the arena, checked as UTF-8 once rather than per token. The loop
/// is written for opt-level 0, where each call of generic code is a call:
/// plain indices and comparisons, no iterator adapters.
fn check<'a>(
    tokens: &[telvane_token],
    text: &'a [u8],
    buffer: &InputTokens,
) -> Result<&'a str, String> {
    let text = std::str::from_utf8(text)
        .map_err(|_| String::from("telvane-derive: internal error: output text is not UTF-8"))?;
    // The groups open: their OPEN tokens, each with its index as `value`
    // (a vector of a type of its own would cost more to compile).
    let mut open: Vec<telvane_token> = Vec::new();
    // Each numbered identifier's first use, in number order.
    let mut words: Vec<telvane_token> = Vec::new();
    // Slices are indexed below, not vectors: at opt-level 0 indexing a
    // vector is a call, a slice's is not.
    let input = buffer.tokens.as_slice();
    let bytes = text.as_bytes();
    let arena_len = bytes.len() as u64;
    let mut i = 0;
    // What is wrong and where, for `broken`: the loop ends at the first
    // fault, and one call makes every message, which compiles to less than
    // a call for each.
    let (at, before, value, after): (usize, &str, Option<u32>, &str) = loop {
        if i == tokens.len() {
            match open.last() {
                Some(o) => break (o.value as usize, "group never closed", None, ""),
                None => return Ok(text),
            }
        }
        let t = &tokens[i];
        // Free for a later version of the ABI to give a meaning.
        if t.reserved != 0 {
            break (i, "reserved field not zero", None, "");
        }
        match t.kind {
            TELVANE_IDENT => {
                let number = t.value as usize;
                if number != 0 && number <= words.len() {
                    let first = &words.as_slice()[number - 1];
                    if first.text_offset != t.text_offset || first.text_len != t.text_len {
                        let after = " has another text than at its first use";
                        break (i, "word ", Some(t.value), after);
                    }
                    i += 1;
                    continue;
                }
                let start = t.text_offset as usize;
                let end = start as u64 + t.text_len as u64;
                if end > arena_len {
                    break (i, "text range not in the arena's text", None, "");
                }
                // All ASCII, so its ends are character boundaries as well.
                let end = end as usize;
                // The classes of all bytes but the first, and-ed without a
                // branch a byte.
                let mut rest = IDENT_CONTINUE;
                let mut at = start + 1;
                while at < end {
                    rest &= IDENT_BYTES[bytes[at] as usize];
                    at += 1;
                }
                if end == start
                    || IDENT_BYTES[bytes[start] as usize] & IDENT_START == 0
                    || rest == 0
                {
                    let word = String::from_utf8_lossy(&bytes[start..end]);
                    return Err(broken(
                        i,
                        "identifier text ",
                        Some(&word),
                        " is not an ASCII identifier",
                    ));
                }
                if number != 0 {
                    if number != words.len() + 1 {
                        break (i, "word ", Some(t.value), " numbered out of order");
                    }
                    words.push(telvane_token { ..*t });
                }
                i += 1;
                continue;
            }
            TELVANE_STRING => {
                let start = t.text_offset as usize;
                let end = start as u64 + t.text_len as u64;
                if end > arena_len
                    || !text.is_char_boundary(start)
                    || !text.is_char_boundary(end as usize)
                {
                    break (i, "text range not in the arena's text", None, "");
                }
                i += 1;
                continue;
            }
            TELVANE_IDENT_REF => {
                let at = t.value as usize;
                if at >= input.len() {
                    break (i, "input token ", Some(t.value), " is referred to, but there is none");
                }
                if input[at].kind != TELVANE_IDENT {
                    let after = " is referred to, but it is not an identifier";
                    break (i, "input token ", Some(t.value), after);
                }
            }
            TELVANE_PUNCT => {
                if t.value >= 128 || (PUNCTUATION >> t.value) & 1 == 0 {
                    break (i, "bad punctuation", None, "");
                }
                if t.spacing > TELVANE_JOINT {
                    break (i, "bad spacing", None, "");
                }
            }
            TELVANE_OPEN if t.delimiter > TELVANE_NONE => break (i, "bad delimiter", None, ""),
            TELVANE_OPEN => open.push(telvane_token { value: i as u32, ..*t }),
            TELVANE_CLOSE => match open.pop() {
                Some(o) if o.delimiter == t.delimiter => {}
                Some(o) => break (i, "close of another delimiter than token ", Some(o.value), ""),
                None => break (i, "close without open", None, ""),
            },
            kind => break (i, "unknown kind ", Some(kind.into()), ""),
        }
        // Only identifiers and strings carry text.
        if t.text_offset | t.text_len != 0 {
            break (i, "text on a token that carries none", None, "");
        }
        i += 1;
    };
    Err(match value {
        Some(value) => broken(at, before, Some(&value), after),
        None => broken(at, before, None, after),
    })
}

/// Builds the output that `check` passed. The trees of all the groups open
/// share one list, each group's at its end; a group's close moves its own
/// out into its stream.
fn build(tokens: &[telvane_token], text: &str, buffer: &InputTokens) -> TokenStream {
    // Every fixed word gets this span; asked for once, not per token.
    let call_site = Span::call_site();
    // The numbered words, made at their first use: `check` saw them come
    // in order.
    let mut made: Vec<Ident> = Vec::new();
    // Slices, as in `check`.
    let input = buffer.tokens.as_slice();
    let idents = buffer.idents.as_slice();
    let mut trees: Vec<TokenTree> = Vec::with_capacity(tokens.len());
    // Where each open group's trees start, as the `value` of a copy of its
    // OPEN (a vector of a type of its own would cost more to compile).
    let mut starts: Vec<telvane_token> = Vec::new();
    let mut i = 0;
    while i < tokens.len() {
        let t = &tokens[i];
        i += 1;
        let tree: TokenTree = match t.kind {
            TELVANE_IDENT => {
                let number = t.value as usize;
                if number != 0 && number <= made.len() {
                    made.as_slice()[number - 1].clone().into()
                } else {
                    let start = t.text_offset as usize;
                    let ident = Ident::new(&text[start..start + t.text_len as usize], call_site);
                    if number != 0 {
                        made.push(ident.clone());
                    }
                    ident.into()
                }
            }
            TELVANE_IDENT_REF => {
                let ordinal = input[t.value as usize].value;
                idents[ordinal as usize].clone().into()
            }
            TELVANE_PUNCT => {
                let spacing =
                    if t.spacing == TELVANE_JOINT { Spacing::Joint } else { Spacing::Alone };
                // ASCII: `check` saw it.
                Punct::new(t.value as u8 as char, spacing).into()
            }
            TELVANE_STRING => {
                let start = t.text_offset as usize;
                Literal::string(&text[start..start + t.text_len as usize]).into()
            }
            TELVANE_OPEN => {
                starts.push(telvane_token { value: trees.len() as u32, ..*t });
                continue;
            }
            _ => {
                // A CLOSE, of the group last opened: `check` saw to both.
                let start = match starts.pop() {
                    Some(open) => open.value as usize,
                    None => 0,
                };
                // Most groups the core writes are empty, `()`: their stream
                // needs no collecting.
                let inner = if start == trees.len() {
                    TokenStream::new()
                } else {
                    trees.split_off(start).into_iter().collect()
                };
                let delimiter = match t.delimiter {
                    TELVANE_PAREN => Delimiter::Parenthesis,
                    TELVANE_BRACE => Delimiter::Brace,
                    TELVANE_BRACKET => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                Group::new(delimiter, inner).into()
            }
        };
        trees.push(tree);
    }
    trees.into_iter().collect()
}

/// Runs one derive; panics with the core's message on failure, which the
/// compiler reports at the derive.
pub(crate) fn expand(derive: Derive, input: TokenStream) -> TokenStream {
    let buffer = InputTokens::new(input);
    let expansion = Expansion::run_as(TELVANE_ABI_VERSION, derive, &buffer);
    let message = match expansion.output(&buffer) {
        Ok((tokens, text)) => return build(tokens, text, &buffer),
        Err(message) => message,
    };
    drop(expansion);
    panic!("{}", message);
}

#[cfg(test)]
mod tests {
    use super::*;

    /// A token buffer of the given tokens over `text`; no identifiers are
    /// kept aside, as nothing here is rebuilt.
    fn buffer(tokens: Vec<telvane_token>, text: &str) -> InputTokens {
        InputTokens { tokens, text: text.to_string(), idents: Vec::new() }
    }

    fn token(kind: u8, value: u32, text_offset: u32, text_len: u32) -> telvane_token {
        telvane_token {
            kind,
            spacing: TELVANE_ALONE,
            delimiter: TELVANE_PAREN,
            reserved: 0,
            value,
            text_offset,
            text_len,
        }
    }

    /// `struct S;`
    fn unit_struct() -> InputTokens {
        buffer(
            vec![
                token(TELVANE_IDENT, 0, 0, 6),
                token(TELVANE_IDENT, 1, 6, 1),
                token(TELVANE_PUNCT, ';' as u32, 0, 0),
            ],
            "structS",
        )
    }

    #[test]
    fn failures_say_whose_fault_they_are() {
        let unit_struct = unit_struct();
        let unclosed = buffer(vec![token(TELVANE_OPEN, 0, 0, 0)], "");
        let cases: &[(&InputTokens, Derive, c_int, &str)] = &[
            (
                &unit_struct,
                Derive::LabelSet,
                TELVANE_FAILED,
                "Can not derive Encode for struct with unit field.",
            ),
            (
                &unit_struct,
                Derive::LabelValue,
                TELVANE_FAILED,
                "Can not derive EncodeLabel for struct.",
            ),
            (
                &unclosed,
                Derive::LabelSet,
                TELVANE_MALFORMED,
                "telvane-derive: internal error: token buffer: group never closed at token 0",
            ),
        ];
        for &(input, derive, status, message) in cases {
            let expansion = Expansion::run_as(TELVANE_ABI_VERSION, derive, input);
            assert_eq!(expansion.0.status, status, "{}", message);
            assert_eq!(expansion.failure(), message);
        }
    }

    #[test]
    fn another_abi_version_is_refused() {
        let unit_struct = unit_struct();
        let expansion = Expansion::run_as(TELVANE_ABI_VERSION + 1, Derive::LabelSet, &unit_struct);
        assert_eq!(expansion.0.status, TELVANE_MALFORMED);
        assert_eq!(
            expansion.failure(),
            "telvane-derive: internal error: ABI version 3, the core's is 2"
        );
    }

    /// A pointer the core hands out may be null, or anything at all, only
    /// with a count of zero; the message is read on failure, the output on
    /// success.
    #[test]
    fn arrays_at_null_or_misaligned_addresses_are_refused() {
        let ident = token(TELVANE_IDENT, 0, 0, 1);
        let at = &ident as *const telvane_token;
        let misaligned = (at as usize + 1) as *const telvane_token;
        let null = std::ptr::null();
        // The status, the output tokens, the counts of the output tokens, of
        // the output text and of the message (both at null), what the user
        // sees.
        let cases: &[(c_int, *const telvane_token, [usize; 3], Option<&str>)] = &[
            (TELVANE_OK, null, [0, 0, 0], None),
            (TELVANE_OK, misaligned, [0, 0, 7], None),
            (
                TELVANE_OK,
                null,
                [3, 0, 0],
                Some("output tokens null or misaligned with a count of 3"),
            ),
            (
                TELVANE_OK,
                misaligned,
                [1, 0, 0],
                Some("output tokens null or misaligned with a count of 1"),
            ),
            (TELVANE_OK, at, [1, 1, 0], Some("output text null or misaligned with a count of 1")),
            (TELVANE_FAILED, null, [0, 0, 5], Some("message null or misaligned with a count of 5")),
            (
                TELVANE_MALFORMED,
                null,
                [0, 0, 5],
                Some("message null or misaligned with a count of 5"),
            ),
        ];
        let input = buffer(Vec::new(), "");
        for &(status, tokens, [token_count, text_len, message_len], want) in cases {
            // Nothing to free: `owner` is null.
            let made = Expansion(telvane_result {
                status,
                output: telvane_token_buffer {
                    tokens,
                    token_count,
                    text: std::ptr::null(),
                    text_len,
                },
                message: std::ptr::null(),
                message_len,
                owner: std::ptr::null_mut(),
            });
            let got = made.output(&input).map(|(tokens, text)| (tokens.len(), text));
            match want {
                None => assert_eq!(got, Ok((0, ""))),
                Some(what) => {
                    assert_eq!(got, Err(format!("telvane-derive: internal error: {}", what)))
                }
            }
        }
    }

    fn group(kind: u8, delimiter: u8) -> telvane_token {
        telvane_token { delimiter, ..token(kind, 0, 0, 0) }
    }

    /// The core's real output passes; each way an output can break the
    /// contract is refused, naming the token where it shows.
    #[test]
    fn output_that_breaks_the_contract_is_refused() {
        // `struct S { a: u8 }`; the identifiers' values are their ordinals.
        let named = buffer(
            vec![
                token(TELVANE_IDENT, 0, 0, 6),
                token(TELVANE_IDENT, 1, 6, 1),
                group(TELVANE_OPEN, TELVANE_BRACE),
                token(TELVANE_IDENT, 2, 7, 1),
                token(TELVANE_PUNCT, ':' as u32, 0, 0),
                token(TELVANE_IDENT, 3, 8, 2),
                group(TELVANE_CLOSE, TELVANE_BRACE),
            ],
            "structSau8",
        );
        let real = Expansion::run_as(TELVANE_ABI_VERSION, Derive::LabelSet, &named);
        assert!(real.output(&named).is_ok(), "{}", real.failure());

        let ident = token(TELVANE_IDENT, 0, 0, 1);
        let cases: &[(&[telvane_token], &str, Option<&str>)] = &[
            (
                &[ident, group(TELVANE_OPEN, TELVANE_PAREN), group(TELVANE_CLOSE, TELVANE_PAREN)],
                "f",
                None,
            ),
            // The last group never closed: not that group's contents alone.
            (
                &[ident, group(TELVANE_OPEN, TELVANE_PAREN), ident],
                "f",
                Some("1: group never closed"),
            ),
            (
                &[
                    group(TELVANE_OPEN, TELVANE_BRACE),
                    group(TELVANE_OPEN, TELVANE_PAREN),
                    group(TELVANE_CLOSE, TELVANE_PAREN),
                ],
                "",
                Some("0: group never closed"),
            ),
            (&[group(TELVANE_CLOSE, TELVANE_PAREN)], "", Some("0: close without open")),
            (
                &[group(TELVANE_OPEN, TELVANE_PAREN), group(TELVANE_CLOSE, TELVANE_BRACE)],
                "",
                Some("1: close of another delimiter than token 0"),
            ),
            (&[group(TELVANE_OPEN, 4), group(TELVANE_CLOSE, 4)], "", Some("0: bad delimiter")),
            // Token 4 of the input is `:`.
            (
                &[token(TELVANE_IDENT_REF, 4, 0, 0)],
                "",
                Some("0: input token 4 is referred to, but it is not an identifier"),
            ),
            (
                &[token(TELVANE_IDENT_REF, 7, 0, 0)],
                "",
                Some("0: input token 7 is referred to, but there is none"),
            ),
            (&[token(TELVANE_IDENT_REF, 3, 0, 0)], "", None),
            (
                &[ident, token(TELVANE_IDENT, 0, 1, 1)],
                "f",
                Some("1: text range not in the arena's text"),
            ),
            // Half of a character.
            (
                &[token(TELVANE_STRING, 0, 0, 1)],
                "\u{e9}",
                Some("0: text range not in the arena's text"),
            ),
            (
                &[ident, telvane_token { reserved: 1, ..ident }],
                "f",
                Some("1: reserved field not zero"),
            ),
            (
                &[telvane_token {
                    spacing: TELVANE_JOINT,
                    ..token(TELVANE_PUNCT, ':' as u32, 0, 0)
                }],
                "",
                None,
            ),
            (
                &[telvane_token { spacing: 2, ..token(TELVANE_PUNCT, ':' as u32, 0, 0) }],
                "",
                Some("0: bad spacing"),
            ),
            // A text range, even an empty one, on each kind without text.
            (
                &[token(TELVANE_PUNCT, ':' as u32, 0, 1)],
                "f",
                Some("0: text on a token that carries none"),
            ),
            (
                &[token(TELVANE_IDENT_REF, 3, 1, 0)],
                "f",
                Some("0: text on a token that carries none"),
            ),
            (
                &[
                    group(TELVANE_OPEN, TELVANE_PAREN),
                    telvane_token { text_len: 1, ..group(TELVANE_CLOSE, TELVANE_PAREN) },
                ],
                "f",
                Some("1: text on a token that carries none"),
            ),
            (
                &[
                    telvane_token { text_offset: 1, ..group(TELVANE_OPEN, TELVANE_PAREN) },
                    group(TELVANE_CLOSE, TELVANE_PAREN),
                ],
                "f",
                Some("0: text on a token that carries none"),
            ),
            (&[token(TELVANE_PUNCT, 'a' as u32, 0, 0)], "", Some("0: bad punctuation")),
            // Each would make `Ident::new` panic, or pass on one supported
            // compiler only (`$crate`); a raw name comes back as a reference.
            (
                &[token(TELVANE_IDENT, 0, 0, 0)],
                "f",
                Some("0: identifier text \"\" is not an ASCII identifier"),
            ),
            (
                &[token(TELVANE_IDENT, 0, 0, 2)],
                "1a",
                Some("0: identifier text \"1a\" is not an ASCII identifier"),
            ),
            (
                &[token(TELVANE_IDENT, 0, 0, 3)],
                "a b",
                Some("0: identifier text \"a b\" is not an ASCII identifier"),
            ),
            (
                &[token(TELVANE_IDENT, 0, 0, 6)],
                "$crate",
                Some("0: identifier text \"$crate\" is not an ASCII identifier"),
            ),
            (
                &[token(TELVANE_IDENT, 0, 0, 6)],
                "r#type",
                Some("0: identifier text \"r#type\" is not an ASCII identifier"),
            ),
            (
                &[token(TELVANE_IDENT, 0, 0, 5)],
                "\u{e9}t\u{e9}",
                Some("0: identifier text \"\u{e9}t\u{e9}\" is not an ASCII identifier"),
            ),
            // Half of a character, shown as the replacement character.
            (
                &[token(TELVANE_IDENT, 0, 0, 1)],
                "\u{e9}",
                Some("0: identifier text \"\u{fffd}\" is not an ASCII identifier"),
            ),
            (
                &[ident, token(TELVANE_IDENT, 0, 1, 2)],
                "fa\n",
                Some("1: identifier text \"a\\n\" is not an ASCII identifier"),
            ),
            // `_`, keywords, digits after the first character: all taken.
            (
                &[
                    token(TELVANE_IDENT, 0, 0, 1),
                    token(TELVANE_IDENT, 0, 1, 4),
                    token(TELVANE_IDENT, 0, 5, 5),
                    token(TELVANE_IDENT, 0, 10, 5),
                    token(TELVANE_IDENT, 0, 15, 13),
                ],
                "_SelfcrateZ_0z9label_encoder",
                None,
            ),
            // A numbered word: checked at its first use, the same text
            // range at every later one, numbers in order.
            (&[token(TELVANE_IDENT, 1, 0, 1), token(TELVANE_IDENT, 1, 0, 1)], "f", None),
            (
                &[token(TELVANE_IDENT, 1, 0, 1), token(TELVANE_IDENT, 1, 1, 1)],
                "fg",
                Some("1: word 1 has another text than at its first use"),
            ),
            (
                &[token(TELVANE_IDENT, 1, 0, 1), token(TELVANE_IDENT, 1, 0, 2)],
                "fg",
                Some("1: word 1 has another text than at its first use"),
            ),
            (&[token(TELVANE_IDENT, 2, 0, 1)], "f", Some("0: word 2 numbered out of order")),
            (
                &[token(TELVANE_IDENT, 1, 0, 2)],
                "1a",
                Some("0: identifier text \"1a\" is not an ASCII identifier"),
            ),
            // An unnumbered text from where a numbered one starts is its own.
            (
                &[token(TELVANE_IDENT, 1, 0, 1), token(TELVANE_IDENT, 0, 0, 3)],
                "a b",
                Some("1: identifier text \"a b\" is not an ASCII identifier"),
            ),
            (&[token(TELVANE_PUNCT, 0xd800, 0, 0)], "", Some("0: bad punctuation")),
            (&[token(9, 0, 0, 0)], "", Some("0: unknown kind 9")),
        ];
        for &(tokens, text, want) in cases {
            let got = check(tokens, text.as_bytes(), &named);
            match want {
                None => assert_eq!(got, Ok(text)),
                Some(what) => assert_eq!(
                    got,
                    Err(format!("telvane-derive: internal error: output token {}", what))
                ),
            }
        }
        assert_eq!(
            check(&[], &[0xff], &named),
            Err(String::from("telvane-derive: internal error: output text is not UTF-8"))
        );
    }
}
