//! Compiles the C++ core with the system C++ compiler into a static library.
//!
//! The compiler, its flags, the archiver and the C++ runtime to link come
//! from the variables build scripts conventionally read: the first set of
//! `X_<triple>`, `X_<triple_with_underscores>`, `HOST_X` (`TARGET_X` when
//! cross compiling), `X`, for X in CXX, CXXFLAGS, AR and CXXSTDLIB. A proc
//! macro runs in the compiler, so cargo gives this script the host triple as
//! `TARGET` even in a cross build: `HOST_CXX` then names the compiler and a
//! `TARGET_CXX` or `CXX_<cross triple>` meant for the target is not read.
//! With no CXX, the GNU family takes the first of `c++`, `g++`, `clang++`
//! on `PATH`; MSVC's `cl` is taken from `PATH`, else found where Visual
//! Studio installed it (build_msvc.rs).
//!
//! The sources compile at the optimisation cargo's profile asks for (for
//! a proc macro, `-O0` unless the user raises `build-override`'s
//! opt-level; outside cargo `-O1`), in one unit per job free when this
//! script starts, up to `unit_cap`, all side by side: one on the token
//! this script holds and one more per token cargo's jobserver hands out
//! without waiting (build_jobserver.rs; `NUM_JOBS` outside cargo). So the
//! build never runs more compilers than cargo allows; built alone, the core
//! gets every job cargo has, and in a build where other crates compile it
//! takes the few that are free rather than spend CPU on more units that
//! would only wait for cores.
//!
//! Every clean build compiles this script, so it is written to compile
//! fast. What costs there is generic code instantiated anew: a `sort_by`,
//! an iterator chain ending in `collect`, a `Vec` of one more element type,
//! a closure. So lists are walked in plain loops and kept to a few element
//! types, arguments are `&str` and `&Path`, and the lines for cargo are
//! collected in one `String` and written once. Small types of its own cost
//! little; each `format!` costs more than the `push_str`s of its parts.

// `telvane_msvc_discovery`: set by scripts/build-matrix only, to test the
// MSVC discovery on a host other than Windows.
#![allow(unknown_lints, unexpected_cfgs)]

#[path = "build_jobserver.rs"]
mod jobserver;
#[cfg(any(windows, telvane_msvc_discovery))]
#[path = "build_msvc.rs"]
mod msvc;

use jobserver::{Jobs, Permit};
use std::env;
use std::ffi::OsString;
use std::fs::{self, File};
use std::io::{self, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, ExitStatus, Stdio};

fn main() {
    let mut build = Build::from_env();
    let sources = find_sources(&mut build);
    let compiler = Compiler::find(&mut build);
    let jobs = Jobs::from_env();
    let permits = jobs.free(unit_cap(sources.len()));
    let units = plan_units(&sources, permits.len(), &build.out_dir);
    let objects = match compile(&compiler, &units, permits, &build.out_dir) {
        Ok(objects) => objects,
        Err(Failure::NoCompiler(e)) => no_compiler(&compiler, e, &build),
        Err(Failure::Units(failed, killed)) => {
            compile_failed(&compiler, &failed, killed, &units, &build.out_dir)
        }
    };
    archive(&mut build, &compiler, &objects);
    link_runtime(&mut build);
    build.finish();
}

/// The most units for `sources` sources: three for every seven. Past that
/// a unit no longer shortens the longest, which the largest sources bound,
/// and only adds its own start-up and headers, a larger share at `-O0`.
fn unit_cap(sources: usize) -> usize {
    (sources * 3 + 6) / 7
}

/// How many variables may set a setting: see `Build::candidate`.
const CANDIDATES: usize = 4;

/// What cargo tells this script, and the lines for cargo, written once at
/// the end.
struct Build {
    manifest: PathBuf,
    out_dir: PathBuf,
    target: String,
    /// The prefix of the variables read besides the plain ones: `TARGET`
    /// in a cross build, `HOST` otherwise.
    kind: &'static str,
    family: Family,
    lines: String,
}

