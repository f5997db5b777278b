//! Compiles tiny crates with the very rustc and artifacts of this test run,
//! each in a scratch directory of its own.

// Each test crate that includes this module uses a part of it.
#![allow(dead_code)]

use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};

/// The newest file in `dir` whose name starts with `prefix` and ends with
/// one of `suffixes`: cargo leaves older builds of the same crate beside it.
fn newest(dir: &Path, prefix: &str, suffixes: &[&str]) -> PathBuf {
    let mut best: Option<(std::time::SystemTime, PathBuf)> = None;
    for entry in std::fs::read_dir(dir).unwrap().flatten() {
        let name = entry.file_name().to_string_lossy().into_owned();
        if !name.starts_with(prefix) || !suffixes.iter().any(|s| name.ends_with(s)) {
            continue;
        }
        let modified = entry.metadata().and_then(|m| m.modified()).unwrap();
        if best.as_ref().map_or(true, |(t, _)| modified > *t) {
            best = Some((modified, entry.path()));
        }
    }
    best.unwrap_or_else(|| panic!("no {}* in {}", prefix, dir.display())).1
}

pub struct Compiler {
    rustc: String,
    deps: PathBuf,
    derive: PathBuf,
    client: PathBuf,
    scratch: PathBuf,
}

impl Compiler {
    pub fn new() -> Compiler {
        let deps = std::env::current_exe().unwrap().parent().unwrap().to_path_buf();
        let derive = newest(&deps, "libtelvane_derive-", &[".so", ".dylib"]);
        let client = newest(&deps, "libtelvane_client-", &[".rlib"]);
        static NEXT: AtomicUsize = AtomicUsize::new(0);
        let scratch = std::env::temp_dir().join(format!(
            "telvane-compile-{}-{}",
            std::process::id(),
            NEXT.fetch_add(1, Ordering::Relaxed)
        ));
        std::fs::create_dir_all(&scratch).unwrap();
        Compiler {
            rustc: std::env::var("RUSTC").unwrap_or_else(|_| "rustc".into()),
            deps,
            derive,
            client,
            scratch,
        }
    }

    /// A rustc command for `source`, saved as `name.rs`. RUST_MIN_STACK is
    /// left out: it sizes the compiler's own stack, so what compiles would
    /// depend on the caller's environment.
    fn command(&self, name: &str, source: &str) -> (Command, PathBuf) {
        let file = self.scratch.join(format!("{}.rs", name));
        std::fs::write(&file, source).unwrap();
        let mut cmd = Command::new(&self.rustc);
        cmd.env_remove("RUST_MIN_STACK")
            .args(["--edition", "2021", "--crate-name", name])
            .arg("--out-dir")
            .arg(&self.scratch)
            .arg("-L")
            .arg(format!("dependency={}", self.deps.display()));
        (cmd, file)
    }

    /// Runs rustc on `source` with `args`; returns (success, stderr).
    fn rustc(&self, name: &str, source: &str, args: &[String]) -> (bool, String) {
        let (mut cmd, file) = self.command(name, source);
        let out = cmd
            .args(args)
            .arg(&file)
            .output()
            .unwrap_or_else(|e| panic!("cannot run {}: {}", self.rustc, e));
        (out.status.success(), String::from_utf8_lossy(&out.stderr).into_owned())
    }

    /// The library crate `source`, using the derive and the test double,
    /// as the compiler prints it after macro expansion. The printing mode is
    /// an unstable option, so it is enabled for this one run of the same
    /// compiler: the tokens printed are the ones this toolchain's derive
    /// API made.
    pub fn expanded(&self, name: &str, source: &str) -> String {
        let (mut cmd, file) = self.command(name, source);
        let out = cmd
            .env("RUSTC_BOOTSTRAP", "1")
            .args(["--crate-type", "lib", "-Zunpretty=expanded"])
            .arg("--extern")
            .arg(format!("telvane_client={}", self.client.display()))
            .arg("--extern")
            .arg(format!("telvane_derive={}", self.derive.display()))
            .arg(&file)
            .output()
            .unwrap_or_else(|e| panic!("cannot run {}: {}", self.rustc, e));
        let stderr = String::from_utf8_lossy(&out.stderr);
        assert!(out.status.success(), "{} does not expand:\n{}", name, stderr);
        String::from_utf8(out.stdout).expect("expansion is not UTF-8")
    }

    /// The directory this compiler's crates are built in.
    pub fn scratch(&self) -> &Path {
        &self.scratch
    }

    /// Type-checks `source` as a library crate that may use the derive and
    /// the companion crate's test double; returns (success, stderr).
    pub fn check(&self, name: &str, source: &str) -> (bool, String) {
        let derive = self.derive.clone();
        self.check_with(name, source, &[("telvane_derive", &derive)])
    }

    /// As `check`, with the derive crate given by `externs` instead.
    pub fn check_with(
        &self,
        name: &str,
        source: &str,
        externs: &[(&str, &Path)],
    ) -> (bool, String) {
        let mut args: Vec<String> =
            ["--crate-type", "lib", "--emit", "metadata"].iter().map(|s| s.to_string()).collect();
        args.push("--extern".into());
        args.push(format!("telvane_client={}", self.client.display()));
        for (crate_name, path) in externs {
            args.push("--extern".into());
            args.push(format!("{}={}", crate_name, path.display()));
        }
        self.rustc(name, source, &args)
    }

    /// Builds `source` as a program that may use the derive and the
    /// companion crate's test double, and runs it; returns (success, the
    /// compiler's or else the program's stderr).
    pub fn run(&self, name: &str, source: &str) -> (bool, String) {
        let args = [
            "--crate-type".to_string(),
            "bin".to_string(),
            "--extern".to_string(),
            format!("telvane_client={}", self.client.display()),
            "--extern".to_string(),
            format!("telvane_derive={}", self.derive.display()),
        ];
        let (ok, stderr) = self.rustc(name, source, &args);
        if !ok {
            return (false, stderr);
        }
        let program = self.scratch.join(format!("{}{}", name, std::env::consts::EXE_SUFFIX));
        let out = Command::new(&program)
            .output()
            .unwrap_or_else(|e| panic!("cannot run {}: {}", program.display(), e));
        (out.status.success(), String::from_utf8_lossy(&out.stderr).into_owned())
    }

    /// Builds `source` as a proc-macro crate; returns the library's path.
    pub fn proc_macro(&self, name: &str, source: &str) -> PathBuf {
        let args = ["--crate-type".to_string(), "proc-macro".to_string()];
        let (ok, stderr) = self.rustc(name, source, &args);
        assert!(ok, "proc-macro crate {} does not build:\n{}", name, stderr);
        let prefix = format!("lib{}", name);
        newest(&self.scratch, &prefix, &[".so", ".dylib"])
    }
}

impl Drop for Compiler {
    fn drop(&mut self) {
        let _ = std::fs::remove_dir_all(&self.scratch);
    }
}
