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
//! The sources compile in one unit per job cargo allows (`NUM_JOBS`), at
//! most two for every three sources, at `-O1` (`-O2` runs the core a tenth
//! faster for more compile time in every clean build). Units compile side
//! by side, one on the token this script holds and one more per token taken
//! from cargo's jobserver, so the build never runs more compilers than
//! cargo allows.
//!
//! The script itself is written to compile fast, since every clean build
//! pays for that: straight-line code, few distinct generic instances (one
//! list type per kind of item, `&str` and `&Path` arguments, no closures),
//! the lines for cargo collected in one `String` and written once, and the
//! failure reports in cold functions of their own.

use std::env;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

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

/// Appends `cargo:<key>=<value>` to the lines for cargo.
fn line(out: &mut String, key: &str, value: &str) {
    out.push_str("cargo:");
    out.push_str(key);
    out.push('=');
    out.push_str(value);
    out.push('\n');
}

/// The first set of `VAR_<triple>`, `VAR_<triple_with_underscores>`,
/// `HOST_VAR` (or `TARGET_VAR`), `VAR`, and where it came from ("from
/// NAME"); `default` and "the default" when none is. Every variable read
/// gets a rerun rule, and none is read past the one that is set.
fn lookup(
    out: &mut String,
    var: &str,
    target: &str,
    kind: &str,
    default: &str,
) -> (String, String) {
    for n in 0..4usize {
        let mut name = String::new();
        if n == 2 {
            name.push_str(kind);
            name.push('_');
        }
        name.push_str(var);
        if n == 0 {
            name.push('_');
            name.push_str(target);
        } else if n == 1 {
            name.push('_');
            name.push_str(&swap(target, '-', '_'));
        }
        line(out, "rerun-if-env-changed", &name);
        match env::var(&name) {
            Ok(value) if !value.trim().is_empty() => {
                name.insert_str(0, "from ");
                return (value, name);
            }
            Err(env::VarError::NotUnicode(_)) => {
                name.push_str(" is not valid UTF-8");
                fail(&name)
            }
            _ => {}
        }
    }
    (String::from(default), String::from("the default"))
}