impl Build {
    fn from_env() -> Build {
        let target = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default();
        Build {
            manifest: PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap()),
            out_dir: PathBuf::from(env::var_os("OUT_DIR").unwrap()),
            family: if target.ends_with("-msvc") { Family::Msvc } else { Family::Gnu },
            kind: if !host.is_empty() && host != target { "TARGET" } else { "HOST" },
            target,
            lines: String::new(),
        }
    }

    /// Appends `cargo:<key>=<value>` to the lines for cargo.
    fn line(&mut self, key: &str, value: &str) {
        self.lines.push_str("cargo:");
        self.lines.push_str(key);
        self.lines.push('=');
        self.lines.push_str(value);
        self.lines.push('\n');
    }

    /// Appends to `name` the `n`th of the variables that may set `var`,
    /// first set wins: `VAR_<triple>`, `VAR_<triple_with_underscores>`,
    /// `HOST_VAR` (or `TARGET_VAR`), `VAR`.
    fn candidate(&self, var: &str, n: usize, name: &mut String) {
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

    /// The first set of the candidates; `default` when none is. Every
    /// variable read gets a rerun rule, and none is read past the one that
    /// is set.
    fn setting(&mut self, var: &str, default: &str) -> Setting {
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

    fn finish(self) {
        if io::stdout().write_all(self.lines.as_bytes()).is_err() {
            fail(&["cannot write to cargo"]);
        }
    }
}

/// A value from the environment and where it came from, for messages:
/// "from NAME" or "the default".
struct Setting {
    value: String,
    origin: String,
    /// Whether a variable set it.
    set: bool,
}

/// How a compiler and archiver are driven: as GCC and Clang are, or as
/// MSVC's `cl` and `lib` are (the family of every `-msvc` target).
#[derive(Clone, Copy)]
enum Family {
    Gnu,
    Msvc,
}

/// What the families name differently.
struct Names {
    /// The compilers tried without CXX, first found on `PATH` wins.
    compilers: &'static [&'static str],
    archiver: &'static str,
    /// This crate's flags, before the include folders and the user's.
    flags: &'static [&'static str],
    include: &'static str,
    object: &'static str,
    /// Checks a source without writing an object.
    syntax_only: &'static str,
}

impl Family {
    fn names(self) -> &'static Names {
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
            Family::Msvc => &Names {
                compilers: &["cl"],
                archiver: "lib",
                flags: &[
                    "/nologo",
                    "/std:c++17",
                    "/EHs-c-",
                    "/GR-",
                    "/D_HAS_EXCEPTIONS=0",
                    "/MD",
                    "/c",
                ],
                include: "/I",
                object: ".obj",
                syntax_only: "/Zs",
            },
        }
    }
}

/// The compiler's words (program first, then a wrapped compiler's) and
/// every flag, ours first, then the user's.
struct Compiler {
    words: Vec<String>,
    family: Family,
    /// The compiler as messages name it: "`c++` (the default)".
    shown: String,
    /// Whether it came from no variable.
    default: bool,
    has_user_flags: bool,
    /// `lib` where MSVC's compiler is, when there.
    lib: Option<PathBuf>,
    /// `INCLUDE` and `PATH` for MSVC's tools found on disk, set for their
    /// processes only.
    environment: Option<(OsString, OsString)>,
}

impl Compiler {
    fn find(build: &mut Build) -> Compiler {
        let family = build.family;
        let names = family.names();
        let mut cxx = build.setting("CXX", names.compilers[0]);
        let mut found = cxx.set;
        if !found {
            // Minimal images and clang-only systems often have no `c++`.
            for &program in names.compilers {
                if on_path(program) {
                    cxx.value = String::from(program);
                    found = true;
                    break;
                }
            }
        }
        let mut environment = None;
        if let (Family::Msvc, false) = (family, cxx.set) {
            build.line("rerun-if-env-changed", "PATH");
            build.line("rerun-if-env-changed", "INCLUDE");
            if !found {
                environment = find_msvc(build, &mut cxx);
            }
        }
        let mut words = split_words(&cxx.value);
        let lib = match family {
            Family::Msvc => lib_beside(&words[words.len() - 1]),
            Family::Gnu => None,
        };
        for &flag in names.flags {
            words.push(String::from(flag));
        }
        profile_flags(family, &mut words);
        let core = build.manifest.join("core");
        words.push(joined(names.include, &core));
        words.push(joined(names.include, &core.join("include")));
        // The user's flags come last, so they can override ours.
        let mut user_flags = split_words(&build.setting("CXXFLAGS", "").value);
        let has_user_flags = !user_flags.is_empty();
        words.append(&mut user_flags);
        let shown = concat(&["`", cxx.value.trim(), "` (", &cxx.origin, ")"]);
        Compiler { words, family, shown, default: !cxx.set, has_user_flags, lib, environment }
    }

