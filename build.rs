//! Compiles the C++ core with the system C++ compiler into a static library.
//!
//! The compiler, its flags, the archiver and the C++ runtime to link come
//! from the variables build scripts conventionally read: the first set of
//! `X_<triple>`, `X_<triple_with_underscores>`, `HOST_X` (`TARGET_X` when
//! cross compiling), `X`, for X in CXX, CXXFLAGS, AR and CXXSTDLIB. A proc
//! macro runs in the compiler, so cargo gives this script the host triple as
//! `TARGET` even in a cross build: `HOST_CXX` then names the compiler and a
//! `TARGET_CXX` or `CXX_<cross triple>` meant for the target is not read.
//!
//! The sources compile at the optimisation cargo's profile asks for (for
//! a proc macro, `-O0` unless the user raises `build-override`'s
//! opt-level), in one unit per job free when this script starts, at most
//! three for every seven sources (past that a unit no longer shortens the
//! longest, which the largest sources bound, and only adds its own
//! start-up and headers), all side by side: one on the token this script
//! holds and one more per token cargo's jobserver hands out without
//! waiting (`NUM_JOBS` outside cargo). So the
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
//! collected in one `String` and written once. Small types of its own and
//! `format!` in the failure reports cost little.

use std::env;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

fn main() {
    let mut build = Build::from_env();
    let sources = find_sources(&mut build);
    let compiler = Compiler::find(&mut build);
    let jobs = Jobs::from_env();
    // One unit per job free now, at most three for every seven sources.
    let permits = jobs.free((sources.len() * 3 + 6) / 7);
    let units = plan_units(&sources, permits.len(), &build.out_dir);
    let objects = match compile(&compiler, &units, permits, &build.out_dir) {
        Ok(objects) => objects,
        Err(Failure::NoCompiler(e)) => no_compiler(&compiler.shown, e, &build),
        Err(Failure::Units(failed)) => compile_failed(&compiler, &failed, &units, &build.out_dir),
    };
    archive(&mut build, &objects);
    link_runtime(&mut build);
    build.finish();
}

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
        let kind = match env::var("HOST") {
            Ok(host) if host != target => "TARGET",
            _ => "HOST",
        };
        Build {
            manifest: PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap()),
            out_dir: PathBuf::from(env::var_os("OUT_DIR").unwrap()),
            family: if target.ends_with("-msvc") { Family::Msvc } else { Family::Gnu },
            target,
            kind,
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

    /// The first set of `VAR_<triple>`, `VAR_<triple_with_underscores>`,
    /// `HOST_VAR` (or `TARGET_VAR`), `VAR`; `default` when none is. Every
    /// variable read gets a rerun rule, and none is read past the one that
    /// is set.
    fn setting(&mut self, var: &str, default: &str) -> Setting {
        for n in 0..4usize {
            let mut name = String::new();
            if n == 2 {
                name.push_str(self.kind);
                name.push('_');
            }
            name.push_str(var);
            if n == 0 {
                name.push('_');
                name.push_str(&self.target);
            } else if n == 1 {
                name.push('_');
                name.push_str(&swap(&self.target, '-', '_'));
            }
            self.line("rerun-if-env-changed", &name);
            match env::var(&name) {
                Ok(value) if !value.trim().is_empty() => {
                    name.insert_str(0, "from ");
                    return Setting { value, origin: name };
                }
                Err(env::VarError::NotUnicode(_)) => {
                    name.push_str(" is not valid UTF-8");
                    fail(&name)
                }
                _ => {}
            }
        }
        Setting { value: String::from(default), origin: String::from("the default") }
    }

    fn finish(self) {
        if io::stdout().write_all(self.lines.as_bytes()).is_err() {
            fail("cannot write to cargo");
        }
    }
}

