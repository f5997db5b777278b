//! Texts for messages and command lines, and the one way the script ends
//! on a failure. Every other module builds on these, so this one uses none
//! of theirs.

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

pub fn fail_on(path: &Path, e: io::Error) -> ! {
    fail(&[&path.to_string_lossy(), ": ", &text_of(&e)])
}

/// Reports a failed write with its folder, where a full or read-only disk
/// shows.
pub fn fail_write(path: &Path, e: io::Error) -> ! {
    fail(&["cannot write ", &path.to_string_lossy(), ": ", &text_of(&e)])
}

pub fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    for &part in parts {
        text.push_str(part);
    }
    text
}

/// Prints an error or exit status into a string.
pub fn text_of(value: &dyn std::fmt::Display) -> String {
    value.to_string()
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