    /// A compile of `source` to `object`, or without one, a check.
    fn command(&self, source: &Path, object: Option<&Path>, stderr: Stdio) -> Command {
        let mut cmd = program(&self.words);
        self.environment(&mut cmd);
        match self.family {
            Family::Gnu => {
                cmd.arg(source);
            }
            Family::Msvc => {
                // Named by `/Tp`, a path starting with `/` (clang-cl on a
                // Unix host) is a source, not an option.
                cmd.arg(joined("/Tp", source).as_str());
            }
        }
        match (self.family, object) {
            (Family::Gnu, Some(object)) => cmd.arg("-o").arg(object),
            (Family::Msvc, Some(object)) => cmd.arg(joined("/Fo", object).as_str()),
            (_, None) => cmd.arg(self.family.names().syntax_only),
        };
        cmd.stderr(stderr);
        cmd
    }

    /// What MSVC's tools found on disk need to run.
    fn environment(&self, cmd: &mut Command) {
        if let Some((include, path)) = &self.environment {
            cmd.env("INCLUDE", include).env("PATH", path);
        }
    }
}

/// MSVC's compiler where Visual Studio put it, named in `cxx`, and the
/// `INCLUDE` and `PATH` it needs. Only a Windows host builds for MSVC, so
/// other hosts compile this only to test it.
#[cfg(any(windows, telvane_msvc_discovery))]
fn find_msvc(build: &mut Build, cxx: &mut Setting) -> Option<(OsString, OsString)> {
    for &var in msvc::VARS {
        build.line("rerun-if-env-changed", var);
    }
    let host = env::var("HOST").unwrap_or_default();
    let (what, looked) = match msvc::find(&host, &build.target) {
        Ok(tools) => {
            cxx.value = tools.cl.to_string_lossy().into_owned();
            cxx.origin = String::from("found in Visual Studio");
            return Some((tools.include, tools.path));
        }
        Err(msvc::Missing::Tools(looked)) => (
            "no C++ compiler found.\nIt looked for MSVC's cl.exe on PATH and in Visual Studio \
             2017 or later with the C++ tools:",
            looked,
        ),
        Err(msvc::Missing::Sdk(looked)) => {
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
        &listed(build, "CXX"),
        ".",
    ])
}

#[cfg(not(any(windows, telvane_msvc_discovery)))]
fn find_msvc(_build: &mut Build, _cxx: &mut Setting) -> Option<(OsString, OsString)> {
    None
}

/// Whether `program` is in a folder of `PATH`.
fn on_path(program: &str) -> bool {
    let mut file = String::from(program);
    file.push_str(env::consts::EXE_SUFFIX);
    if let Some(path) = env::var_os("PATH") {
        for dir in env::split_paths(&path) {
            if dir.join(file.as_str()).is_file() {
                return true;
            }
        }
    }
    false
}

/// `lib.exe` in the folder of `compiler`, if it names one.
fn lib_beside(compiler: &str) -> Option<PathBuf> {
    if let Some(dir) = Path::new(compiler).parent() {
        let lib = dir.join("lib.exe");
        if !dir.as_os_str().is_empty() && lib.is_file() {
            return Some(lib);
        }
    }
    None
}

