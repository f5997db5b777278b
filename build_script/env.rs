//! The one reader of the environment and the one door to other programs.
//!
//! The variables this script reads are read once, at the start, into a
//! snapshot; every rule takes its values from there, so a test hands the
//! rules a made-up machine in-process. Reading a variable through `watch`
//! writes its `rerun-if-env-changed` line, so cargo watches exactly what
//! was read; those cargo sets itself, `PATH` and the processor's are read
//! through `get`, unwatched. Every program (compilers, archiver, vswhere,
//! reg, rustc) starts through `start`, which a test may replace, from a
//! command that `command` makes.

use crate::text::{fail, swap};
use std::ffi::OsStr;
use std::io::{self, Write};
use std::mem::ManuallyDrop;
use std::path::PathBuf;
use std::process::{Child, Command, Output, Stdio};

/// The variables read besides the settings' candidates. The snapshot holds
/// only these, so a rule reading another finds it unset: the tests fail on
/// that.
pub const READ: &[&str] = &[
    "TARGET",
    "HOST",
    "CARGO_MANIFEST_DIR",
    "OUT_DIR",
    "OPT_LEVEL",
    "DEBUG",
    "PATH",
    "CARGO_MAKEFLAGS",
    "NUM_JOBS",
    "RUSTC",
    "CARGO_CFG_TARGET_FEATURE",
    "MACOSX_DEPLOYMENT_TARGET",
    "SDKROOT",
    "VSCMD_ARG_TGT_ARCH",
    "VCToolsVersion",
    "INCLUDE",
    "SystemRoot",
    "PROCESSOR_ARCHITEW6432",
    "PROCESSOR_IDENTIFIER",
    "PROCESSOR_ARCHITECTURE",
    // MSVC discovery's: the last DISCOVERY of the list, see `discovery`.
    "ProgramFiles(x86)",
    "ProgramFiles",
    "ProgramW6432",
    "UniversalCRTSdkDir",
    "WindowsSdkDir",
    "VCINSTALLDIR",
];

/// How many of `READ`'s names, at its end, MSVC discovery reads.
#[cfg(any(windows, telvane_msvc_discovery, test))]
const DISCOVERY: usize = 6;

/// The variables MSVC discovery reads; cargo reruns the script on them
/// where discovery runs.
#[cfg(any(windows, telvane_msvc_discovery, test))]
pub fn discovery() -> &'static [&'static str] {
    &READ[READ.len() - DISCOVERY..]
}

/// The settings, each read from the first set of its candidates.
pub const SETTINGS: &[&str] = &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"];

/// This many variables may set a setting: see `Env::candidate`.
pub const CANDIDATES: usize = 4;

pub struct Env {
    /// The names of the variables that are set, and their values by index.
    /// The script's other lists are of these types already, which keeps
    /// its compile short.
    names: Vec<String>,
    values: Vec<PathBuf>,
    pub target: String,
    /// The lines for cargo, written once at the end.
    lines: String,
    /// Starts a program. A test puts a stand-in here.
    pub start: fn(&mut Command) -> io::Result<Child>,
}

impl Env {
    /// A snapshot of nothing, whose programs start for real.
    fn empty() -> Env {
        Env {
            names: Vec::new(),
            values: Vec::new(),
            target: String::new(),
            lines: String::new(),
            start: Command::spawn,
        }
    }

    pub fn from_process() -> Env {
        let mut env = Env::empty();
        for &name in READ {
            env.keep(String::from(name));
        }
        env.target = String::from(env.text("TARGET").unwrap_or(""));
        for &var in SETTINGS {
            for n in 0..CANDIDATES {
                let mut name = String::new();
                env.candidate(var, n, &mut name);
                env.keep(name);
            }
        }
        env
    }

    fn keep(&mut self, name: String) {
        if let Some(value) = std::env::var_os(&name) {
            self.names.push(name);
            self.values.push(PathBuf::from(value));
        }
    }

