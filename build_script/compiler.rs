//! The compiler and its family: which program compiles, with which flags,
//! and how the family's archiver makes the library cargo links.
//!
//! Without CXX the GNU family takes the first of `c++`, `g++` and `clang++`
//! that is on `PATH`; the `msvc` module decides where MSVC's `cl` comes from.
//! The sources compile at the optimisation cargo's profile asks for. For a
//! proc macro that is `-O0` unless the user raises `build-override`'s
//! opt-level; outside cargo it is `-O1`.

#[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
use crate::apple;
use crate::env::{command, Env};
#[cfg(any(windows, telvane_msvc_discovery, test))]
use crate::msvc;
use crate::text::{concat, fail, joined, text_of, trim};
use crate::vars::{split_words, Build, Family, Names};
use std::env;
use std::ffi::OsStr;
use std::fs;
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::Command;

impl Family {
    pub fn names(&self) -> &'static Names {
        match self {
            Family::Gnu => &Names {
                compilers: &["c++", "g++", "clang++"],
                archiver: "ar",
                // No exceptions and no RTTI: the core needs no C++ runtime.
                flags: &[
                    "-std=c++17",
                    "-fPIC",
                    "-fvisibility=hidden",
                    "-fno-exceptions",
                    "-fno-rtti",
                    "-c",
                ],
                include: "-I",
                object: ".o",
                syntax_only: "-fsyntax-only",
            },
            #[cfg(any(windows, telvane_msvc_discovery, test))]
            Family::Msvc => &msvc::NAMES,
        }
    }
}

/// The compiler's words (the program first, then a wrapped compiler's) and
/// every flag, ours first, then the user's.
pub struct Compiler {
    words: Vec<String>,
    pub family: Family,
    /// Messages name the compiler so: "`c++` (the default)".
    pub shown: String,
    /// It says whether the compiler came from no variable.
    pub default: bool,
    pub has_user_flags: bool,
    /// MSVC's tools found on disk get this `INCLUDE` and `PATH`, set for
    /// their processes only.
    #[cfg(any(windows, telvane_msvc_discovery, test))]
    environment: Option<(std::ffi::OsString, std::ffi::OsString)>,
    /// The compiler itself, after any wrapper.
    #[cfg(any(windows, telvane_msvc_discovery, test))]
    pub program: String,
    /// It says whether `SDKROOT` is kept from the compiler: it names no
    /// macOS SDK.
    #[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
    no_sdkroot: bool,
    /// It says whether each unit gets a PDB of its own (`/Zi`).
    #[cfg(any(windows, telvane_msvc_discovery, test))]
    pdb: bool,
}

impl Compiler {
    pub fn find(build: &mut Build) -> Compiler {
        // The build's family, made again: a family is not `Copy`, as deriving
        // that costs this script's compile more than this.
        let family = Family::of(&build.env.target);
        let names = family.names();
        let mut cxx = build.setting("CXX", names.compilers[0]);
        if !cxx.set {
            // Minimal images and clang-only systems often have no `c++`.
            for &program in names.compilers {
                if on_path(&build.env, program) {
                    cxx.value = String::from(program);
                    break;
                }
            }
        }
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        let environment = match family {
            Family::Msvc => msvc::tools(build, &mut cxx),
            _ => None,
        };
        let mut words = Vec::new();
        split_words(&cxx.value, &mut words);
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        let program = words[words.len() - 1].clone();
        for &flag in names.flags {
            words.push(String::from(flag));
        }
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        if let Family::Msvc = family {
            msvc::flags(&build.env, &program, &mut words);
        }
        profile_flags(&build.env, &family, &mut words);
        // On a Mac the family is always GNU; the other arm is for where MSVC
        // is compiled in too.
        #[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
        #[allow(unreachable_patterns)]
        let no_sdkroot = match family {
            Family::Gnu => apple_flags(build, &mut words),
            _ => false,
        };
        words.push(joined(names.include, &build.core));
        words.push(joined(names.include, &build.core.join("include")));
        // The user's flags come last, so they can override ours.
        let ours = words.len();
        split_words(&build.setting("CXXFLAGS", "").value, &mut words);
        let has_user_flags = words.len() > ours;
        // Units side by side each write a PDB of their own, through /FS.
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        let pdb = matches!(family, Family::Msvc) && msvc::rules::wants_pdb(&words[ours..]);
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        if pdb {
            words.push(String::from("/FS"));
        }
        let shown = concat(&["`", trim(&cxx.value), "` (", &cxx.origin, ")"]);
        Compiler {
            words,
            family,
            shown,
            default: !cxx.set,
            has_user_flags,
            #[cfg(any(windows, telvane_msvc_discovery, test))]
            environment,
            #[cfg(any(windows, telvane_msvc_discovery, test))]
            program,
            #[cfg(any(windows, telvane_msvc_discovery, test))]
            pdb,
            #[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
            no_sdkroot,
        }
    }