/// The optimisation and debug-info flags of cargo's profile for this
/// crate, from `OPT_LEVEL` and `DEBUG` as C and C++ build helpers map
/// them, so the user's one knob sets the whole proc macro's. A proc macro
/// gets the `build-override` profile: `opt-level = 0` unless the user sets
/// it. Outside cargo (no `OPT_LEVEL`), `-O1` (`/O2`).
fn profile_flags(family: Family, words: &mut Vec<String>) {
    let level = env::var("OPT_LEVEL").ok();
    words.push(String::from(match (family, level.as_deref()) {
        (Family::Gnu, Some("0")) => "-O0",
        // `-O3` runs the core hardly faster and compiles it much longer
        // with GCC.
        (Family::Gnu, Some("2")) | (Family::Gnu, Some("3")) => "-O2",
        // `-Oz` is not in every GCC.
        (Family::Gnu, Some("s")) | (Family::Gnu, Some("z")) => "-Os",
        (Family::Gnu, _) => "-O1",
        (Family::Msvc, Some("0")) => "/Od",
        (Family::Msvc, Some("1")) | (Family::Msvc, Some("s")) | (Family::Msvc, Some("z")) => "/O1",
        (Family::Msvc, _) => "/O2",
    }));
    if level.is_none() {
        return;
    }
    if let Ok(debug) = env::var("DEBUG") {
        if debug != "false" && debug != "0" && debug != "none" {
            words.push(String::from(match family {
                Family::Gnu => "-g",
                Family::Msvc => "/Z7",
            }));
        }
    }
}

/// A value naming an existing file is one program, spaces in its path or
/// not; otherwise its words are a program and its first arguments, such as
/// a wrapper and the compiler (`ccache g++`).
fn split_words(value: &str) -> Vec<String> {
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

/// A command running `words[0]` with the rest of them as its first
/// arguments.
fn program(words: &[String]) -> Command {
    let mut cmd = Command::new(words[0].as_str());
    for word in &words[1..] {
        cmd.arg(word.as_str());
    }
    cmd
}

/// The core's sources as core/sources.txt lists them. Cargo reruns this
/// script when anything in core/ changes.
fn find_sources(build: &mut Build) -> Vec<PathBuf> {
    let core = build.manifest.join("core");
    build.line("rerun-if-changed", "build.rs");
    // A folder is watched as a whole: any file in it changing reruns this.
    build.line("rerun-if-changed", &core.to_string_lossy());
    let list_path = core.join("sources.txt");
    let list = match fs::read_to_string(&list_path) {
        Ok(list) => list,
        Err(e) => fail_on(&list_path, e),
    };
    let mut sources = Vec::new();
    for entry in list.lines() {
        let entry = entry.trim();
        if !entry.is_empty() && !entry.starts_with('#') {
            sources.push(build.manifest.join(entry));
        }
    }
    sources
}

/// The sources dealt into `count` units. A unit of several sources is a
/// generated file including them, so the headers are parsed and the
/// compiler started once per unit. Largest first, each source goes to the
/// unit with the fewest bytes so far, so the units take about equally long;
/// with the units capped below the sources the largest get units of their
/// own and the smaller ones share, finishing within the largest one's time.
fn plan_units(sources: &[PathBuf], count: usize, out_dir: &Path) -> Vec<PathBuf> {
    let count = count.max(1);
    let mut sizes = Vec::new();
    for source in sources {
        sizes.push(match fs::metadata(source) {
            Ok(m) => m.len() as usize,
            Err(_) => 0,
        });
    }
    let mut load = vec![0; count]; // bytes per unit
    let mut order = Vec::new(); // the sources, largest first
    let mut unit_of = vec![count; sources.len()]; // `count`: not placed yet
    for _ in 0..sources.len() {
        let mut largest = 0;
        while unit_of[largest] != count {
            largest += 1;
        }
        for i in largest + 1..sizes.len() {
            if unit_of[i] == count && sizes[i] > sizes[largest] {
                largest = i;
            }
        }
        let mut least = 0;
        for u in 1..count {
            if load[u] < load[least] {
                least = u;
            }
        }
        load[least] += sizes[largest];
        order.push(largest);
        unit_of[largest] = least;
    }
    let mut units = Vec::new();
    for u in 0..count {
        let mut members = 0;
        let mut only = 0;
        let mut text = String::from("// Generated by build.rs from core/sources.txt.\n");
        for &i in order.iter() {
            if unit_of[i] == u {
                members += 1;
                only = i;
                // Forward slashes read the same to every compiler, MSVC's too.
                text.push_str("#include \"");
                text.push_str(&swap(&sources[i].to_string_lossy(), '\\', '/'));
                text.push_str("\"\n");
            }
        }
        if members == 1 {
            units.push(sources[only].clone());
            continue;
        }
        let unit = out_dir.join(name("unit", u, ".cpp").as_str());
        if let Err(e) = fs::write(&unit, text) {
            fail_write(&unit, e);
        }
        units.push(unit);
    }
    units
}

/// A compiler at work on a unit, and the leave it runs on.
struct Running<'a> {
    child: Child,
    unit: usize,
    _permit: Option<Permit<'a>>,
}

