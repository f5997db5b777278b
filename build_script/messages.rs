//! The messages a failed build ends with. Each is returned as text, for
//! `main` to end the script with, so tests can read them.

use crate::compiler::Compiler;
use crate::env::Env;
use crate::text::{concat, fail_on, text_of, trim};
use crate::units::{log, object, show_log, signal};
use crate::vars::Build;
use crate::vars::Family;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::{ExitStatus, Output};

/// Reports that no compiler ran: it says what was tried and how to get one.
#[cold]
pub fn no_compiler(compiler: &Compiler, e: io::Error, build: &Build) -> String {
    if !matches!(e.kind(), io::ErrorKind::NotFound) {
        return concat(&["cannot run the C++ compiler ", &compiler.shown, ": ", &text_of(&e)]);
    }
    let tried = if compiler.default && matches!(build.family, Family::Gnu) {
        "`c++`, `g++` and `clang++` (the defaults)"
    } else {
        compiler.shown.as_str()
    };
    #[cfg(not(any(windows, test)))]
    let install = INSTALL;
    // Only a Windows host builds a proc macro for a -gnu Windows target.
    #[cfg(any(windows, test))]
    let install = if build.env.target.contains("-windows-gnu") { INSTALL_MINGW } else { INSTALL };
    concat(&[
        "no C++ compiler found.\n\
         This crate compiles a small C++17 core in its build script. It tried ",
        tried,
        " and found no such program.\nThe variables it reads, first set wins: ",
        &build.listed("CXX"),
        install,
    ])
}

const INSTALL: &str = ".\nInstall a C++ compiler:\n\
     \x20   Debian, Ubuntu:  apt install g++\n\
     \x20   Fedora:          dnf install gcc-c++\n\
     \x20   Alpine:          apk add g++\n\
     \x20   macOS:           xcode-select --install  (Xcode command line tools)\n\
     \x20   Windows:         Visual Studio Build Tools with the \"Desktop development with C++\" \
     workload; the build finds cl.exe in it\n\
     or set CXX to one (HOST_CXX in a cross build, where CXX may name the cross compiler).";

/// A -gnu toolchain links with MinGW-w64, whose compiler must build the
/// core too: Visual Studio's cl does not serve it.
#[cfg(any(windows, test))]
const INSTALL_MINGW: &str = ".\nThis -gnu toolchain needs MinGW-w64's g++ or clang++ on PATH:\n\
     \x20   MSYS2:       pacman -S mingw-w64-ucrt-x86_64-gcc, then put its ucrt64\\bin on PATH \
     (mingw-w64-clang-aarch64-clang and clangarm64\\bin on ARM64)\n\
     \x20   llvm-mingw:  unpack a release and put its bin on PATH\n\
     or set CXX to one. Visual Studio's cl builds only for -msvc toolchains \
     (rustup default stable-msvc).";

/// Reports a failed unit. A signal that ended a compiler is reported as
/// that. Otherwise a check tells the compiler (not C++, not C++17, or flags
/// that make it so) from the source; it runs only here, so success pays
/// nothing for it.
#[cold]
// An index loop, as an iterator over `usize`s costs this script's compile
// more.
#[allow(clippy::needless_range_loop)]
pub fn compile_failed(
    vars: &Env,
    compiler: &Compiler,
    failed: &[usize],
    killed: Option<(usize, ExitStatus)>,
    units: &[PathBuf],
    out_dir: &Path,
) -> String {
    if let Some((unit, status)) = killed {
        return killed_by(compiler, &units[unit], status);
    }
    let probe = out_dir.join("probe.cpp");
    let text = "#if !defined(__cplusplus)\n#error not a C++ compiler\n\
                #elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
                #error not C++17\n#endif\n";
    if let Err(e) = fs::write(&probe, text.as_bytes()) {
        fail_on("cannot write ", &probe, e);
    }
    // The check writes no object, so only the compiler's own error fails it.
    if let Ok(output) = vars.output(&mut compiler.command(&probe, None)) {
        if signal(&output.status) != 0 {
            return killed_by(compiler, &probe, output.status);
        }
        if !matches!(output.status.code(), None | Some(0)) {
            let with_flags = compiler.has_user_flags;
            let mut text = concat(&[
                "the C++ compiler ",
                &compiler.shown,
                " does not compile C++17",
                if with_flags { " with the flags in CXXFLAGS" } else { "" },
                ".\nThis crate compiles a small C++17 core. A five-line check failed:\n",
            ]);
            push_printed(&mut text, &output);
            text.push_str("\nSet CXX to a C++17 compiler, not a C compiler.");
            if with_flags {
                text.push_str(
                    " CXXFLAGS come after this crate's flags, so a -std= there overrides ours.",
                );
            }
            return text;
        }
    }
    for i in 0..failed.len() {
        show_log(out_dir, failed[i]);
    }
    let unit = failed[0];
    let mut message = concat(&[&compiler.shown, " failed on ", &units[unit].to_string_lossy()]);
    let log = log(out_dir, unit);
    let empty = match fs::metadata(&log) {
        Ok(m) => m.len() == 0,
        Err(_) => true,
    };
    if empty {
        // Its messages may not have been written, as on a full disk: this
        // runs it again with them kept here.
        message.push_str(", and its log ");
        message.push_str(&log.to_string_lossy());
        message.push_str(" is empty. Compiled again, it ");
        let object = object(compiler, out_dir, unit);
        match vars.output(&mut compiler.command(&units[unit], Some(&object))) {
            Ok(output) => {
                message.push_str("ended with ");
                message.push_str(&text_of(&output.status));
                message.push_str(" and said:\n");
                push_printed(&mut message, &output);
            }
            Err(e) => {
                message.push_str("could not be run: ");
                message.push_str(&text_of(&e));
            }
        }
    }
    message
}

/// Reports a compiler that a signal ended, and for SIGKILL what sends it.
fn killed_by(compiler: &Compiler, source: &Path, status: ExitStatus) -> String {
    let sigkill = if signal(&status) == 9 {
        "\nSIGKILL is what an out-of-memory killer sends: memory may have run out. \
         Fewer jobs use less, one unit compiles per job (cargo build -j1)."
    } else {
        ""
    };
    concat(&[
        "the C++ compiler ",
        &compiler.shown,
        " was ended by a signal (",
        &text_of(&status),
        ") while compiling ",
        &source.to_string_lossy(),
        ".",
        sigkill,
    ])
}

/// Returns what a compiler printed, stdout first: cl writes its
/// diagnostics there, GCC and Clang to stderr.
fn push_printed(text: &mut String, output: &Output) {
    let out = String::from_utf8_lossy(&output.stdout);
    text.push_str(trim(&out));
    if !trim(&out).is_empty() {
        text.push('\n');
    }
    text.push_str(trim(&String::from_utf8_lossy(&output.stderr)));
}
