//! What cargo tells this script, the variables the user may set, and the
//! lines this script writes back for cargo.
//!
//! Every setting comes from the variables build scripts conventionally read:
//! the first set of `X_<triple>`, `X_<triple_with_underscores>`, `HOST_X`
//! (`TARGET_X` when cross compiling) and `X`, for X in CXX, CXXFLAGS, AR and
//! CXXSTDLIB. A proc macro runs in the compiler, so cargo gives this script
//! the host triple as `TARGET` even in a cross build: `HOST_CXX` then names
//! the compiler, and a `TARGET_CXX` or `CXX_<cross triple>` meant for the
//! target is not read.
//!
//! Every clean build compiles this script, so it is written to compile
//! fast. Generic code that is instantiated anew costs the most: a `sort_by`,
//! an iterator chain that ends in `collect`, a `Vec` of one more element
//! type, a closure. So the modules walk lists in plain loops and keep to a
//! few element types, take `&str` and `&Path` arguments, and collect the
//! lines for cargo in one `String` that is written once. Small types of
//! their own cost little; each `format!` costs more than the `push_str`s of
//! its parts.

use crate::text::{concat, fail, swap};
use std::env;
use std::io::{self, Write};
use std::path::{Path, PathBuf};

/// This many variables may set a setting: see `Build::candidate`.
const CANDIDATES: usize = 4;

/// A build holds what cargo tells this script, and the lines for cargo,
/// which are written once at the end.
pub struct Build {
    pub manifest: PathBuf,
    /// The core's folder, an include folder of every unit.
    pub core: PathBuf,
    pub out_dir: PathBuf,
    pub target: String,
    /// The prefix of the variables read besides the plain ones is `TARGET`
    /// in a cross build and `HOST` otherwise.
    kind: &'static str,
    pub family: Family,
    lines: String,
}

impl Build {
    pub fn from_env() -> Build {
        let target = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default();
        let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
        Build {
            core: manifest.join("core"),
            manifest,
            out_dir: PathBuf::from(env::var_os("OUT_DIR").unwrap()),
            family: Family::of(&target),
            kind: if !host.is_empty() && host != target { "TARGET" } else { "HOST" },
            target,
            lines: String::new(),
        }
    }

    /// Appends `cargo:<key>=<value>` to the lines for cargo.
    pub fn line(&mut self, key: &str, value: &str) {
        self.lines.push_str("cargo:");
        self.lines.push_str(key);
        self.lines.push('=');
        self.lines.push_str(value);
        self.lines.push('\n');
    }

    /// Appends to `name` the `n`th of the variables that may set `var`,
    /// where the first set wins: `VAR_<triple>`, `VAR_<triple_with_underscores>`,
    /// `HOST_VAR` (or `TARGET_VAR`), `VAR`.
    pub fn candidate(&self, var: &str, n: usize, name: &mut String) {
        if n == 2 {
            name.push_str(self.kind);
            name.push('_');
        }
        name.push_str(var);
        if n < 2 {
            name.push('_');
            name.push_str(&swap(&self.target, '-', if n == 0 { '-' } else { '_' }));
        }
    }

    /// Returns the first set of the candidates, or `default` when none is.
    /// Every variable read gets a rerun rule, and none is read past the one
    /// that is set.
    pub fn setting(&mut self, var: &str, default: &str) -> Setting {
        for n in 0..CANDIDATES {
            let mut name = String::new();
            self.candidate(var, n, &mut name);
            self.line("rerun-if-env-changed", &name);
            match env::var(name.as_str()) {
                Ok(value) if !value.trim().is_empty() => {
                    return Setting { value, origin: concat(&["from ", &name]), set: true };
                }
                Err(env::VarError::NotUnicode(_)) => fail(&[&name, " is not valid UTF-8"]),
                _ => {}
            }
        }
        Setting { value: String::from(default), origin: String::from("the default"), set: false }
    }

    /// Lists the variables of a setting as messages show them.
    pub fn listed(&self, var: &str) -> String {
        let mut text = String::new();
        for n in 0..CANDIDATES {
            if n > 0 {
                text.push_str(", ");
            }
            self.candidate(var, n, &mut text);
        }
        text
    }

    pub fn finish(self) {
        if io::stdout().write_all(self.lines.as_bytes()).is_err() {
            fail(&["cannot write to cargo"]);
        }
    }
}

/// A setting holds a value from the environment and where it came from,
/// which messages show as "from NAME" or "the default".
pub struct Setting {
    pub value: String,
    pub origin: String,
    /// It says whether a variable set the value.
    pub set: bool,
}

/// A family says how a compiler and archiver are driven: as GCC and Clang
/// are, or as MSVC's `cl` and `lib` are (every `-msvc` target's family).
#[derive(Clone, Copy)]
pub enum Family {
    Gnu,
    /// Only a Windows host gives a proc macro's build script an MSVC target.
    #[cfg(any(windows, telvane_msvc_discovery))]
    Msvc,
}

/// A family's names for what the families name differently.
pub struct Names {
    /// These compilers are tried without CXX, and the first found on `PATH`
    /// wins.
    pub compilers: &'static [&'static str],
    pub archiver: &'static str,
    /// This crate's flags come before the include folders and the user's.
    pub flags: &'static [&'static str],
    pub include: &'static str,
    pub object: &'static str,
    /// This flag checks a source without writing an object.
    pub syntax_only: &'static str,
}

impl Family {
    /// Returns the family of `target`'s compilers.
    pub fn of(target: &str) -> Family {
        #[cfg(any(windows, telvane_msvc_discovery))]
        if target.ends_with("-msvc") {
            return Family::Msvc;
        }
        let _ = target;
        Family::Gnu
    }
}

/// Splits a compiler or archiver setting into words. A value naming an
/// existing file is one program, spaces in its path or not; otherwise its
/// words are a program and its first arguments, such as a wrapper and the
/// compiler (`ccache g++`).
pub fn split_words(value: &str) -> Vec<String> {
    let mut words = Vec::new();
    if Path::new(value).is_file() {
        words.push(String::from(value));
        return words;
    }
    for word in value.split_whitespace() {
        words.push(String::from(word));
    }
    words
}