/// A value from the environment and where it came from, for messages:
/// "from NAME" or "the default".
struct Setting {
    value: String,
    origin: String,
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
    compiler: &'static str,
    archiver: &'static str,
    /// This crate's flags, before the include folders and the user's.
    flags: &'static [&'static str],
    include: &'static str,
    object: &'static str,
}

impl Family {
    fn names(self) -> &'static Names {
        match self {
            Family::Gnu => &Names {
                compiler: "c++",
                archiver: "ar",
                flags: &["-std=c++17", "-fPIC", "-fvisibility=hidden", "-c"],
                include: "-I",
                object: ".o",
            },
            Family::Msvc => &Names {
                compiler: "cl",
                archiver: "lib",
                flags: &["/nologo", "/std:c++17", "/EHsc", "/MD", "/c"],
                include: "/I",
                object: ".obj",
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
    has_user_flags: bool,
}

impl Compiler {
    fn find(build: &mut Build) -> Compiler {
        let family = build.family;
        let names = family.names();
        let cxx = build.setting("CXX", names.compiler);
        let mut words = split_words(&cxx.value);
        for &flag in names.flags {
            words.push(String::from(flag));
        }
        for flag in profile_flags(family) {
            words.push(String::from(flag));
        }
        let core = build.manifest.join("core");
        for dir in [core.clone(), core.join("include")] {
            words.push(joined(names.include, &dir));
        }
        // The user's flags come last, so they can override ours.
        let mut user_flags = split_words(&build.setting("CXXFLAGS", "").value);
        let has_user_flags = !user_flags.is_empty();
        words.append(&mut user_flags);
        let shown = format!("`{}` ({})", cxx.value.trim(), cxx.origin);
        Compiler { words, family, shown, has_user_flags }
    }

    fn command(&self, source: &Path, object: &Path, stderr: Stdio) -> Command {
        let mut cmd = program(&self.words);
        match self.family {
            Family::Gnu => {
                cmd.arg(source).arg("-o").arg(object);
            }
            Family::Msvc => {
                // Named by `/Tp`, a path starting with `/` (clang-cl on a
                // Unix host) is a source, not an option.
                cmd.arg(joined("/Tp", source).as_str()).arg(joined("/Fo", object).as_str());
            }
        }
        cmd.stderr(stderr);
        cmd
    }
}

/// The optimisation and debug-info flags of cargo's profile for this
/// crate, from `OPT_LEVEL` and `DEBUG` as C and C++ build helpers map
/// them, so the user's one knob sets the whole proc macro's. A proc macro
/// gets the `build-override` profile: `opt-level = 0` unless the user sets
/// it. Outside cargo (no `OPT_LEVEL`), `-O1` (`/O2`).
fn profile_flags(family: Family) -> Vec<&'static str> {
    let mut flags = Vec::new();
    let level = match env::var("OPT_LEVEL") {
        Ok(level) => level,
        Err(_) => {
            flags.push(match family {
                Family::Gnu => "-O1",
                Family::Msvc => "/O2",
            });
            return flags;
        }
    };
    flags.push(match (family, level.as_str()) {
        (Family::Gnu, "0") => "-O0",
        (Family::Gnu, "1") => "-O1",
        // `-O3` runs the core hardly faster and compiles it much longer
        // with GCC.
        (Family::Gnu, "2") | (Family::Gnu, "3") => "-O2",
        // `-Oz` is not in every GCC.
        (Family::Gnu, "s") | (Family::Gnu, "z") => "-Os",
        (Family::Msvc, "0") => "/Od",
        (Family::Msvc, "1") | (Family::Msvc, "s") | (Family::Msvc, "z") => "/O1",
        (Family::Msvc, "2") | (Family::Msvc, "3") => "/O2",
        (Family::Gnu, _) => "-O1",
        (Family::Msvc, _) => "/O2",
    });
    match env::var("DEBUG") {
        Ok(debug) if debug != "false" && debug != "0" && debug != "none" => {
            flags.push(match family {
                Family::Gnu => "-g",
                Family::Msvc => "/Z7",
            });
        }
        _ => {}
    }
    flags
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

/// The jobs cargo grants: one on the token this script holds and one more
/// per token taken from cargo's jobserver; `NUM_JOBS` outside cargo; one
/// where cargo names a jobserver that cannot be opened.
struct Jobs {
    pool: Option<File>,
    /// `NUM_JOBS`, or 1 where the jobserver named cannot be opened.
    most: usize,
}

impl Jobs {
    fn from_env() -> Jobs {
        let makeflags = env::var("CARGO_MAKEFLAGS").unwrap_or_default();
        let mut auth = None; // the last one counts
        for word in makeflags.split(' ') {
            if let Some(value) = word.strip_prefix("--jobserver-auth=") {
                auth = Some(value);
            } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
                auth = Some(value);
            }
        }
        let pool = match auth {
            Some(auth) => open_jobserver(auth),
            None => None,
        };
        let most = match (auth, &pool) {
            (Some(_), None) => 1,
            _ => match env::var("NUM_JOBS") {
                Ok(jobs) => jobs.parse().unwrap_or(1),
                Err(_) => 1,
            },
        };
        Jobs { pool, most }
    }

    /// Leave for as many compilers as there are jobs free now, `wanted` at
    /// most: the first on this script's own token, each other one on a
    /// token the jobserver hands out without waiting. Tokens freed later go
    /// to the other crates of the build.
    fn free(&self, wanted: usize) -> Vec<Permit<'_>> {
        let wanted = wanted.min(self.most);
        let mut permits = Vec::new();
        permits.push(Permit { pool: None, token: 0 });
        while permits.len() < wanted {
            let permit = match &self.pool {
                Some(pool) => match take_token(pool) {
                    Some(permit) => permit,
                    None => break,
                },
                None => Permit { pool: None, token: 0 },
            };
            permits.push(permit);
        }
        permits
    }
}

