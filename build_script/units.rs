//! The unit plan and the compiling of the units.
//!
//! The sources compile in as many units as `worth` finds pay for
//! themselves, fewer when fewer jobs are free as this script starts, and
//! all units compile side by side. One runs on the token this script holds
//! and each other one on a token that cargo's jobserver hands out without
//! waiting (`NUM_JOBS` counts outside cargo). So the build never runs more
//! compilers than cargo allows, and a free job alone is no reason for a
//! unit: each one more costs its compiler's start-up and the headers and
//! inline code every unit compiles again, and it is made only where it
//! takes more than that off the longest unit, which bounds the step's wall
//! time.

use crate::compiler::Compiler;
use crate::env::Env;
use crate::jobserver::Permit;
use crate::text::{cut, fail_on, push_number, swap, trim};
use crate::vars::Build;
use std::fs::{self, File};
use std::io::{self, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{Child, ExitStatus, Stdio};

/// A source's cost beyond its bytes, in bytes of the core's sources: the
/// inline code it alone calls, which its unit compiles.
const SOURCE_BYTES: usize = 4_000;

/// Returns a unit's own cost in bytes of the core's sources at cargo's
/// `OPT_LEVEL`: its compiler's start-up, and the headers and inline code
/// that every unit compiles again. At `-O0` these weigh most; optimising,
/// the code itself costs some four times as much and they less.
/// Fitted to g++ 12 over the plans of 1 to 8 units (callgrind,
/// `bench/unit_times.py --plans --instructions`): at `-O0` a unit more
/// about 190 M instructions, a kilobyte 10 M; at `-O2` 130 M and 45 M.
pub fn unit_bytes(opt_level: Option<&str>) -> usize {
    match opt_level {
        Some("0") => 18_000,
        _ => 3_000,
    }
}

/// Returns the sources' sizes in bytes; 0 for one that cannot be read,
/// whose compile then says why.
pub fn sizes(sources: &[PathBuf]) -> Vec<usize> {
    let mut sizes = Vec::new();
    for source in sources {
        sizes.push(match fs::metadata(source) {
            Ok(m) => m.len() as usize,
            Err(_) => 0,
        });
    }
    sizes
}

/// Returns the unit each source goes to when sources of `sizes` bytes are
/// dealt into `count` units: largest first, each to the unit that costs
/// least so far, so that the units take about equally long.
pub fn deal(sizes: &[usize], count: usize) -> Vec<usize> {
    let count = one_or_more(count);
    let mut load = filled(0, count);
    let mut unit_of = filled(count, sizes.len()); // `count`: not placed yet
    for _ in 0..sizes.len() {
        let mut largest = sizes.len();
        for i in 0..sizes.len() {
            if unit_of[i] == count && (largest == sizes.len() || sizes[i] > sizes[largest]) {
                largest = i;
            }
        }
        let mut least = 0;
        for u in 1..count {
            if load[u] < load[least] {
                least = u;
            }
        }
        load[least] += sizes[largest] + SOURCE_BYTES;
        unit_of[largest] = least;
    }
    unit_of
}

/// Returns `n` times `value`: a loop, as `vec!` of a value costs this
/// script's compile more.
fn filled(value: usize, n: usize) -> Vec<usize> {
    let mut list = Vec::new();
    for _ in 0..n {
        list.push(value);
    }
    list
}

/// Returns `n`, or 1 for 0: an `if`, as `max` (and a `..=` range) costs
/// this script's compile more.
fn one_or_more(n: usize) -> usize {
    if n == 0 {
        1
    } else {
        n
    }
}

/// Returns how many units sources of `sizes` bytes are worth when every
/// job is free and a unit costs `unit_bytes` itself: the count for which
/// the longest unit (the step's wall time) and the units' own costs (what
/// each one more adds to its CPU time) come to the least, the fewer units
/// on a tie. So a unit more is made only where it takes more off the
/// longest one than it costs.
// Index loops, as an iterator over `usize`s costs this script's compile
// more.
#[allow(clippy::needless_range_loop)]
pub fn worth(sizes: &[usize], unit_bytes: usize) -> usize {
    let mut best = 1;
    let mut best_cost = usize::MAX;
    for count in 1..one_or_more(sizes.len()) + 1 {
        let mut load = filled(unit_bytes, count);
        let unit_of = deal(sizes, count);
        for i in 0..sizes.len() {
            load[unit_of[i]] += sizes[i] + SOURCE_BYTES;
        }
        let mut longest = 0;
        for u in 0..count {
            if load[u] > longest {
                longest = load[u];
            }
        }
        let cost = longest + count * unit_bytes;
        if cost < best_cost {
            best = count;
            best_cost = cost;
        }
    }
    best
}

/// Reads the core's sources as core/sources.txt lists them. Cargo reruns
/// this script when anything in core/ changes.
pub fn find_sources(build: &mut Build) -> Vec<PathBuf> {
    build.env.line("rerun-if-changed", "build_script");
    // Cargo watches a folder as a whole: any file in it changing reruns this.
    build.env.line("rerun-if-changed", &build.core.to_string_lossy());
    let list_path = build.core.join("sources.txt");
    let list = match fs::read_to_string(&list_path) {
        Ok(list) => list,
        Err(e) => fail_on("", &list_path, e),
    };
    let mut sources = Vec::new();
    // Split by hand, as `lines` costs this script's compile more; the trim
    // takes a `\r` too.
    let mut rest = Some(list.as_str());
    while let Some(text) = rest {
        let (entry, after) = cut(text, b'\n');
        rest = after;
        let entry = trim(entry);
        if !entry.is_empty() && entry.as_bytes()[0] != b'#' {
            sources.push(build.manifest.join(entry));
        }
    }
    sources
}

/// Deals the sources, of `sizes` bytes, into `count` units as `deal` does.
/// A unit of several sources is a generated file that includes them, in
/// the list's order, by their names under `core`, an include folder, so
/// the headers are parsed and the compiler started once per unit. The unit
/// holds no byte of the folders above: cl reads a file without a byte
/// order mark in the ANSI code page, where the UTF-8 of a user name such as
/// `José` names another folder. A unit of one source is that source.
pub fn plan(
    sources: &[PathBuf],
    sizes: &[usize],
    core: &Path,
    count: usize,
    out_dir: &Path,
) -> Vec<PathBuf> {
    let count = one_or_more(count);
    let unit_of = deal(sizes, count);
    let mut units = Vec::new();
    for u in 0..count {
        let mut members = 0;
        let mut only = 0;
        let mut text = String::from("// Generated by the build script from core/sources.txt.\n");
        for i in 0..sources.len() {
            if unit_of[i] != u {
                continue;
            }
            members += 1;
            only = i;
            let name = match sources[i].strip_prefix(core) {
                Ok(name) => name,
                Err(_) => &sources[i],
            };
            // Forward slashes read the same to every compiler, MSVC's too.
            text.push_str("#include \"");
            text.push_str(&swap(&name.to_string_lossy(), '\\', '/'));
            text.push_str("\"\n");
        }
        if members == 1 {
            units.push(sources[only].clone());
            continue;
        }
        let unit = out_dir.join(name("unit", u, ".cpp").as_str());
        if let Err(e) = fs::write(&unit, text.as_bytes()) {
            fail_on("cannot write ", &unit, e);
        }
        units.push(unit);
    }
    units
}

/// A running compiler keeps its unit and the leave it runs on. Its child is
/// not dropped: it has no pipes, so the drop would close at most a handle
/// of the process, which the script's end closes too, and a child's drop
/// costs this script's compile more.
struct Running<'a> {
    child: ManuallyDrop<Child>,
    unit: usize,
    _permit: Option<Permit<'a>>,
}

