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
//! most one per source, at `-O1` (as fast as `-O2` at run time for about
//! half the compile time). Units compile side by side, one on the token
//! this script holds and one more per token taken from cargo's jobserver,
//! so the build never runs more compilers than cargo allows.

use std::env;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

fn fail(message: &str) -> ! {
    eprintln!("telvane-derive: {}", message);
    std::process::exit(1);
}

/// The first set of `VAR_<triple>`, `VAR_<triple_with_underscores>`,
/// `HOST_VAR` (or `TARGET_VAR`), `VAR`, with its name. Every variable read
/// gets a rerun rule, and none is read past the one that is set.
fn lookup(var: &str, target: &str, kind: &str) -> Option<(String, String)> {
    let names = [
        format!("{}_{}", var, target),
        format!("{}_{}", var, swap(target, '-', '_')),
        format!("{}_{}", kind, var),
        var.to_string(),
    ];
    for name in names {
        println!("cargo:rerun-if-env-changed={}", name);
        match env::var(&name) {
            Ok(value) if !value.trim().is_empty() => return Some((value, name)),
            Err(env::VarError::NotUnicode(_)) => fail(&format!("{} is not valid UTF-8", name)),
            _ => {}
        }
    }
    None
}

/// A value naming an existing file is one program, spaces in its path or
/// not; otherwise its words are a program and its first arguments, such as
/// a wrapper and the compiler (`ccache g++`).
fn words(value: &str) -> Vec<String> {
    if Path::new(value).is_file() {
        return vec![value.to_string()];
    }
    let mut words = Vec::new();
    for word in value.split_whitespace() {
        words.push(word.to_string());
    }
    words
}

/// Cargo's jobserver, opened anew without blocking, so that a token can be
/// asked for while compilers run and no read is ever left waiting. `None`
/// when there is none or it cannot be opened so; the caller then runs one
/// compiler at a time (or `NUM_JOBS` outside cargo).
#[cfg(target_os = "linux")]
fn jobserver(auth: &str) -> Option<File> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    let path = match auth.strip_prefix("fifo:") {
        Some(path) => PathBuf::from(path),
        None => {
            let read_fd: usize = auth.split(',').next()?.parse().ok()?;
            PathBuf::from(format!("/proc/self/fd/{}", read_fd))
        }
    };
    // O_NONBLOCK, which std does not name.
    let nonblock = if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
        0o200
    } else if cfg!(target_arch = "sparc64") {
        0x4000
    } else {
        0o4000
    };
    let file = fs::OpenOptions::new().read(true).write(true).custom_flags(nonblock).open(path);
    // A closed and reused descriptor could be any file: take a pipe only.
    file.ok().filter(|f| f.metadata().map_or(false, |m| m.file_type().is_fifo()))
}

