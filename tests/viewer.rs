//! The viewer (`telvane-viewer`, built here from the same C++ sources) must
//! print what the derive gives the compiler, token for token: in particular
//! the key literals, which the derive makes with the compiler's own
//! `Literal::string` (the value derive makes none: its names go through
//! `stringify!`, which this printing of the compiler expands). Field names
//! come from characters whose escaping is the same in every Unicode version
//! the supported compilers carry, so the viewer's generated table agrees
//! with each compiler's.

mod support;

use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

use support::Compiler;

/// (what the row covers, field names). Each name is already in NFC: the
/// compiler normalizes identifiers, the viewer's lexer does not.
const NAMES: &[(&str, &[&str])] = &[
    ("ASCII", &["plain", "_under9", "CamelCase"]),
    (
        "precomposed letters",
        &["\u{e9}t\u{e9}", "na\u{ef}ve", "\u{3ad}\u{3c1}\u{3c9}\u{3c2}", "\u{451}\u{436}"],
    ),
    (
        "combining marks",
        &[
            "x\u{301}",
            "q\u{323}\u{307}",
            "\u{915}\u{94d}\u{937}",
            "\u{643}\u{64e}\u{62a}\u{64e}\u{628}\u{64e}",
            "\u{e01}\u{e31}\u{e19}",
            "\u{5d1}\u{5b0}",
            "x\u{fe0f}",
        ],
    ),
    // Two are grapheme extenders (Bengali and Tamil AA), two are not.
    ("spacing marks", &["\u{915}\u{93e}", "\u{915}\u{93f}", "\u{9ac}\u{9be}", "\u{b95}\u{bbe}"]),
    (
        "outside the basic plane",
        &["\u{1d400}", "\u{10400}", "\u{20000}", "\u{11013}\u{11046}", "x\u{e0100}"],
    ),
];

/// Builds the viewer from the core's source list and the viewer's sources.
fn build_viewer(dir: &Path) -> PathBuf {
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    let list = std::fs::read_to_string(root.join("core/sources.txt")).unwrap();
    let mut sources: Vec<PathBuf> = list
        .lines()
        .map(str::trim)
        .filter(|l| !l.is_empty() && !l.starts_with('#'))
        .map(|l| root.join(l))
        .collect();
    for entry in std::fs::read_dir(root.join("viewer")).unwrap().flatten() {
        if entry.path().extension().map_or(false, |e| e == "cpp") {
            sources.push(entry.path());
        }
    }
    let exe = dir.join("telvane-viewer");
    let cxx = std::env::var("CXX").unwrap_or_else(|_| "c++".into());
    let out = Command::new(&cxx)
        .args(["-std=c++17", "-O1", "-o"])
        .arg(&exe)
        .arg("-I")
        .arg(root.join("core"))
        .arg("-I")
        .arg(root.join("core/include"))
        .arg("-I")
        .arg(root.join("viewer"))
        .args(&sources)
        .output()
        .unwrap_or_else(|e| panic!("cannot run {}: {}", cxx, e));
    assert!(
        out.status.success(),
        "viewer does not build:\n{}",
        String::from_utf8_lossy(&out.stderr)
    );
    exe
}

fn view(viewer: &Path, declaration: &str) -> String {
    let mut child = Command::new(viewer)
        .args(["--derive", "EncodeLabelSet"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .unwrap();
    {
        use std::io::Write;
        child.stdin.take().unwrap().write_all(declaration.as_bytes()).unwrap();
    }
    let out = child.wait_with_output().unwrap();
    assert!(
        out.status.success(),
        "viewer fails on {}:\n{}",
        declaration,
        String::from_utf8_lossy(&out.stderr)
    );
    String::from_utf8(out.stdout).unwrap()
}

/// Tokens, spacing aside: string literals whole as written, runs of word
/// characters, and every other character on its own (so `::` and `: :`
/// compare equal, as the printers may space them differently).
fn tokens(text: &str) -> Vec<String> {
    let chars: Vec<char> = text.chars().collect();
    let word = |c: char| c.is_alphanumeric() || c == '_' || !c.is_ascii() && !c.is_whitespace();
    let mut out = Vec::new();
    let mut i = 0;
    while i < chars.len() {
        let start = i;
        let c = chars[i];
        i += 1;
        if c.is_whitespace() {
            continue;
        }
        if c == '"' {
            while i < chars.len() && chars[i] != '"' {
                i += if chars[i] == '\\' { 2 } else { 1 };
            }
            i += 1;
        } else if word(c) {
            while i < chars.len() && word(chars[i]) {
                i += 1;
            }
        }
        out.push(chars[start..i.min(chars.len())].iter().collect());
    }
    out
}

/// Each `impl` item in `tokens`, up to its closing brace.
fn impls(tokens: &[String]) -> Vec<Vec<String>> {
    let mut out = Vec::new();
    let mut i = 0;
    while i < tokens.len() {
        if tokens[i] != "impl" {
            i += 1;
            continue;
        }
        let start = i;
        let mut depth = 0;
        while i < tokens.len() {
            match tokens[i].as_str() {
                "{" => depth += 1,
                "}" => {
                    depth -= 1;
                    if depth == 0 {
                        break;
                    }
                }
                _ => {}
            }
            i += 1;
        }
        i += 1;
        out.push(tokens[start..i.min(tokens.len())].to_vec());
    }
    out
}

#[test]
fn viewer_prints_the_tokens_the_derive_gives_the_compiler() {
    let compiler = Compiler::new();
    let viewer = build_viewer(compiler.scratch());

    let mut declarations = Vec::new();
    for (n, (_, names)) in NAMES.iter().enumerate() {
        let fields: Vec<String> = names.iter().map(|f| format!("{}: u8", f)).collect();
        declarations.push(format!("struct S{} {{ {} }}", n, fields.join(", ")));
    }

    let mut source = String::from("use telvane_derive::EncodeLabelSet;\n");
    for decl in &declarations {
        source += &format!("#[derive(EncodeLabelSet)]\n{}\n", decl);
    }
    let expanded = compiler.expanded("keys", &source);
    let from_compiler = impls(&tokens(&expanded));
    assert_eq!(from_compiler.len(), declarations.len(), "{}", expanded);
    // The case the comparison exists for, seen in the compiler's own text.
    assert!(expanded.contains("\"x\\u{301}\""), "{}", expanded);

    let mut failures = Vec::new();
    for (i, decl) in declarations.iter().enumerate() {
        let printed = view(&viewer, decl);
        let from_viewer = tokens(&printed);
        if from_viewer != from_compiler[i] {
            let at = from_viewer.iter().zip(&from_compiler[i]).position(|(a, b)| a != b);
            failures.push(format!(
                "{}: first difference at token {:?}\nviewer:\n{}\ncompiler:\n{}",
                NAMES[i].0,
                at,
                printed,
                from_compiler[i].join(" ")
            ));
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}
