//! Compiles the C++ core with the system C++ compiler and links it as a
//! static library. `CXX` picks the compiler (default `c++`, or `cl` for MSVC
//! targets), `CXXFLAGS` adds flags, `AR` picks the archiver and `CXXSTDLIB`
//! overrides the C++ standard library to link.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command};

fn env_var(name: &str) -> Option<String> {
    println!("cargo:rerun-if-env-changed={}", name);
    env::var(name).ok().filter(|v| !v.is_empty())
}

fn fail(message: String) -> ! {
    eprintln!("telvane-derive build: {}", message);
    std::process::exit(1);
}

fn wait(name: &str, mut child: Child) {
    match child.wait() {
        Ok(status) if status.success() => {}
        Ok(status) => fail(format!("{} failed ({})", name, status)),
        Err(e) => fail(format!("{}: {}", name, e)),
    }
}

fn spawn(cmd: &mut Command, what: &str) -> Child {
    cmd.spawn()
        .unwrap_or_else(|e| fail(format!("cannot run {}: {} ({:?})", what, e, cmd)))
}

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let target = env::var("TARGET").unwrap_or_default();
    let msvc = target.contains("msvc");

    println!("cargo:rerun-if-changed=build.rs");
    let list_path = manifest.join("src").join("core_sources.txt");
    println!("cargo:rerun-if-changed={}", list_path.display());
    let list = fs::read_to_string(&list_path)
        .unwrap_or_else(|e| fail(format!("{}: {}", list_path.display(), e)));
    let sources: Vec<PathBuf> = list
        .lines()
        .map(str::trim)
        .filter(|l| !l.is_empty() && !l.starts_with('#'))
        .map(|l| manifest.join(l))
        .collect();
    for entry in fs::read_dir(manifest.join("src")).into_iter().flatten().flatten() {
        let path = entry.path();
        if path.extension().map_or(false, |e| e == "h") {
            println!("cargo:rerun-if-changed={}", path.display());
        }
    }

    let compiler = env_var(&format!("CXX_{}", target.replace('-', "_")))
        .or_else(|| env_var("CXX"))
        .unwrap_or_else(|| if msvc { "cl".into() } else { "c++".into() });
    let mut words = compiler.split_whitespace();
    let program = words.next().unwrap_or("c++").to_string();
    let prefix: Vec<String> = words.map(String::from).collect();
    let user_flags: Vec<String> = env_var("CXXFLAGS")
        .map(|f| f.split_whitespace().map(String::from).collect())
        .unwrap_or_default();
    let include = manifest.join("src");

    // One process per unit, run side by side, at most the jobs cargo allows.
    let jobs: usize = env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse().ok())
        .unwrap_or(1)
        .max(1);
    let mut objects = Vec::new();
    let mut running: Vec<(String, Child)> = Vec::new();
    for src in &sources {
        println!("cargo:rerun-if-changed={}", src.display());
        let stem = src.file_stem().unwrap().to_string_lossy().into_owned();
        let obj = out_dir.join(format!("{}.{}", stem, if msvc { "obj" } else { "o" }));
        let mut cmd = Command::new(&program);
        cmd.args(&prefix);
        if msvc {
            cmd.args(["/nologo", "/std:c++17", "/EHsc", "/O2", "/MD", "/c"]);
            cmd.arg(format!("/I{}", include.display()));
            cmd.args(&user_flags);
            cmd.arg(src).arg(format!("/Fo{}", obj.display()));
        } else {
            cmd.args(["-std=c++17", "-fPIC", "-O2", "-fvisibility=hidden", "-c"]);
            cmd.arg(format!("-I{}", include.display()));
            cmd.args(&user_flags);
            cmd.arg(src).arg("-o").arg(&obj);
        }
        if running.len() == jobs {
            let (name, child) = running.remove(0);
            wait(&name, child);
        }
        running.push((format!("{} {}", program, src.display()), spawn(&mut cmd, &program)));
        objects.push(obj);
    }
    for (name, child) in running {
        wait(&name, child);
    }

    archive(msvc, &out_dir, &objects);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=telvane_core");

    let stdlib = env_var("CXXSTDLIB").or_else(|| {
        if msvc {
            None
        } else if target.contains("apple")
            || target.contains("freebsd")
            || target.contains("openbsd")
            || target.contains("android")
        {
            Some("c++".into())
        } else {
            Some("stdc++".into())
        }
    });
    if let Some(lib) = stdlib {
        println!("cargo:rustc-link-lib={}", lib);
    }
}

fn archive(msvc: bool, out_dir: &Path, objects: &[PathBuf]) {
    let (program, mut cmd);
    if msvc {
        program = env_var("AR").unwrap_or_else(|| "lib".into());
        cmd = Command::new(&program);
        cmd.arg("/nologo")
            .arg(format!("/OUT:{}", out_dir.join("telvane_core.lib").display()));
    } else {
        program = env_var("AR").unwrap_or_else(|| "ar".into());
        let lib = out_dir.join("libtelvane_core.a");
        let _ = fs::remove_file(&lib); // `ar` would add to a stale archive
        cmd = Command::new(&program);
        cmd.arg("crs").arg(lib);
    }
    cmd.args(objects);
    let child = spawn(&mut cmd, &program);
    wait(&program, child);
}
