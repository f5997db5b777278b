//! Every rule for MSVC's tools: when the terminal's `cl` is trusted, where
//! the tools are found when it is not (`discover`, which only a Windows host
//! compiles), and which archiver goes with the compiler.

#[cfg(any(windows, telvane_msvc_discovery))]
pub mod discover;

use crate::vars::{Build, Setting};
use std::ffi::OsString;
use std::path::{Path, PathBuf};

/// Decides where MSVC's compiler comes from when no variable names one:
/// the `cl` on `PATH` when `found` says there is one, else the one that
/// Visual Studio installed. It names the compiler in `cxx` and returns the
/// `INCLUDE` and `PATH` that a discovered compiler needs.
pub fn tools(build: &mut Build, cxx: &mut Setting, found: bool) -> Option<(OsString, OsString)> {
    if cxx.set {
        return None;
    }
    build.line("rerun-if-env-changed", "PATH");
    build.line("rerun-if-env-changed", "INCLUDE");
    if found {
        return None;
    }
    find(build, cxx)
}

/// Finds MSVC's compiler where Visual Studio put it. Only a Windows host
/// builds for MSVC, so other hosts compile this only to test it.
#[cfg(any(windows, telvane_msvc_discovery))]
fn find(build: &mut Build, cxx: &mut Setting) -> Option<(OsString, OsString)> {
    use crate::messages::fail;
    for &var in discover::VARS {
        build.line("rerun-if-env-changed", var);
    }
    let host = std::env::var("HOST").unwrap_or_default();
    let (what, looked) = match discover::find(&host, &build.target) {
        Ok(tools) => {
            cxx.value = tools.cl.to_string_lossy().into_owned();
            cxx.origin = String::from("found in Visual Studio");
            return Some((tools.include, tools.path));
        }
        Err(discover::Missing::Tools(looked)) => (
            "no C++ compiler found.\nIt looked for MSVC's cl.exe on PATH and in Visual Studio \
             2017 or later with the C++ tools:",
            looked,
        ),
        Err(discover::Missing::Sdk(looked)) => {
            ("Visual Studio's C++ tools found, but no Windows SDK.\nIt found", looked)
        }
    };
    fail(&[
        what,
        " ",
        &looked,
        ".\nInstall Visual Studio's Build Tools with the \"Desktop development with C++\" \
         workload (it includes the Windows SDK), or set CXX to a C++17 compiler; the variables \
         it reads, first set wins: ",
        &build.listed("CXX"),
        ".",
    ])
}

#[cfg(not(any(windows, telvane_msvc_discovery)))]
fn find(_build: &mut Build, _cxx: &mut Setting) -> Option<(OsString, OsString)> {
    None
}

/// Returns `lib.exe` in the folder of `compiler`, if it names one.
pub fn lib_beside(compiler: &str) -> Option<PathBuf> {
    if let Some(dir) = Path::new(compiler).parent() {
        let lib = dir.join("lib.exe");
        if !dir.as_os_str().is_empty() && lib.is_file() {
            return Some(lib);
        }
    }
    None
}