/// Leave to run one compiler. One that holds a token from cargo's
/// jobserver hands it back, as the byte it was taken as, when dropped.
struct Permit<'a> {
    pool: Option<&'a File>,
    token: u8,
}

impl Drop for Permit<'_> {
    fn drop(&mut self) {
        if let Some(mut pool) = self.pool {
            // One byte to a pipe is written whole or not at all.
            let _ = pool.write(&[self.token]);
        }
    }
}

fn take_token(mut pool: &File) -> Option<Permit<'_>> {
    let mut byte = [0u8];
    match pool.read(&mut byte) {
        Ok(1) => Some(Permit { pool: Some(pool), token: byte[0] }),
        _ => None,
    }
}

/// Cargo's jobserver, opened anew without blocking, so that asking for a
/// token never waits. `None` when it cannot be opened so.
#[cfg(target_os = "linux")]
fn open_jobserver(auth: &str) -> Option<File> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    let mut path = String::new();
    match auth.strip_prefix("fifo:") {
        Some(fifo) => path.push_str(fifo),
        None => match auth.split(',').next().unwrap_or("").parse::<usize>() {
            Ok(read_fd) => {
                path.push_str("/proc/self/fd/");
                path.push_str(&read_fd.to_string());
            }
            Err(_) => return None,
        },
    }
    // O_NONBLOCK, which std does not name.
    let nonblock = if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
        0o200
    } else if cfg!(target_arch = "sparc64") {
        0x4000
    } else {
        0o4000
    };
    let mut options = fs::OpenOptions::new();
    options.read(true).write(true).custom_flags(nonblock);
    let file = match options.open(Path::new(&path)) {
        Ok(file) => file,
        Err(_) => return None,
    };
    // A closed and reused descriptor could be any file: take a pipe only.
    match file.metadata() {
        Ok(m) if m.file_type().is_fifo() => Some(file),
        _ => None,
    }
}