/// Compiles the units side by side, one on each permit, into objects in
/// `out_dir`. Each compiler's messages go to a file, printed when it ends,
/// so a full pipe never stalls one while this waits on another; each
/// token goes back as soon as its compiler ends. A failure is reported
/// once all that started have ended.
fn compile(
    compiler: &Compiler,
    units: &[PathBuf],
    mut permits: Vec<Permit<'_>>,
    out_dir: &Path,
) -> Result<Vec<PathBuf>, Failure> {
    let mut objects = Vec::new();
    let mut running: Vec<Running> = Vec::new();
    let mut spawn_error = None;
    for source in units {
        let unit = objects.len();
        let object = object(compiler, out_dir, unit);
        // Failing here would keep the tokens of those running: without a
        // file the messages go straight to this script's own stderr.
        let stderr = match File::create(log(out_dir, unit)) {
            Ok(file) => Stdio::from(file),
            Err(_) => Stdio::inherit(),
        };
        // The units were planned one per permit.
        let permit = permits.pop();
        match compiler.command(source, Some(&object), stderr).spawn() {
            Ok(child) => running.push(Running { child, unit, _permit: permit }),
            Err(e) => {
                spawn_error = Some(e);
                break;
            }
        }
        objects.push(object);
    }
    drop(permits); // any a failed start left unused: back before waiting
    let mut failed = Vec::new();
    let mut killed = None;
    while !running.is_empty() {
        let mut i = 0;
        while i < running.len() {
            let status = match running[i].child.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => Some(status),
                Err(_) => None,
            };
            // Dropped here, it hands its token back.
            let unit = running.swap_remove(i).unit;
            match status {
                Some(status) if status.success() => show_log(out_dir, unit),
                _ => {
                    failed.push(unit);
                    if let (None, Some(status)) = (killed, status) {
                        if signal(&status).is_some() {
                            killed = Some((unit, status));
                        }
                    }
                }
            }
        }
        if !running.is_empty() {
            std::thread::sleep(std::time::Duration::from_millis(2));
        }
    }
    if let Some(e) = spawn_error {
        return Err(Failure::NoCompiler(e));
    }
    if !failed.is_empty() {
        return Err(Failure::Units(failed, killed));
    }
    Ok(objects)
}

/// Why the core was not compiled.
enum Failure {
    /// The compiler could not be started.
    NoCompiler(io::Error),
    /// These units did not compile; the first one whose compiler a signal
    /// ended, and the signal.
    Units(Vec<usize>, Option<(usize, ExitStatus)>),
}