/// A value naming an existing file is one program, spaces in its path or
/// not; otherwise its words are a program and its first arguments, such as
/// a wrapper and the compiler (`ccache g++`).
fn words(value: &str) -> Vec<String> {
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

/// The compiler's words (program first, then a wrapped compiler's) and
/// every flag, ours first, then the user's.
struct Compiler {
    words: Vec<String>,
    msvc: bool,
}

impl Compiler {
    fn command(&self, source: &Path, object: &Path, stderr: Stdio) -> Command {
        let mut cmd = Command::new(self.words[0].as_str());
        for word in &self.words[1..] {
            cmd.arg(word.as_str());
        }
        cmd.arg(source).stderr(stderr);
        if self.msvc {
            let mut fo = String::from("/Fo");
            fo.push_str(&object.to_string_lossy());
            cmd.arg(fo.as_str());
        } else {
            cmd.arg("-o").arg(object);
        }
        cmd
    }
}

/// Cargo's jobserver, opened anew without blocking, so that a token can be
/// asked for while compilers run and no read is ever left waiting. `None`
/// when there is none or it cannot be opened so; the caller then runs one
/// compiler at a time (or `NUM_JOBS` outside cargo).
#[cfg(target_os = "linux")]
fn jobserver(auth: &str) -> Option<File> {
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
fn jobserver(_auth: &str) -> Option<File> {
    None
}

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let target = env::var("TARGET").unwrap_or_default();
    let kind = match env::var("HOST") {
        Ok(host) if host != target => "TARGET",
        _ => "HOST",
    };
    let msvc = target.ends_with("-msvc");
    let core = manifest.join("core");

    // The lines for cargo, written once at the end.
    let mut out = String::new();
    line(&mut out, "rerun-if-changed", "build.rs");
    // A folder is watched as a whole: any file in it changing reruns this.
    line(&mut out, "rerun-if-changed", &core.to_string_lossy());
    let list_path = core.join("sources.txt");
    let list = match fs::read_to_string(&list_path) {
        Ok(list) => list,
        Err(e) => fail_on(&list_path, e),
    };
    let mut sources = Vec::new();
    for entry in list.lines() {
        let entry = entry.trim();
        if !entry.is_empty() && !entry.starts_with('#') {
            sources.push(manifest.join(entry));
        }
    }

    let (cxx, cxx_from) = lookup(&mut out, "CXX", &target, kind, if msvc { "cl" } else { "c++" });
    let mut compiler = Compiler { words: words(&cxx), msvc };
    let ours: &[&str] = if msvc {
        &["/nologo", "/std:c++17", "/EHsc", "/O2", "/MD", "/c"]
    } else {
        &["-std=c++17", "-fPIC", "-O1", "-fvisibility=hidden", "-c"]
    };
    for &flag in ours {
        compiler.words.push(String::from(flag));
    }
    for dir in [core.clone(), core.join("include")] {
        let mut include = String::from(if msvc { "/I" } else { "-I" });
        include.push_str(&dir.to_string_lossy());
        compiler.words.push(include);
    }
    // The user's flags come last, so they can override ours.
    let mut user_flags = words(&lookup(&mut out, "CXXFLAGS", &target, kind, "").0);
    let has_user_flags = !user_flags.is_empty();
    compiler.words.append(&mut user_flags);

    let makeflags = env::var("CARGO_MAKEFLAGS").unwrap_or_default();
    let mut auth = None; // the last one counts
    for word in makeflags.split(' ') {
        if let Some(value) = word.strip_prefix("--jobserver-auth=") {
            auth = Some(value);
        } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
            auth = Some(value);
        }
    }
    let tokens = match auth {
        Some(auth) => jobserver(auth),
        None => None,
    };
    let jobs = match env::var("NUM_JOBS") {
        Ok(jobs) => jobs.parse().unwrap_or(1),
        Err(_) => 1,
    };
    let most = match (auth, &tokens) {
        (_, Some(_)) => usize::MAX,
        (Some(_), None) => 1,
        (None, _) => jobs,
    };

    // One compiler at a time compiles fastest as one unit.
    let units = units(&sources, jobs.min(most), &out_dir);

    // Each compiler's messages go to a file, printed when it ends, so a
    // full pipe never stalls one while this loop waits on another.
    let mut objects = Vec::new();
    let mut running: Vec<(Child, usize, Option<u8>)> = Vec::new(); // unit, token from cargo
    let mut failed = Vec::new();
    let mut spawn_error = None;
    let mut next = 0;
    loop {
        let mut i = 0;
        while i < running.len() {
            let success = match running[i].0.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => status.success(),
                Err(_) => false,
            };
            let (_, unit, token) = running.swap_remove(i);
            release(&tokens, token);
            if success {
                show_log(&out_dir, unit);
            } else {
                failed.push(unit);
            }
        }
        let done = next == units.len() || !failed.is_empty() || spawn_error.is_some();
        if done && running.is_empty() {
            break;
        }
        // The first compiler runs on this script's own token, each other
        // one on a token from cargo (or within NUM_JOBS without cargo).
        let token = match &tokens {
            Some(file) if !done && !running.is_empty() => acquire(file),
            _ => None,
        };
        let start =
            running.is_empty() || token.is_some() || tokens.is_none() && running.len() < most;
        if done || !start {
            std::thread::sleep(std::time::Duration::from_millis(2));
            continue;
        }
        let object = out_dir.join(name("core", next, if msvc { ".obj" } else { ".o" }).as_str());
        // Failing here would keep the tokens of those running: without a
        // file the messages go straight to this script's own stderr.
        let stderr = match File::create(log(&out_dir, next)) {
            Ok(file) => Stdio::from(file),
            Err(_) => Stdio::inherit(),
        };
        match compiler.command(&units[next], &object, stderr).spawn() {
            Ok(child) => running.push((child, next, token)),
            Err(e) => {
                release(&tokens, token);
                spawn_error = Some(e);
            }
        }
        objects.push(object);
        next += 1;
    }

    let shown = format!("`{}` ({})", cxx.trim(), cxx_from);
    if let Some(e) = spawn_error {
        no_compiler(&shown, e, &target, kind);
    }
    if !failed.is_empty() {
        compile_failed(&compiler, &shown, has_user_flags, &failed, &units, &out_dir);
    }

    let (ar, ar_from) = lookup(&mut out, "AR", &target, kind, if msvc { "lib" } else { "ar" });
    let ar_words = words(&ar);
    let mut cmd = Command::new(ar_words[0].as_str());
    for word in &ar_words[1..] {
        cmd.arg(word.as_str());
    }
    if msvc {
        let mut lib = String::from("/OUT:");
        lib.push_str(&out_dir.join("telvane_core.lib").to_string_lossy());
        cmd.arg("/nologo").arg(lib.as_str());
    } else {
        let lib = out_dir.join("libtelvane_core.a");
        let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
        cmd.arg("crs").arg(&lib);
    }
    for object in &objects {
        cmd.arg(object);
    }
    match cmd.status() {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&format!("the archiver `{}` ({}) failed: {}", ar, ar_from, status)),
        Err(e) => fail(&format!("cannot run the archiver `{}` ({}): {}", ar, ar_from, e)),
    }
    line(&mut out, "rustc-link-search", &format!("native={}", out_dir.display()));
    line(&mut out, "rustc-link-lib", "static=telvane_core");

    // The C++ runtime the core needs: libc++ where it is the system's.
    let mut bsd_like = false;
    for part in target.split('-') {
        bsd_like |= part == "apple" || part == "freebsd" || part == "openbsd";
        bsd_like |= part.starts_with("android");
    }
    let stdlib = if msvc {
        ""
    } else if bsd_like {
        "c++"
    } else {
        "stdc++"
    };
    let (stdlib, _) = lookup(&mut out, "CXXSTDLIB", &target, kind, stdlib);
    if !stdlib.trim().is_empty() {
        line(&mut out, "rustc-link-lib", stdlib.trim());
    }
    if io::stdout().write_all(out.as_bytes()).is_err() {
        fail("cannot write to cargo");
    }
}

