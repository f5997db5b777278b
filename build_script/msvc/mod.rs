//! Every rule for MSVC's tools: when the terminal's `cl` is trusted, where
//! the tools are found when it is not, which archiver goes with the
//! compiler, and which C runtime the core links. Only a Windows host builds
//! a proc macro for an MSVC target, so other hosts compile this module only
//! to test it (`telvane_msvc_discovery`), and their build script costs
//! nothing for it.

pub mod rules;

use crate::env::Env;
use crate::text::{fail, joined};
use crate::vars::{split_words, Build, Names, Setting};
use std::env;
use std::ffi::{OsStr, OsString};
use std::path::{Path, PathBuf};
use std::process::Command;

pub const NAMES: Names = Names {
    compilers: &["cl"],
    archiver: "lib",
    // No exceptions and no RTTI: the core needs no C++ runtime.
    flags: &["/nologo", "/std:c++17", "/EHs-c-", "/GR-", "/D_HAS_EXCEPTIONS=0", "/c"],
    include: "/I",
    object: ".obj",
    syntax_only: "/Zs",
};

/// This variable says which architecture a developer prompt builds for.
/// Cargo reruns the script on it and on the other variables that choose the
/// compiler, but not on `PATH`: switching terminals changes it, and a build
/// script that fails runs again anyway.
const PROMPT_ARCH: &str = "VSCMD_ARG_TGT_ARCH";

/// Decides where MSVC's compiler comes from. A compiler CXX names is used
/// as it is, unless it is a GNU one; a `cl` or clang-cl there gets the
/// discovered headers and tools' `PATH` where no `INCLUDE` is set, as a
/// plain terminal needs them. Without CXX, the terminal's `cl` is
/// used when it builds for the target: with the terminal's `INCLUDE` when
/// that is set, else with the headers of the install that holds it.
/// Otherwise the one Visual Studio installed is found. It names the
/// compiler in `cxx` and returns the `INCLUDE` and `PATH` it needs, where
/// the terminal's do not do.
pub fn tools(build: &mut Build, cxx: &mut Setting) -> Option<(OsString, OsString)> {
    if cxx.set {
        let mut words = Vec::new();
        split_words(&cxx.value, &mut words);
        if rules::is_gnu(&words[words.len() - 1]) {
            fail(&[
                "the C++ compiler `",
                cxx.value.trim(),
                "` (",
                &cxx.origin,
                ") is a GNU compiler, but the target ",
                &build.env.target,
                " needs MSVC's cl or clang-cl.\nUnset it (",
                &build.listed("CXX"),
                ") to use cl from a Developer Command Prompt or from Visual Studio, set it to \
                 clang-cl, or build with a -gnu toolchain (rustup default \
                 stable-x86_64-pc-windows-gnu).",
            ]);
        }
        return named(build, &words[words.len() - 1]);
    }
    let prompt = build.env.watch(PROMPT_ARCH).and_then(OsStr::to_str).map(String::from);
    watch_discovery(build);
    let target_arch = rules::arch(&build.env.target).unwrap_or("");
    let mut terminal = None;
    let mut unfit = None;
    if let Some(cl) = which(&build.env, "cl") {
        if rules::fits(target_arch, prompt.as_deref(), &cl) {
            if rules::var(build.env.watch("INCLUDE")).is_some() {
                return None;
            }
            terminal = Some(cl);
        } else {
            unfit = Some(cl);
        }
    }
    find(build, cxx, terminal, unfit)
}

/// Has cargo rerun the script on what discovery reads.
fn watch_discovery(build: &mut Build) {
    for &var in crate::env::discovery() {
        build.env.line("rerun-if-env-changed", var);
    }
}

/// Returns the `INCLUDE` and `PATH` for a `cl` or clang-cl that CXX names
/// where the terminal sets no `INCLUDE`: those of the toolset that holds a
/// `cl` (a path into an install, or found on `PATH`), else of the install
/// discovery finds. Where discovery finds nothing, the compiler runs as
/// it is, to say what it misses itself.
fn named(build: &mut Build, compiler: &str) -> Option<(OsString, OsString)> {
    let cl = match rules::kind(compiler) {
        rules::Kind::Cl => true,
        rules::Kind::ClangCl => false,
        rules::Kind::Other => return None,
    };
    if rules::var(build.env.watch("INCLUDE")).is_some() {
        return None;
    }
    watch_discovery(build);
    let pinned = pinned(build);
    let mut file = None;
    if cl {
        file = match Path::new(compiler).is_file() {
            true => Some(PathBuf::from(compiler)),
            false => which(&build.env, compiler),
        };
    }
    match rules::find(&build.env, &build.env.target, file.as_deref(), pinned.as_deref()) {
        Ok(tools) => Some((tools.include, tools.path)),
        Err(_) => None,
    }
}

/// Returns the toolset a prompt pinned (`-vcvars_ver`), watched.
fn pinned(build: &mut Build) -> Option<String> {
    let version = build.env.watch("VCToolsVersion").and_then(OsStr::to_str)?;
    let version = version.trim().trim_end_matches('\\');
    if version.is_empty() {
        return None;
    }
    Some(String::from(version))
}