/// No compiler ran: say what was tried and how to get one.
#[cold]
fn no_compiler(compiler: &Compiler, e: io::Error, build: &Build) -> ! {
    if e.kind() != io::ErrorKind::NotFound {
        fail(&["cannot run the C++ compiler ", &compiler.shown, ": ", &text_of(&e)]);
    }
    let tried = match (compiler.default, build.family) {
        (true, Family::Gnu) => "`c++`, `g++` and `clang++` (the defaults)",
        _ => compiler.shown.as_str(),
    };
    fail(&[
        "no C++ compiler found.\n\
         This crate compiles a small C++17 core in its build script. It tried ",
        tried,
        " and found no such program.\nThe variables it reads, first set wins: ",
        &listed(build, "CXX"),
        ".\nInstall a C++ compiler:\n\
         \x20   Debian, Ubuntu:  apt install g++\n\
         \x20   Fedora:          dnf install gcc-c++\n\
         \x20   Alpine:          apk add g++\n\
         \x20   macOS:           xcode-select --install  (Xcode command line tools)\n\
         \x20   Windows:         Visual Studio Build Tools with the \"Desktop development with C++\" \
         workload; the build finds cl.exe in it\n\
         or set CXX to one (HOST_CXX in a cross build, where CXX may name the cross compiler).",
    ]);
}

/// A unit failed. A signal that ended a compiler is reported as that. Else
/// a check tells the compiler (not C++, not C++17, or flags that make it
/// so) from the source: only here, so success pays nothing for it.
#[cold]
fn compile_failed(
    compiler: &Compiler,
    failed: &[usize],
    killed: Option<(usize, ExitStatus)>,
    units: &[PathBuf],
    out_dir: &Path,
) -> ! {
    if let Some((unit, status)) = killed {
        killed_by(compiler, &units[unit], status);
    }
    let probe = out_dir.join("probe.cpp");
    let text = "#if !defined(__cplusplus)\n#error not a C++ compiler\n\
                #elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
                #error not C++17\n#endif\n";
    if let Err(e) = fs::write(&probe, text) {
        fail_write(&probe, e);
    }
    // The check writes no object, so only the compiler's own error fails it.
    if let Ok(output) = compiler.command(&probe, None, Stdio::piped()).output() {
        if signal(&output.status).is_some() {
            killed_by(compiler, &probe, output.status);
        }
        if output.status.code().unwrap_or(0) != 0 {
            let with_flags = compiler.has_user_flags;
            fail(&[
                "the C++ compiler ",
                &compiler.shown,
                " does not compile C++17",
                if with_flags { " with the flags in CXXFLAGS" } else { "" },
                ".\nThis crate compiles a small C++17 core. A five-line check failed:\n",
                String::from_utf8_lossy(&output.stderr).trim(),
                "\nSet CXX to a C++17 compiler, not a C compiler.",
                if with_flags {
                    " CXXFLAGS come after this crate's flags, so a -std= there overrides ours."
                } else {
                    ""
                },
            ]);
        }
    }
    for &unit in failed {
        show_log(out_dir, unit);
    }
    let unit = failed[0];
    let mut message = concat(&[&compiler.shown, " failed on ", &units[unit].to_string_lossy()]);
    let log = log(out_dir, unit);
    let empty = match fs::metadata(&log) {
        Ok(m) => m.len() == 0,
        Err(_) => true,
    };
    if empty {
        // Its messages may not have been written, as on a full disk: run
        // it again with them kept here.
        message.push_str(", and its log ");
        message.push_str(&log.to_string_lossy());
        message.push_str(" is empty. Compiled again, it ");
        let object = object(compiler, out_dir, unit);
        match compiler.command(&units[unit], Some(&object), Stdio::piped()).output() {
            Ok(output) => {
                message.push_str("ended with ");
                message.push_str(&text_of(&output.status));
                message.push_str(" and said:\n");
                message.push_str(String::from_utf8_lossy(&output.stderr).trim());
            }
            Err(e) => {
                message.push_str("could not be run: ");
                message.push_str(&text_of(&e));
            }
        }
    }
    fail(&[&message]);
}

