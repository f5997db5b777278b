//! Finds MSVC's compiler and archiver, and the include folders `cl` needs,
//! where the terminal has no developer prompt's `PATH` and `INCLUDE`, as
//! rustc finds its linker: Visual Studio 2017 or later through
//! `vswhere.exe` at its fixed place, else in the default folders; in it the
//! default toolset and its tools for this host and target; and the newest
//! Windows SDK that has the C runtime's headers. It is path logic only, so
//! it runs the same on any host.

use std::env;
use std::ffi::{OsStr, OsString};
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

/// Every variable read here, for cargo to rerun the script on.
pub const VARS: &[&str] =
    &["ProgramFiles(x86)", "ProgramFiles", "WindowsSdkDir", "UniversalCRTSdkDir"];

/// The SDK's include folders `cl` needs, after the toolset's.
const SDK_PARTS: &[&str] = &["ucrt", "um", "shared"];

/// vswhere's arguments after `-requires <component>`: the newest
/// install's folder, printed in UTF-8.
const VSWHERE_ARGS: &[&str] = &["-property", "installationPath", "-utf8"];

/// MSVC's compiler found on disk, `lib` beside it.
pub struct Tools {
    pub cl: PathBuf,
    /// `INCLUDE` for them: the toolset's headers, then the SDK's.
    pub include: OsString,
    /// `PATH` for them, their own folder first, for their DLLs.
    pub path: OsString,
}

/// Why the tools were not found, with what was looked for where.
pub enum Missing {
    /// No Visual Studio with the C++ tools for this host and target.
    Tools(String),
    /// Visual Studio's C++ tools, but no Windows SDK.
    Sdk(String),
}

/// The tools for `host` building for `target`, from the variables of the
/// environment.
pub fn find(host: &str, target: &str) -> Result<Tools, Missing> {
    let sdk = match var(VARS[2]) {
        Some(dir) => Some(dir),
        None => var(VARS[3]),
    };
    let (pf86, pf) = (var(VARS[0]), var(VARS[1]));
    let mut found = find_in(host, target, deref(&pf86), deref(&pf), deref(&sdk));
    if let (Ok(tools), Some(rest)) = (&mut found, env::var_os("PATH")) {
        tools.path.push(OsStr::new(if cfg!(windows) { ";" } else { ":" }));
        tools.path.push(rest.as_os_str());
    }
    found
}

/// The tools under `ProgramFiles(x86)` and `ProgramFiles`, with the SDK
/// at `sdk` when given.
pub fn find_in(
    host: &str,
    target: &str,
    pf86: Option<&Path>,
    pf: Option<&Path>,
    sdk: Option<&Path>,
) -> Result<Tools, Missing> {
    let (host_arch, target_arch) = match (arch(host), arch(target)) {
        (Some(h), Some(t)) => (h, t),
        _ => {
            let mut text = String::from("MSVC has no tools for ");
            text.push_str(target);
            text.push_str(" on ");
            text.push_str(host);
            return Err(Missing::Tools(text));
        }
    };
    let mut looked = String::new();
    let install = match installation(pf86, pf, target_arch, &mut looked) {
        Some(install) => install,
        None => return Err(Missing::Tools(looked)),
    };
    let msvc = under(&install, VC_TOOLS);
    let toolset = match toolset(&install, &msvc) {
        Some(toolset) => toolset,
        None => return Err(Missing::Tools(said("", &msvc, ": no toolset"))),
    };
    let mut host_dir = String::from("Host");
    host_dir.push_str(host_arch);
    let bin = under(&toolset, &["bin", &host_dir, target_arch]);
    let cl = bin.join("cl.exe");
    if !cl.is_file() {
        return Err(Missing::Tools(said("no ", &cl, "")));
    }
    let kits = match (sdk, pf86) {
        (Some(sdk), _) => sdk.to_path_buf(),
        (None, Some(pf86)) => under(pf86, &["Windows Kits", "10"]),
        (None, None) => Path::new("Windows Kits").to_path_buf(),
    };
    let headers = kits.join("Include");
    let sdk_headers = match newest(&headers, version_key, with_ucrt, &mut 0) {
        Some(version) => version,
        None => {
            let wanted = under(&headers, &["<version>", "ucrt"]);
            let mut text = said("", &toolset, ", but no ");
            push_path(&mut text, &wanted);
            return Err(Missing::Sdk(text));
        }
    };
    let mut include = toolset.join("include").into_os_string();
    for &part in SDK_PARTS {
        include.push(OsStr::new(";")); // cl's separator on every host
        include.push(sdk_headers.join(part).as_os_str());
    }
    Ok(Tools { path: bin.into_os_string(), cl, include })
}