/// Finds the compiler where Visual Studio put it, or the headers for the
/// terminal's `cl`, and ends the script saying what is missing when it
/// cannot.
fn find(
    build: &mut Build,
    cxx: &mut Setting,
    terminal: Option<PathBuf>,
    unfit: Option<PathBuf>,
) -> Option<(OsString, OsString)> {
    let pinned = pinned(build);
    let found = rules::find(&build.env, &build.env.target, terminal.as_deref(), pinned.as_deref());
    let (what, looked) = match found {
        Ok(tools) => {
            cxx.value = tools.cl.to_string_lossy().into_owned();
            cxx.origin = String::from(match terminal {
                Some(_) => "from PATH, with its install's headers",
                None => "found in Visual Studio",
            });
            return Some((tools.include, tools.path));
        }
        Err(rules::Missing::Tools(looked)) => (
            "no C++ compiler found.\nIt looked for MSVC's cl.exe on PATH and in Visual Studio \
             2017 or later with the C++ tools:",
            looked,
        ),
        Err(rules::Missing::Sdk(looked)) => {
            ("Visual Studio's C++ tools found, but no Windows SDK.\nIt found", looked)
        }
    };
    let mut unfit_text = String::new();
    if let Some(cl) = unfit {
        unfit_text.push_str("\nThe cl on PATH, ");
        unfit_text.push_str(&cl.to_string_lossy());
        unfit_text.push_str(", builds for another architecture than ");
        unfit_text.push_str(&build.env.target);
        unfit_text.push_str(": a Developer Command Prompt started with -arch=");
        unfit_text.push_str(match rules::arch(&build.env.target) {
            Some("x64") => "amd64",
            Some(arch) => arch,
            None => "<arch>",
        });
        unfit_text.push_str(" offers the right one.");
    }
    fail(&[
        what,
        " ",
        &looked,
        ".\nInstall Visual Studio's Build Tools with the \"Desktop development with C++\" \
         workload (it includes the Windows SDK), or set CXX to a C++17 compiler; the variables \
         it reads, first set wins: ",
        &build.listed("CXX"),
        ".",
        &unfit_text,
    ])
}

/// Adds the flag of the C runtime the target's features ask for and, for
/// clang-cl, the target, so that an x64 clang-cl on an i686 or ARM64
/// host builds for the host.
pub fn flags(vars: &Env, program: &str, words: &mut Vec<String>) {
    let features = vars.text("CARGO_CFG_TARGET_FEATURE").unwrap_or("");
    words.push(String::from(rules::crt_flag(features)));
    if let rules::Kind::ClangCl = rules::kind(program) {
        if let Some(flag) = rules::target_flag(&vars.target) {
            words.push(flag);
        }
    }
}

/// Names the source with `/Tp`, so that a path starting with `/` (clang-cl
/// on a Unix host) is a source and not an option, and the object with `/Fo`
/// and, where `/Zi` asks for one, the object's own PDB with `/Fd`; without
/// an object, a check, with `/Zs`. A unit
/// compiles in the object's folder, `OUT_DIR`, by the names there, so its
/// paths stay short of `MAX_PATH`; a program named by a relative path, or
/// a relative `OUT_DIR`, keeps the script's folder, where those lead.
pub fn source(cmd: &mut Command, program: &str, source: &Path, object: Option<&Path>, pdb: bool) {
    let object = match object {
        Some(object) => object,
        None => {
            cmd.arg(joined("/Tp", source).as_str()).arg(NAMES.syntax_only);
            return;
        }
    };
    let dir = object.parent().unwrap_or_else(|| Path::new(""));
    // Only from an absolute folder: the include folders may be relative
    // to this script's own, run by hand.
    let movable =
        dir.is_absolute() && (Path::new(program).is_absolute() || !program.contains(['/', '\\']));
    let near = |path: &Path| -> PathBuf {
        match path.strip_prefix(dir) {
            Ok(name) if movable => name.to_path_buf(),
            _ => path.to_path_buf(),
        }
    };
    if movable {
        cmd.current_dir(dir);
    }
    cmd.arg(joined("/Tp", &near(source)).as_str());
    cmd.arg(joined("/Fo", &near(object)).as_str());
    if pdb {
        cmd.arg(joined("/Fd", &near(&object.with_extension("pdb"))).as_str());
    }
}

/// Chooses the archiver: `AR` when set, else `llvm-lib` beside a clang-cl
/// or `lib` beside `cl` (the discovered install's, when discovery found the
/// compiler), else `lib` from `PATH`.
pub fn archiver(build: &mut Build, compiler: &str) -> Setting {
    let mut ar = build.setting("AR", NAMES.archiver);
    if ar.set {
        return ar;
    }
    let mut dir = match Path::new(compiler).parent() {
        Some(dir) if !dir.as_os_str().is_empty() => Some(dir.to_path_buf()),
        _ => None,
    };
    if dir.is_none() {
        if let Some(found) = which(&build.env, compiler) {
            dir = found.parent().map(Path::to_path_buf);
        }
    }
    if let Some(dir) = dir {
        let lib = dir.join(rules::archiver_beside(compiler));
        if lib.is_file() {
            ar.value = lib.to_string_lossy().into_owned();
            ar.origin = String::from("beside the compiler");
        }
    }
    ar
}

/// Finds the file `program` names in a folder of `PATH`, if there is one.
fn which(vars: &Env, program: &str) -> Option<PathBuf> {
    let mut file = String::from(program);
    if !file.to_ascii_lowercase().ends_with(env::consts::EXE_SUFFIX) {
        file.push_str(env::consts::EXE_SUFFIX);
    }
    for dir in env::split_paths(vars.get("PATH")?) {
        let candidate = dir.join(file.as_str());
        if candidate.is_file() {
            return Some(candidate);
        }
    }
    None
}