/// A compiler ended by a signal, and for SIGKILL what sends it.
fn killed_by(compiler: &Compiler, source: &Path, status: ExitStatus) -> ! {
    let sigkill = if let Some(9) = signal(&status) {
        "\nSIGKILL is what an out-of-memory killer sends: memory may have run out. \
         Fewer jobs use less, one unit compiles per job (cargo build -j1)."
    } else {
        ""
    };
    fail(&[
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

/// The signal that ended a process, if one did.
#[cfg(unix)]
fn signal(status: &ExitStatus) -> Option<i32> {
    std::os::unix::process::ExitStatusExt::signal(status)
}

#[cfg(not(unix))]
fn signal(_status: &ExitStatus) -> Option<i32> {
    None
}

/// Archives the objects into the static library cargo is told to link.
fn archive(build: &mut Build, compiler: &Compiler, objects: &[PathBuf]) {
    let names = build.family.names();
    let mut ar = build.setting("AR", names.archiver);
    if let (false, Some(lib)) = (ar.set, &compiler.lib) {
        ar.value = lib.to_string_lossy().into_owned();
        ar.origin = String::from("beside the compiler");
    }
    let mut cmd = program(&split_words(&ar.value));
    compiler.environment(&mut cmd);
    let lib = match build.family {
        Family::Gnu => {
            let lib = build.out_dir.join("libtelvane_core.a");
            let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
            cmd.arg("crs").arg(lib.as_path());
            lib
        }
        Family::Msvc => {
            let lib = build.out_dir.join("telvane_core.lib");
            cmd.arg("/nologo").arg(joined("/OUT:", &lib).as_str());
            lib
        }
    };
    for object in objects {
        cmd.arg(object.as_path());
    }
    match cmd.status() {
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
    build.line("rustc-link-search", &search);
    build.line("rustc-link-lib", "static=telvane_core");
}

/// The C++ runtime to link: none, on every platform, as the core needs
/// none (no exceptions, no RTTI, memory from malloc); the one a user names
/// in CXXSTDLIB, for flags of theirs that need it.
fn link_runtime(build: &mut Build) {
    let stdlib = build.setting("CXXSTDLIB", "");
    if !stdlib.value.trim().is_empty() {
        build.line("rustc-link-lib", stdlib.value.trim());
    }
}

/// Ends the script with the message made of `parts`.
fn fail(parts: &[&str]) -> ! {
    let mut text = String::from("telvane-derive: ");
    for &part in parts {
        text.push_str(part);
    }
    text.push('\n');
    let _ = io::stderr().write_all(text.as_bytes());
    std::process::exit(1);
}

fn fail_on(path: &Path, e: io::Error) -> ! {
    fail(&[&path.to_string_lossy(), ": ", &text_of(&e)])
}

/// A failed write, with the folder, where a full or read-only disk shows.
fn fail_write(path: &Path, e: io::Error) -> ! {
    fail(&["cannot write ", &path.to_string_lossy(), ": ", &text_of(&e)])
}

fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    for &part in parts {
        text.push_str(part);
    }
    text
}

/// An error or exit status as it prints.
fn text_of(value: &dyn std::fmt::Display) -> String {
    value.to_string()
}

/// The variables of a setting as messages list them.
fn listed(build: &Build, var: &str) -> String {
    let mut text = String::new();
    for n in 0..CANDIDATES {
        if n > 0 {
            text.push_str(", ");
        }
        build.candidate(var, n, &mut text);
    }
    text
}

/// An option with a path joined to it, as in `/Fo<object>`.
fn joined(option: &str, path: &Path) -> String {
    let mut text = String::from(option);
    text.push_str(&path.to_string_lossy());
    text
}

fn swap(text: &str, from: char, to: char) -> String {
    let mut out = String::new();
    for c in text.chars() {
        out.push(if c == from { to } else { c });
    }
    out
}

/// `<stem><n><suffix>`, a file name in OUT_DIR.
fn name(stem: &str, n: usize, suffix: &str) -> String {
    let mut name = String::from(stem);
    name.push_str(&n.to_string());
    name.push_str(suffix);
    name
}

fn object(compiler: &Compiler, out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, compiler.family.names().object).as_str())
}

fn log(out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, ".log").as_str())
}

/// Passes a unit's compiler messages on to cargo.
fn show_log(out_dir: &Path, unit: usize) {
    let _ = io::stderr().write_all(&fs::read(log(out_dir, unit)).unwrap_or_default());
}