/// The folder names of a triple's architecture: `x64`, `x86`, `arm64`.
pub fn arch(triple: &str) -> Option<&'static str> {
    match triple.split('-').next().unwrap_or("") {
        "x86_64" => Some("x64"),
        "i686" | "i586" => Some("x86"),
        "aarch64" => Some("arm64"),
        _ => None,
    }
}

/// The newest Visual Studio with the C++ tools for `target_arch`: the one
/// vswhere names, else the newest in the default folders.
fn installation(
    pf86: Option<&Path>,
    pf: Option<&Path>,
    target_arch: &str,
    looked: &mut String,
) -> Option<PathBuf> {
    let component = if target_arch == "arm64" {
        "Microsoft.VisualStudio.Component.VC.Tools.ARM64"
    } else {
        "Microsoft.VisualStudio.Component.VC.Tools.x86.x64"
    };
    if let Some(pf86) = pf86 {
        let vswhere = under(pf86, &["Microsoft Visual Studio", "Installer", "vswhere.exe"]);
        if vswhere.is_file() {
            let mut cmd = Command::new(vswhere.as_os_str());
            cmd.arg("-latest").arg("-products").arg("*").arg("-requires").arg(component);
            for &arg in VSWHERE_ARGS {
                cmd.arg(arg);
            }
            if let Ok(out) = cmd.output() {
                if let Some(dir) = first_line(&out.stdout) {
                    if dir.is_dir() {
                        return Some(dir);
                    }
                }
            }
            push_path(looked, &vswhere);
            looked.push_str(" named none with ");
            looked.push_str(component);
        } else {
            looked.push_str("no ");
            push_path(looked, &vswhere);
        }
    }
    let mut key = 0;
    let mut best = scan(pf, &mut key, looked);
    if let Some(dir) = scan(pf86, &mut key, looked) {
        best = Some(dir);
    }
    if looked.is_empty() {
        looked.push_str("ProgramFiles(x86) and ProgramFiles are not set");
    }
    best
}

/// The newest install with the C++ tools under `root`'s
/// `Microsoft Visual Studio\<year>\<edition>`, if newer than `best_key`.
fn scan(root: Option<&Path>, best_key: &mut u64, looked: &mut String) -> Option<PathBuf> {
    let vs = match root {
        Some(root) => root.join("Microsoft Visual Studio"),
        None => return None,
    };
    let wanted = under(&under(&vs, &["<year>", "<edition>"]), VC_TOOLS);
    if !looked.is_empty() {
        looked.push_str("; ");
    }
    looked.push_str("no ");
    push_path(looked, &wanted);
    newest(&vs, year_key, edition_with_tools, best_key)
}

/// The first edition in a year's folder with the C++ tools.
fn edition_with_tools(year: PathBuf) -> Option<PathBuf> {
    newest(&year, any_name, with_tools, &mut 0)
}

fn any_name(_name: &str) -> u64 {
    1
}

fn with_tools(edition: PathBuf) -> Option<PathBuf> {
    if under(&edition, VC_TOOLS).is_dir() {
        return Some(edition);
    }
    None
}

