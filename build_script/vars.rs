//! What cargo tells this script and the settings the user may make, read
//! from the snapshot of the environment (`env`).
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
//! its parts, and a std helper used once (`split_whitespace`, `lines`,
//! `unwrap_or`) more than the loop or match it stands for. Code compiled
//! for one host family only (`windows`, Apple) is left out elsewhere.

use crate::env::{Env, CANDIDATES};
use crate::text::{concat, fail};
use std::path::{Path, PathBuf};

/// A build holds what cargo tells this script and the snapshot of the
/// environment, which holds the lines for cargo.
pub struct Build {
    pub manifest: PathBuf,
    /// The core's folder, an include folder of every unit.
    pub core: PathBuf,
    pub out_dir: PathBuf,
    pub family: Family,
    pub env: Env,
}

impl Build {
    pub fn new(env: Env) -> Build {
        let manifest = PathBuf::from(env.get("CARGO_MANIFEST_DIR").unwrap());
        Build {
            core: manifest.join("core"),
            manifest,
            out_dir: PathBuf::from(env.get("OUT_DIR").unwrap()),
            family: Family::of(&env.target),
            env,
        }
    }

    /// Returns the first set of the candidates, or `default` when none is.
    /// Every variable read gets a rerun rule, and none is read past the one
    /// that is set.
    pub fn setting(&mut self, var: &str, default: &str) -> Setting {
        for n in 0..CANDIDATES {
            let mut name = String::new();
            self.env.candidate(var, n, &mut name);
            let value = match self.env.watch(&name) {
                Some(value) => value,
                None => continue,
            };
            match value.to_str() {
                Some(value) if value.trim().is_empty() => {}
                Some(value) => {
                    let value = String::from(value);
                    return Setting { value, origin: concat(&["from ", &name]), set: true };
                }
                None => fail(&[&name, " is not valid UTF-8"]),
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
            self.env.candidate(var, n, &mut text);
        }
        text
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
    #[cfg(any(windows, telvane_msvc_discovery, test))]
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
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        if target.ends_with("-msvc") {
            return Family::Msvc;
        }
        let _ = target;
        Family::Gnu
    }
}

/// Splits a compiler or archiver setting into words, appended to `words`. A value naming an
/// existing file is one program, spaces in its path or not; otherwise its
/// words are a program and its first arguments, such as a wrapper and the
/// compiler (`ccache g++`).
pub fn split_words(value: &str, words: &mut Vec<String>) {
    if Path::new(value).is_file() {
        words.push(String::from(value));
        return;
    }
    // By hand: `split_whitespace` costs this script's compile more.
    let mut word = String::new();
    for c in value.chars() {
        if !c.is_whitespace() {
            word.push(c);
        } else if !word.is_empty() {
            words.push(word);
            word = String::new();
        }
    }
    if !word.is_empty() {
        words.push(word);
    }
}