/// No compiler ran: say what was tried and how to get one.
#[cold]
fn no_compiler(shown: &str, e: io::Error, target: &str, kind: &str) -> ! {
    if e.kind() != io::ErrorKind::NotFound {
        fail(&format!("cannot run the C++ compiler {}: {}", shown, e));
    }
    let vars = format!("CXX_{}, CXX_{}, {}_CXX, CXX", target, swap(target, '-', '_'), kind);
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
fn compile_failed(
    compiler: &Compiler,
    shown: &str,
    has_user_flags: bool,
    failed: &[usize],
    units: &[PathBuf],
    out_dir: &Path,
) -> ! {
    let probe = out_dir.join("probe.cpp");
    let text = "#if !defined(__cplusplus)\n#error not a C++ compiler\n\
                #elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
                #error not C++17\n#endif\n";
    let _ = fs::write(&probe, text);
    let checked = compiler.command(&probe, &out_dir.join("probe.o"), Stdio::piped()).output();
    if let Ok(output) = checked {
        if !output.status.success() {
            fail(&format!(
                "the C++ compiler {} does not compile C++17{}.\n\
                 This crate compiles a small C++17 core. A five-line check failed:\n{}\n\
                 Set CXX to a C++17 compiler (GCC 7, Clang 5, Visual Studio 2017 15.7 or newer), \
                 not a C compiler.{}",
                shown,
                if has_user_flags { " with the flags in CXXFLAGS" } else { "" },
                String::from_utf8_lossy(&output.stderr).trim(),
                if has_user_flags {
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
    fail(&format!("{} failed on {}", shown, units[failed[0]].display()));
}

/// One unit per job cargo allows, at most two for every three sources: a
/// unit of several sources is a generated file including them, so the
/// headers are parsed and the compiler started once per unit. Largest
/// first, each source goes to the unit with the fewest bytes so far, so
/// the units take about equally long; with many jobs that pairs only the
/// smaller sources, which then finish within the largest one's time.
fn units(sources: &[PathBuf], jobs: usize, out_dir: &Path) -> Vec<PathBuf> {
    let count = jobs.clamp(1, ((sources.len() * 2 + 2) / 3).max(1));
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

fn acquire(mut jobserver: &File) -> Option<u8> {
    let mut byte = [0u8];
    match jobserver.read(&mut byte) {
        Ok(1) => Some(byte[0]),
        _ => None,
    }
}

/// Hands a token back to cargo as the byte it was taken as.
fn release(jobserver: &Option<File>, token: Option<u8>) {
    if let (Some(mut file), Some(byte)) = (jobserver.as_ref(), token) {
        // One byte to a pipe is written whole or not at all.
        let _ = file.write(&[byte]);
    }
}

fn log(out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, ".log").as_str())
}

/// Passes a unit's compiler messages on to cargo.
fn show_log(out_dir: &Path, unit: usize) {
    let _ = io::stderr().write_all(&fs::read(log(out_dir, unit)).unwrap_or_default());
}