/// The toolset the default file names, else the newest.
fn toolset(install: &Path, msvc: &Path) -> Option<PathBuf> {
    let default =
        under(install, &["VC", "Auxiliary", "Build", "Microsoft.VCToolsVersion.default.txt"]);
    // One line, as vswhere prints its path.
    if let Some(version) = first_line(&fs::read(default).unwrap_or_default()) {
        let dir = msvc.join(version.as_path());
        if dir.is_dir() {
            return Some(dir);
        }
    }
    newest(msvc, version_key, with_include, &mut 0)
}

/// What `pick` makes of the entry of `dir` whose name `key` orders
/// highest above `best_key`, of those it makes something of; `best_key`
/// becomes that entry's.
fn newest(
    dir: &Path,
    key: fn(&str) -> u64,
    pick: fn(PathBuf) -> Option<PathBuf>,
    best_key: &mut u64,
) -> Option<PathBuf> {
    let mut best = None;
    if let Ok(list) = fs::read_dir(dir) {
        for entry in list {
            let path = match entry {
                Ok(entry) => entry.path(),
                Err(_) => continue,
            };
            let order = key(file_name(&path));
            if order > *best_key {
                if let Some(found) = pick(path) {
                    *best_key = order;
                    best = Some(found);
                }
            }
        }
    }
    best
}

fn with_include(toolset: PathBuf) -> Option<PathBuf> {
    if toolset.join("include").is_dir() {
        return Some(toolset);
    }
    None
}

fn with_ucrt(sdk: PathBuf) -> Option<PathBuf> {
    if sdk.join("ucrt").is_dir() {
        return Some(sdk);
    }
    None
}

/// A dotted version of up to four numbers as one number that orders as the
/// versions do (`10.0.22621.0`, `14.38.33130`); 0 for any other name.
pub fn version_key(text: &str) -> u64 {
    let mut key = 0u64;
    let mut shift = 64;
    for part in text.split('.') {
        match part.parse::<usize>() {
            Ok(n) if n < 0x10000 && shift > 0 => {
                shift -= 16;
                key |= (n as u64) << shift;
            }
            _ => return 0,
        }
    }
    key
}

/// The order of Visual Studio's folders: the years 2017, 2019 and 2022
/// stand for versions 15 to 17, and from 18 on the folder is the version.
pub fn year_key(name: &str) -> u64 {
    let key = version_key(name);
    if key & 0xffff_ffff_ffff != 0 {
        return 0; // a dotted name
    }
    match key >> 48 {
        2017 => 15,
        2019 => 16,
        2022 => 17,
        major if major < 100 => major,
        _ => 0,
    }
}

/// The path vswhere printed: its first line, in UTF-8 as `-utf8` asks.
pub fn first_line(out: &[u8]) -> Option<PathBuf> {
    let line = match std::str::from_utf8(out) {
        Ok(text) => text.lines().next().unwrap_or("").trim(),
        Err(_) => return None,
    };
    if line.is_empty() {
        return None;
    }
    Some(Path::new(line).to_path_buf())
}

/// The last part of `path` if it is Unicode, else "".
fn file_name(path: &Path) -> &str {
    match path.file_name() {
        Some(name) => name.to_str().unwrap_or(""),
        None => "",
    }
}

fn deref(path: &Option<PathBuf>) -> Option<&Path> {
    match path {
        Some(path) => Some(path.as_path()),
        None => None,
    }
}

fn push_path(text: &mut String, path: &Path) {
    text.push_str(&path.to_string_lossy());
}

/// `path` between `before` and `after`, for messages.
fn said(before: &str, path: &Path, after: &str) -> String {
    let mut text = String::from(before);
    push_path(&mut text, path);
    text.push_str(after);
    text
}

/// Where the toolsets are in an install.
const VC_TOOLS: &[&str] = &["VC", "Tools", "MSVC"];

/// `dir` with `parts` below it.
fn under(dir: &Path, parts: &[&str]) -> PathBuf {
    let mut path = dir.to_path_buf();
    for &part in parts {
        path.push(part);
    }
    path
}

fn var(name: &str) -> Option<PathBuf> {
    match env::var_os(name) {
        Some(value) if !value.is_empty() => Some(PathBuf::from(value)),
        _ => None,
    }
}