    /// Returns a snapshot of made-up variables, for tests.
    #[cfg(test)]
    pub fn of(pairs: &[(&str, &str)]) -> Env {
        let mut env = Env::empty();
        for &(name, value) in pairs {
            env.names.push(String::from(name));
            env.values.push(PathBuf::from(value));
        }
        env.target = String::from(env.text("TARGET").unwrap_or(""));
        env
    }

    /// Returns the lines for cargo written so far, for tests.
    #[cfg(test)]
    pub fn lines(&self) -> &str {
        &self.lines
    }

    /// Appends to `name` the `n`th of the variables that may set `var`,
    /// where the first set wins: `VAR_<triple>`, `VAR_<triple_with_underscores>`,
    /// `HOST_VAR` (or `TARGET_VAR`), `VAR`.
    pub fn candidate(&self, var: &str, n: usize, name: &mut String) {
        if n == 2 {
            // `TARGET_` in a cross build, else `HOST_`.
            let host = self.text("HOST").unwrap_or("");
            let cross = !host.is_empty() && host != self.target;
            name.push_str(if cross { "TARGET_" } else { "HOST_" });
        }
        name.push_str(var);
        if n < 2 {
            name.push('_');
            name.push_str(&swap(&self.target, '-', if n == 0 { '-' } else { '_' }));
        }
    }

    /// Returns a variable's value, unwatched.
    // A counter, as `enumerate` costs this script's compile more.
    #[allow(clippy::explicit_counter_loop)]
    pub fn get(&self, name: &str) -> Option<&OsStr> {
        #[cfg(test)]
        self.check(name);
        let mut i = 0;
        for key in &self.names {
            if key.as_str() == name {
                return Some(self.values[i].as_os_str());
            }
            i += 1;
        }
        None
    }

    /// Fails a test whose rule reads a variable the snapshot does not take.
    #[cfg(test)]
    fn check(&self, name: &str) {
        // The read ones first: naming a candidate reads HOST.
        if READ.contains(&name) {
            return;
        }
        for &var in SETTINGS {
            for n in 0..CANDIDATES {
                let mut candidate = String::new();
                self.candidate(var, n, &mut candidate);
                if candidate == name {
                    return;
                }
            }
        }
        panic!("{} is read but not in env::READ", name);
    }

    /// Returns a variable's value and has cargo rerun the script when it
    /// changes.
    pub fn watch(&mut self, name: &str) -> Option<&OsStr> {
        self.line("rerun-if-env-changed", name);
        self.get(name)
    }

    /// Returns a variable's value if it is Unicode, unwatched.
    pub fn text(&self, name: &str) -> Option<&str> {
        match self.get(name) {
            Some(value) => value.to_str(),
            None => None,
        }
    }

    /// Appends `cargo:<key>=<value>` to the lines for cargo.
    pub fn line(&mut self, key: &str, value: &str) {
        self.lines.push_str("cargo:");
        self.lines.push_str(key);
        self.lines.push('=');
        self.lines.push_str(value);
        self.lines.push('\n');
    }

    /// Runs a program to its end and returns what it printed.
    pub fn output(&self, cmd: &mut Command) -> io::Result<Output> {
        cmd.stdout(Stdio::piped()).stderr(Stdio::piped());
        match (self.start)(cmd) {
            Ok(child) => child.wait_with_output(),
            Err(e) => Err(e),
        }
    }

    /// Writes the lines for cargo.
    pub fn finish(&self) {
        if io::stdout().write_all(self.lines.as_bytes()).is_err() {
            fail(&["cannot write to cargo"]);
        }
    }
}

/// Returns a command that runs `program`. It is never dropped: a command's
/// drop (its map of variables) is the largest piece of std this script
/// would compile, and what it holds is freed as the script ends soon after.
pub fn command(program: &OsStr) -> ManuallyDrop<Command> {
    ManuallyDrop::new(Command::new(program))
}