#[cfg(not(target_os = "linux"))]
fn open_jobserver(_auth: &str) -> Option<File> {
    None
}

/// The sources dealt into `count` units. A unit of several sources is a
/// generated file including them, so the headers are parsed and the
/// compiler started once per unit. Largest first, each source goes to the
/// unit with the fewest bytes so far, so the units take about equally long;
/// with at most three units for every seven sources the largest sources get
/// units of their own and the smaller ones share, finishing within the
/// largest one's time.
fn plan_units(sources: &[PathBuf], count: usize, out_dir: &Path) -> Vec<PathBuf> {
    let count = count.max(1);
    // Sizes are kept one up, so that 0 marks a source already placed.
    let mut sizes = Vec::new();
    for source in sources {
        sizes.push(match fs::metadata(source) {
            Ok(m) => m.len() as usize + 1,
            Err(_) => 1,
        });
    }
    let mut load = vec![0; count]; // bytes per unit
    let mut order = Vec::new(); // the sources, largest first
    let mut unit_of = vec![0; sources.len()];
    for _ in 0..sources.len() {
        let mut largest = 0;
        for i in 0..sizes.len() {
            if sizes[i] > sizes[largest] {
                largest = i;
            }
        }
        let mut least = 0;
        for u in 1..count {
            if load[u] < load[least] {
                least = u;
            }
        }
        load[least] += sizes[largest] - 1;
        sizes[largest] = 0;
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
            fail_on(&unit, e);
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
        let object = out_dir.join(name("core", unit, compiler.family.names().object).as_str());
        // Failing here would keep the tokens of those running: without a
        // file the messages go straight to this script's own stderr.
        let stderr = match File::create(log(out_dir, unit)) {
            Ok(file) => Stdio::from(file),
            Err(_) => Stdio::inherit(),
        };
        // The units were planned one per permit.
        let permit = permits.pop();
        match compiler.command(source, &object, stderr).spawn() {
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
    while !running.is_empty() {
        let mut i = 0;
        while i < running.len() {
            let success = match running[i].child.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => status.success(),
                Err(_) => false,
            };
            // Dropped here, it hands its token back.
            let unit = running.swap_remove(i).unit;
            if success {
                show_log(out_dir, unit);
            } else {
                failed.push(unit);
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
        return Err(Failure::Units(failed));
    }
    Ok(objects)
}

/// Why the core was not compiled.
enum Failure {
    /// The compiler could not be started.
    NoCompiler(io::Error),
    /// These units did not compile.
    Units(Vec<usize>),
}

/// No compiler ran: say what was tried and how to get one.
#[cold]
fn no_compiler(shown: &str, e: io::Error, build: &Build) -> ! {
    if e.kind() != io::ErrorKind::NotFound {
        fail(&format!("cannot run the C++ compiler {}: {}", shown, e));
    }
    let target = &build.target;
    let vars = format!("CXX_{}, CXX_{}, {}_CXX, CXX", target, swap(target, '-', '_'), build.kind);
    fail(&format!(
        "no C++ compiler found.\n\
         This crate compiles a small C++17 core in its build script. It tried {} \
         and found no such program.\n\
         The variables it reads, first set wins: {}.\n\
         Install a C++ compiler:\n\
         \x20   Debian, Ubuntu:  apt install g++\n\
         \x20   Fedora:          dnf install gcc-c++\n\
         \x20   Alpine:          apk add g++\n\
         \x20   macOS:           xcode-select --install  (Xcode command line tools)\n\
         \x20   Windows:         Visual Studio Build Tools with the C++ workload; run cargo \
         from a Developer Command Prompt, where cl.exe is on PATH\n\
         or set CXX to one (HOST_CXX in a cross build, where CXX may name the cross compiler).",
        shown, vars
    ));
}

/// A unit failed. Probe: is it the compiler (not C++, not C++17, or flags
/// that make it so) or the source? Only here, so success pays nothing for
/// it.
#[cold]
fn compile_failed(compiler: &Compiler, failed: &[usize], units: &[PathBuf], out_dir: &Path) -> ! {
    let probe = out_dir.join("probe.cpp");
    let text = "#if !defined(__cplusplus)\n#error not a C++ compiler\n\
                #elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
                #error not C++17\n#endif\n";
    let _ = fs::write(&probe, text);
    let checked = compiler.command(&probe, &out_dir.join("probe.o"), Stdio::piped()).output();
    if let Ok(output) = checked {
        if !output.status.success() {
            let with_flags = compiler.has_user_flags;
            fail(&format!(
                "the C++ compiler {} does not compile C++17{}.\n\
                 This crate compiles a small C++17 core. A five-line check failed:\n{}\n\
                 Set CXX to a C++17 compiler (GCC 7, Clang 5, Visual Studio 2017 15.7 or newer), \
                 not a C compiler.{}",
                compiler.shown,
                if with_flags { " with the flags in CXXFLAGS" } else { "" },
                String::from_utf8_lossy(&output.stderr).trim(),
                if with_flags {
                    " CXXFLAGS come after this crate's flags, so a -std= there overrides ours."
                } else {
                    ""
                }
            ));
        }
    }
    for &unit in failed {
        show_log(out_dir, unit);
    }
    fail(&format!("{} failed on {}", compiler.shown, units[failed[0]].display()));
}

/// Archives the objects into the static library cargo is told to link.
fn archive(build: &mut Build, objects: &[PathBuf]) {
    let ar = build.setting("AR", build.family.names().archiver);
    let mut cmd = program(&split_words(&ar.value));
    match build.family {
        Family::Gnu => {
            let lib = build.out_dir.join("libtelvane_core.a");
            let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
            cmd.arg("crs").arg(&lib);
        }
        Family::Msvc => {
            let lib = joined("/OUT:", &build.out_dir.join("telvane_core.lib"));
            cmd.arg("/nologo").arg(lib.as_str());
        }
    }
    for object in objects {
        cmd.arg(object);
    }
    match cmd.status() {
        Ok(status) if status.success() => {}
        Ok(status) => {
            fail(&format!("the archiver `{}` ({}) failed: {}", ar.value, ar.origin, status))
        }
        Err(e) => fail(&format!("cannot run the archiver `{}` ({}): {}", ar.value, ar.origin, e)),
    }
    let search = format!("native={}", build.out_dir.display());
    build.line("rustc-link-search", &search);
    build.line("rustc-link-lib", "static=telvane_core");
}

/// The C++ runtime the core needs: libc++ where it is the system's; none
/// for MSVC, whose objects name their runtime to the linker themselves.
fn link_runtime(build: &mut Build) {
    let mut bsd_like = false;
    for part in build.target.split('-') {
        bsd_like |= part == "apple" || part == "freebsd" || part == "openbsd";
        bsd_like |= part.starts_with("android");
    }
    let default = match build.family {
        Family::Msvc => "",
        Family::Gnu if bsd_like => "c++",
        Family::Gnu => "stdc++",
    };
    let stdlib = build.setting("CXXSTDLIB", default);
    if !stdlib.value.trim().is_empty() {
        build.line("rustc-link-lib", stdlib.value.trim());
    }
}

fn fail(message: &str) -> ! {
    let mut text = String::from("telvane-derive: ");
    text.push_str(message);
    text.push('\n');
    let _ = io::stderr().write_all(text.as_bytes());
    std::process::exit(1);
}

fn fail_on(path: &Path, e: io::Error) -> ! {
    fail(&format!("{}: {}", path.display(), e))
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

fn log(out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, ".log").as_str())
}

/// Passes a unit's compiler messages on to cargo.
fn show_log(out_dir: &Path, unit: usize) {
    let _ = io::stderr().write_all(&fs::read(log(out_dir, unit)).unwrap_or_default());
}