    /// Returns a compile of `source` to `object`, or without one, a check.
    pub fn command(&self, source: &Path, object: Option<&Path>) -> ManuallyDrop<Command> {
        let mut cmd = program(&self.words);
        self.environment(&mut cmd);
        match self.family {
            Family::Gnu => {
                cmd.arg(source.as_os_str());
                match object {
                    Some(object) => cmd.arg(OsStr::new("-o")).arg(object.as_os_str()),
                    None => cmd.arg(OsStr::new(self.family.names().syntax_only)),
                };
            }
            #[cfg(any(windows, telvane_msvc_discovery, test))]
            Family::Msvc => msvc::source(&mut cmd, &self.words[0], source, object, self.pdb),
        }
        cmd
    }

    /// Sets what MSVC's tools found on disk need to run.
    fn environment(&self, _cmd: &mut Command) {
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        if let Some((include, path)) = &self.environment {
            _cmd.env("INCLUDE", include).env("PATH", path);
        }
        #[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
        if self.no_sdkroot {
            _cmd.env_remove(apple::SDKROOT);
        }
    }
}

/// Tells whether `program` is in a folder of `PATH`.
pub fn on_path(vars: &Env, program: &str) -> bool {
    let mut file = String::from(program);
    file.push_str(env::consts::EXE_SUFFIX);
    if let Some(path) = vars.get("PATH") {
        for dir in env::split_paths(path) {
            if dir.join(file.as_str()).is_file() {
                return true;
            }
        }
    }
    false
}

/// Adds the optimisation and debug-info flags of cargo's profile for this
/// crate. They come from `OPT_LEVEL` and `DEBUG` as C and C++ build helpers
/// map them, so the user's one knob sets the whole proc macro's. A proc
/// macro gets the `build-override` profile, whose `opt-level` is 0 unless
/// the user sets it. Outside cargo (no `OPT_LEVEL`) the core gets `-O1`
/// (`/O2`).
pub fn profile_flags(vars: &Env, family: &Family, words: &mut Vec<String>) {
    let level = vars.text("OPT_LEVEL");
    words.push(String::from(match (family, level) {
        (Family::Gnu, Some("0")) => "-O0",
        // `-O3` runs the core hardly faster and compiles it much longer
        // with GCC.
        (Family::Gnu, Some("2")) | (Family::Gnu, Some("3")) => "-O2",
        // `-Oz` is not in every GCC.
        (Family::Gnu, Some("s")) | (Family::Gnu, Some("z")) => "-Os",
        (Family::Gnu, _) => "-O1",
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        (Family::Msvc, Some("0")) => "/Od",
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        (Family::Msvc, Some("1")) | (Family::Msvc, Some("s")) | (Family::Msvc, Some("z")) => "/O1",
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        (Family::Msvc, _) => "/O2",
    }));
    // Outside cargo, with no OPT_LEVEL, DEBUG is not taken.
    if let (Some(_), Some(debug)) = (level, vars.text("DEBUG")) {
        if debug != "false" && debug != "0" && debug != "none" {
            words.push(String::from(match family {
                Family::Gnu => "-g",
                #[cfg(any(windows, telvane_msvc_discovery, test))]
                Family::Msvc => "/Z7",
            }));
        }
    }
}