/// Compiles the units side by side, one on each permit, into objects in
/// `out_dir`. Each compiler's messages go to a file that is printed when it
/// ends, so a full pipe never stalls one while this waits on another; each
/// token goes back as soon as its compiler ends. A failure is reported once
/// all that started have ended.
pub fn compile(
    vars: &Env,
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
        // file the messages go straight to this script's own. cl writes its
        // diagnostics to stdout, so the log takes both.
        let mut cmd = compiler.command(source, Some(&object));
        // The command takes the log, and no file is dropped here, not even
        // in a `Result`: a file's drop costs this script's compile more.
        match File::create(log(out_dir, unit)) {
            Ok(file) => {
                let file = ManuallyDrop::new(file);
                match file.try_clone() {
                    Ok(copy) => {
                        let copy = ManuallyDrop::new(copy);
                        cmd.stdout(Stdio::from(ManuallyDrop::into_inner(copy)));
                    }
                    Err(e) => drop(e),
                }
                cmd.stderr(Stdio::from(ManuallyDrop::into_inner(file)));
            }
            Err(e) => drop(e),
        }
        // The units were planned one per permit.
        let permit = permits.pop();
        match (vars.start)(&mut cmd) {
            Ok(child) => {
                running.push(Running { child: ManuallyDrop::new(child), unit, _permit: permit })
            }
            Err(e) => spawn_error = Some(e),
        }
        // The command is not dropped (see `env::command`): this closes its
        // copies of the log.
        cmd.stdout(Stdio::null()).stderr(Stdio::null());
        if spawn_error.is_some() {
            break;
        }
        objects.push(object);
    }
    drop(permits); // Those a failed start left unused go back before waiting.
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
                        if signal(&status) != 0 {
                            killed = Some((unit, status));
                        }
                    }
                }
            }
        }
        if !running.is_empty() {
            std::thread::sleep(POLL);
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

/// How long the wait for the compilers sleeps between looks: a constant,
/// made at compile time.
const POLL: std::time::Duration = std::time::Duration::from_millis(2);

/// A failure says why the core was not compiled.
pub enum Failure {
    /// The compiler could not be started.
    NoCompiler(io::Error),
    /// These units did not compile; the pair names the first one whose
    /// compiler a signal ended, and the signal.
    Units(Vec<usize>, Option<(usize, ExitStatus)>),
}

/// Returns the signal that ended a process, or 0 if none did.
#[cfg(unix)]
// A match, as `unwrap_or_default` costs this script's compile more.
#[allow(clippy::manual_unwrap_or, clippy::manual_unwrap_or_default)]
pub fn signal(status: &ExitStatus) -> i32 {
    match std::os::unix::process::ExitStatusExt::signal(status) {
        Some(signal) => signal,
        None => 0,
    }
}

#[cfg(not(unix))]
pub fn signal(_status: &ExitStatus) -> i32 {
    0
}

/// Makes `<stem><n><suffix>`, a file name in OUT_DIR.
fn name(stem: &str, n: usize, suffix: &str) -> String {
    let mut name = String::from(stem);
    push_number(&mut name, n);
    name.push_str(suffix);
    name
}

pub fn object(compiler: &Compiler, out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, compiler.family.names().object).as_str())
}

pub fn log(out_dir: &Path, unit: usize) -> PathBuf {
    out_dir.join(name("core", unit, ".log").as_str())
}

/// Passes a unit's compiler messages on to cargo.
pub fn show_log(out_dir: &Path, unit: usize) {
    if let Ok(text) = fs::read(log(out_dir, unit)) {
        let _ = io::stderr().write_all(&text);
    }
}