#[cfg(not(target_os = "linux"))]
fn jobserver(_auth: &str) -> Option<File> {
    None
}

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let target = env::var("TARGET").unwrap_or_default();
    let kind = if env::var("HOST").map_or(true, |h| h == target) { "HOST" } else { "TARGET" };
    let msvc = target.ends_with("-msvc");
    let src = manifest.join("src");

    println!("cargo:rerun-if-changed=build.rs");
    let list_path = src.join("core_sources.txt");
    println!("cargo:rerun-if-changed={}", list_path.display());
    let list = fs::read_to_string(&list_path)
        .unwrap_or_else(|e| fail(&format!("{}: {}", list_path.display(), e)));
    let mut sources = Vec::new();
    for line in list.lines() {
        let line = line.trim();
        if !line.is_empty() && !line.starts_with('#') {
            let path = manifest.join(line);
            println!("cargo:rerun-if-changed={}", path.display());
            sources.push(path);
        }
    }
    for entry in fs::read_dir(&src).unwrap_or_else(|e| fail(&format!("{}: {}", src.display(), e))) {
        let path = entry.unwrap_or_else(|e| fail(&format!("{}: {}", src.display(), e))).path();
        if path.extension() == Some("h".as_ref()) {
            println!("cargo:rerun-if-changed={}", path.display());
        }
    }

    let (cxx, cxx_from) = match lookup("CXX", &target, kind) {
        Some((value, name)) => (value, format!("from {}", name)),
        None => ((if msvc { "cl" } else { "c++" }).to_string(), "the default".to_string()),
    };
    let mut compiler = words(&cxx);
    let program = compiler.remove(0);
    let ours: &[&str] = if msvc {
        &["/nologo", "/std:c++17", "/EHsc", "/O2", "/MD", "/c"]
    } else {
        &["-std=c++17", "-fPIC", "-O1", "-fvisibility=hidden", "-c"]
    };
    let mut flags = Vec::new();
    for flag in ours {
        flags.push(flag.to_string());
    }
    flags.push(format!("{}{}", if msvc { "/I" } else { "-I" }, src.display()));
    // The user's flags come last, so they can override ours.
    let user_flags = lookup("CXXFLAGS", &target, kind).map_or(Vec::new(), |(v, _)| words(&v));
    flags.extend_from_slice(&user_flags);
    let compile = |source: &Path, object: &Path, stderr: Stdio| {
        let mut cmd = Command::new(&program);
        cmd.args(&compiler).args(&flags).arg(source).stderr(stderr);
        if msvc {
            cmd.arg(format!("/Fo{}", object.display()));
        } else {
            cmd.arg("-o").arg(object);
        }
        cmd
    };

    let makeflags = env::var("CARGO_MAKEFLAGS").unwrap_or_default();
    let mut auth = None; // the last one counts
    for word in makeflags.split(' ') {
        auth = word
            .strip_prefix("--jobserver-auth=")
            .or(word.strip_prefix("--jobserver-fds="))
            .or(auth);
    }
    let tokens = auth.and_then(jobserver);
    let jobs: usize = env::var("NUM_JOBS").ok().and_then(|j| j.parse().ok()).unwrap_or(1);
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
                let _ = io::stderr().write_all(&fs::read(log(&out_dir, unit)).unwrap_or_default());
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
        let object = out_dir.join(format!("core{}.{}", next, if msvc { "obj" } else { "o" }));
        // Failing here would keep the tokens of those running: without a
        // file the messages go straight to this script's own stderr.
        let stderr = File::create(log(&out_dir, next)).map_or(Stdio::inherit(), Stdio::from);
        match compile(&units[next], &object, stderr).spawn() {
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
        if e.kind() != std::io::ErrorKind::NotFound {
            fail(&format!("cannot run the C++ compiler {}: {}", shown, e));
        }
        let vars = format!("CXX_{}, CXX_{}, {}_CXX, CXX", target, swap(&target, '-', '_'), kind);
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
    if let Some(&unit) = failed.first() {
        // Probe: is it the compiler (not C++, not C++17, or flags that make
        // it so) or the source? Only here, so success pays nothing for it.
        let probe = out_dir.join("probe.cpp");
        let text = "#if !defined(__cplusplus)\n#error not a C++ compiler\n\
                    #elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
                    #error not C++17\n#endif\n";
        let _ = fs::write(&probe, text);
        let checked = compile(&probe, &out_dir.join("probe.o"), Stdio::piped()).output();
        if let Some(output) = checked.ok().filter(|o| !o.status.success()) {
            fail(&format!(
                "the C++ compiler {} does not compile C++17{}.\n\
                 This crate compiles a small C++17 core. A five-line check failed:\n{}\n\
                 Set CXX to a C++17 compiler (GCC 7, Clang 5, Visual Studio 2017 15.7 or newer), \
                 not a C compiler.{}",
                shown,
                if user_flags.is_empty() { "" } else { " with the flags in CXXFLAGS" },
                String::from_utf8_lossy(&output.stderr).trim(),
                if user_flags.is_empty() {
                    ""
                } else {
                    " CXXFLAGS come after this crate's flags, so a -std= there overrides ours."
                }
            ));
        }
        for &unit in &failed {
            let _ = io::stderr().write_all(&fs::read(log(&out_dir, unit)).unwrap_or_default());
        }
        fail(&format!("{} failed on {}", shown, units[unit].display()));
    }

    let (ar, ar_from) = match lookup("AR", &target, kind) {
        Some((value, name)) => (value, format!("from {}", name)),
        None => ((if msvc { "lib" } else { "ar" }).to_string(), "the default".to_string()),
    };
    let mut ar_words = words(&ar);
    let mut cmd = Command::new(ar_words.remove(0));
    cmd.args(ar_words);
    if msvc {
        cmd.arg("/nologo").arg(format!("/OUT:{}", out_dir.join("telvane_core.lib").display()));
    } else {
        let lib = out_dir.join("libtelvane_core.a");
        let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
        cmd.arg("crs").arg(lib);
    }
    match cmd.args(&objects).status() {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&format!("the archiver `{}` ({}) failed: {}", ar, ar_from, status)),
        Err(e) => fail(&format!("cannot run the archiver `{}` ({}): {}", ar, ar_from, e)),
    }
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=telvane_core");

    // The C++ runtime the core needs: libc++ where it is the system's.
    let bsd_like = target
        .split('-')
        .any(|part| matches!(part, "apple" | "freebsd" | "openbsd") || part.starts_with("android"));
    let stdlib = match lookup("CXXSTDLIB", &target, kind) {
        Some((lib, _)) => lib,
        None if msvc => String::new(),
        None if bsd_like => "c++".into(),
        None => "stdc++".into(),
    };
    if !stdlib.trim().is_empty() {
        println!("cargo:rustc-link-lib={}", stdlib.trim());
    }
}

/// One unit per job cargo allows, at most one per source: a unit of
/// several sources is a generated file including them, so the headers
/// are parsed once per unit. Largest first, each source goes to the unit
/// with the fewest bytes so far, so the units take about equally long.
fn units(sources: &[PathBuf], jobs: usize, out_dir: &Path) -> Vec<PathBuf> {
    let count = jobs.clamp(1, sources.len().max(1));
    let mut sizes = Vec::new(); // None once placed
    for source in sources {
        sizes.push(Some(fs::metadata(source).map_or(0, |m| m.len())));
    }
    let mut groups: Vec<(u64, Vec<usize>)> = Vec::new();
    for _ in 0..count {
        groups.push((0, Vec::new()));
    }
    for _ in 0..sources.len() {
        let mut largest = 0;
        for i in 0..sizes.len() {
            if sizes[i] > sizes[largest] {
                largest = i;
            }
        }
        let mut least = 0;
        for g in 1..count {
            if groups[g].0 < groups[least].0 {
                least = g;
            }
        }
        groups[least].0 += sizes[largest].take().unwrap_or(0);
        groups[least].1.push(largest);
    }
    let mut units = Vec::new();
    for (n, (_, members)) in groups.iter().enumerate() {
        if members.len() == 1 {
            units.push(sources[members[0]].clone());
            continue;
        }
        let mut text = String::from("// Generated by build.rs from src/core_sources.txt.\n");
        for &i in members.iter() {
            // Forward slashes read the same to every compiler, MSVC's too.
            let path = swap(&sources[i].display().to_string(), '\\', '/');
            text.push_str(&format!("#include \"{}\"\n", path));
        }
        let unit = out_dir.join(format!("unit{}.cpp", n));
        fs::write(&unit, text).unwrap_or_else(|e| fail(&format!("{}: {}", unit.display(), e)));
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
    out_dir.join(format!("core{}.log", unit))
}