/// On macOS, builds for the Mac's architecture, so that a compiler that runs as
/// another one (under Rosetta, or a universal build's) does not build for
/// its own, and for the oldest macOS that rustc links the proc macro for:
/// `MACOSX_DEPLOYMENT_TARGET` when set, else rustc's default for the target.
/// GCC and Apple's Clang both take `-arch` and `-mmacosx-version-min`, so
/// the family needs no check of which compiler it has.
///
/// The default is asked of the rustc that links, not kept in a table here:
/// it has moved (10.7 to 10.12 on Intel Macs in rustc 1.74) and may move
/// again, and a table newer than the rustc at hand brings back the linker's
/// warning this exists to end. Asking costs one process per build, on macOS
/// and without the variable only.
///
/// It returns whether `SDKROOT` is kept from the compiler: a value naming
/// another platform's SDK (an Xcode build phase for iOS) or a folder that
/// is gone would break a compile for the Mac, as it would rustc's link.
///
/// The build script runs where the proc macro will, so only a Mac compiles
/// this; scripts/build-matrix sets `telvane_apple_flags` to run it on Linux
/// with an Apple TARGET.
#[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
fn apple_flags(build: &mut Build, words: &mut Vec<String>) -> bool {
    let arch = match apple::arch(&build.env.target) {
        Some(arch) => String::from(arch),
        None => return false,
    };
    let wanted = match build.env.watch(apple::VAR).map(OsStr::to_str) {
        Some(Some(value)) if !value.trim().is_empty() => {
            if apple::version(value).is_none() {
                fail(&[apple::VAR, "=", value, " is not a macOS version such as 11.0"]);
            }
            String::from(value)
        }
        Some(None) => fail(&[apple::VAR, " is not valid UTF-8"]),
        _ => match rustc_default(&build.env, &build.env.target) {
            Some(version) => version,
            None => String::from(apple::fallback(&arch)),
        },
    };
    words.push(String::from("-arch"));
    words.push(arch);
    words.push(concat(&["-mmacosx-version-min=", apple::for_cxx(&wanted)]));
    match build.env.watch(apple::SDKROOT) {
        Some(sdk) => !apple::sdk_fits(&sdk.to_string_lossy(), Path::new(sdk).is_dir()),
        None => false,
    }
}

/// Asks the rustc cargo names for its oldest macOS for `target`. It is
/// `None` where that rustc cannot say.
#[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
fn rustc_default(vars: &Env, target: &str) -> Option<String> {
    let rustc = match vars.get("RUSTC") {
        Some(rustc) if !rustc.is_empty() => rustc,
        _ => OsStr::new("rustc"),
    };
    let mut cmd = command(rustc);
    cmd.arg("--target").arg(target).arg("--print").arg("deployment-target");
    let output = vars.output(&mut cmd).ok()?;
    if !output.status.success() {
        return None;
    }
    let version = apple::printed(&String::from_utf8_lossy(&output.stdout))?.to_string();
    Some(version)
}

/// Returns a command that runs `words[0]` with the rest of them as its
/// first arguments.
///
/// Every argument this script passes is an `OsStr`: each other type `arg`
/// takes costs this script's compile more.
fn program(words: &[String]) -> ManuallyDrop<Command> {
    let mut cmd = command(OsStr::new(words[0].as_str()));
    for word in &words[1..] {
        cmd.arg(OsStr::new(word.as_str()));
    }
    cmd
}

/// Archives the objects into the static library cargo is told to link.
pub fn archive(build: &mut Build, compiler: &Compiler, objects: &[PathBuf]) {
    let ar = match build.family {
        Family::Gnu => build.setting("AR", build.family.names().archiver),
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        Family::Msvc => msvc::archiver(build, &compiler.program),
    };
    let mut words = Vec::new();
    split_words(&ar.value, &mut words);
    let mut cmd = program(&words);
    compiler.environment(&mut cmd);
    let lib = match build.family {
        Family::Gnu => {
            let lib = build.out_dir.join("libtelvane_core.a");
            let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
            cmd.arg(OsStr::new("crs")).arg(lib.as_os_str());
            lib
        }
        #[cfg(any(windows, telvane_msvc_discovery, test))]
        Family::Msvc => {
            let lib = build.out_dir.join("telvane_core.lib");
            cmd.arg("/nologo").arg(joined("/OUT:", &lib).as_str());
            lib
        }
    };
    for object in objects {
        cmd.arg(object.as_os_str());
    }
    let status = match (build.env.start)(&mut cmd) {
        // Not dropped, as a compile's child is not (see `units::compile`).
        Ok(child) => ManuallyDrop::new(child).wait(),
        Err(e) => Err(e),
    };
    match status {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&[
            "the archiver `",
            &ar.value,
            "` (",
            &ar.origin,
            ") failed making ",
            &lib.to_string_lossy(),
            ": ",
            &text_of(&status),
        ]),
        Err(e) => {
            fail(&["cannot run the archiver `", &ar.value, "` (", &ar.origin, "): ", &text_of(&e)])
        }
    }
    let search = concat(&["native=", &build.out_dir.to_string_lossy()]);
    build.env.line("rustc-link-search", &search);
    build.env.line("rustc-link-lib", "static=telvane_core");
}

/// Links the C++ runtime a user names in `CXXSTDLIB`, for flags of theirs
/// that need one. The core itself needs none on any platform: it uses no
/// exceptions and no RTTI, and its memory comes from malloc.
pub fn link_runtime(build: &mut Build) {
    let stdlib = build.setting("CXXSTDLIB", "");
    if !trim(&stdlib.value).is_empty() {
        build.env.line("rustc-link-lib", trim(&stdlib.value));
    }
}
