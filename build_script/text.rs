//! Texts for messages and command lines, the string steps done by hand
//! where std's generic ones cost the script's compile more, and the one way
//! the script ends on a failure. Every other module builds on these, so
//! this one uses none of theirs.

use std::io::{self, Write};
use std::path::Path;

/// Ends the script with the message made of `parts`.
pub fn fail(parts: &[&str]) -> ! {
    let mut text = String::from("telvane-derive: ");
    for &part in parts {
        text.push_str(part);
    }
    text.push('\n');
    let _ = io::stderr().write_all(text.as_bytes());
    std::process::exit(1);
}

/// Ends the script on a failure with `path`, `doing` what failed before
/// it: "cannot write " names a failed write, where a full or read-only
/// disk shows in its folder.
pub fn fail_on(doing: &str, path: &Path, e: io::Error) -> ! {
    fail(&[doing, &path.to_string_lossy(), ": ", &text_of(&e)])
}

pub fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    for &part in parts {
        text.push_str(part);
    }
    text
}

/// Prints an error or exit status into a string. Through `fmt::write`, as
/// `to_string`'s check of the result costs this script's compile more.
pub fn text_of(value: &dyn std::fmt::Display) -> String {
    let mut text = String::new();
    let _ = std::fmt::write(&mut text, format_args!("{}", value));
    text
}

/// Joins a path to an option, as in `/Fo<object>`.
pub fn joined(option: &str, path: &Path) -> String {
    let mut text = String::from(option);
    text.push_str(&path.to_string_lossy());
    text
}

pub fn swap(text: &str, from: char, to: char) -> String {
    let mut out = String::new();
    for c in text.chars() {
        out.push(if c == from { to } else { c });
    }
    out
}

/// Returns `text` without its leading and trailing whitespace, as
/// `str::trim` does. By hand: `trim`'s pattern searchers cost this script's
/// compile more than this loop.
pub fn trim(text: &str) -> &str {
    let mut start = text.len();
    let mut end = 0;
    let mut at = 0;
    for c in text.chars() {
        let next = at + c.len_utf8();
        if !c.is_whitespace() {
            if start > at {
                start = at;
            }
            end = next;
        }
        at = next;
    }
    if start >= end {
        return "";
    }
    // `split_at` for both ends, as each kind of range index is compiled
    // anew.
    text.split_at(end).0.split_at(start).1
}

/// Returns the part of `text` before the first `sep` and, if there is one,
/// the part after it: one step of `split`, which costs this script's
/// compile more. `sep` is ASCII, so both parts are whole characters.
pub fn cut(text: &str, sep: u8) -> (&str, Option<&str>) {
    let bytes = text.as_bytes();
    let mut i = 0;
    while i < bytes.len() {
        if bytes[i] == sep {
            let (before, after) = text.split_at(i);
            return (before, Some(after.split_at(1).1));
        }
        i += 1;
    }
    (text, None)
}

/// Reads a decimal number as `str::parse::<usize>` does: digits after an
/// optional `+`, none past `usize::MAX`.
// Comparisons, as a range's `contains` costs this script's compile more.
#[allow(clippy::manual_range_contains)]
pub fn number(text: &str) -> Option<usize> {
    let digits = text.as_bytes();
    let mut i = 0;
    if !digits.is_empty() && digits[0] == b'+' {
        i = 1;
    }
    if i == digits.len() {
        return None;
    }
    let mut n: usize = 0;
    while i < digits.len() {
        let b = digits[i];
        i += 1;
        if b < b'0' || b > b'9' {
            return None;
        }
        let digit = (b - b'0') as usize;
        if n > (usize::MAX - digit) / 10 {
            return None;
        }
        n = n * 10 + digit;
    }
    Some(n)
}

/// Appends `n` in decimal.
pub fn push_number(text: &mut String, n: usize) {
    let mut digits = [0u8; 20];
    let mut i = digits.len();
    let mut n = n;
    loop {
        i -= 1;
        digits[i] = b'0' + (n % 10) as u8;
        n /= 10;
        if n == 0 {
            break;
        }
    }
    while i < digits.len() {
        text.push(digits[i] as char);
        i += 1;
    }
}
