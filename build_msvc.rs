//! Finds MSVC's compiler and archiver, and the include folders `cl` needs,
//! where the terminal has no developer prompt's `PATH` and `INCLUDE`, as
//! rustc finds its linker: Visual Studio 2017 or later through
//! `vswhere.exe` at its fixed place, else in the default folders; in it the
//! default toolset and its tools for this host and target; and the newest
//! Windows SDK that has the C runtime's headers. It is path logic only, so
//! it runs the same on any host.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

/// Every variable read here, for cargo to rerun the script on.
pub const VARS: [&str; 4] =
    ["ProgramFiles(x86)", "ProgramFiles", "WindowsSdkDir", "UniversalCRTSdkDir"];

/// MSVC's compiler found on disk, `lib` beside it.
pub struct Tools {
    pub cl: PathBuf,
    /// `INCLUDE` for them: the toolset's headers, then the SDK's.
    pub include: OsString,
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
    find_in(host, target, var(VARS[0]).as_deref(), var(VARS[1]).as_deref(), sdk.as_deref())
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
        _ => return Err(Missing::Tools(format!("MSVC has no tools for {} on {}", target, host))),
    };
    let mut looked = String::new();
    let install = match installation(pf86, pf, target_arch, &mut looked) {
        Some(install) => install,
        None => return Err(Missing::Tools(looked)),
    };
    let msvc = install.join("VC").join("Tools").join("MSVC");
    let toolset = match toolset(&install, &msvc) {
        Some(toolset) => toolset,
        None => return Err(Missing::Tools(format!("{}: no toolset", msvc.display()))),
    };
    let mut host_dir = String::from("Host");
    host_dir.push_str(host_arch);
    let bin = toolset.join("bin").join(host_dir).join(target_arch);
    let cl = bin.join("cl.exe");
    if !cl.is_file() {
        return Err(Missing::Tools(format!("no {}", cl.display())));
    }
    let kits = match (sdk, pf86) {
        (Some(sdk), _) => sdk.to_path_buf(),
        (None, Some(pf86)) => pf86.join("Windows Kits").join("10"),
        (None, None) => PathBuf::from("Windows Kits"),
    };
    let headers = kits.join("Include");
    let version = match newest(&headers, "ucrt", version_key) {
        Some(version) => version,
        None => {
            let wanted = headers.join("<version>").join("ucrt");
            return Err(Missing::Sdk(format!("{}, but no {}", toolset.display(), wanted.display())));
        }
    };
    let mut include = OsString::from(toolset.join("include"));
    let sdk_headers = headers.join(version);
    for part in ["ucrt", "um", "shared"] {
        include.push(";"); // cl's separator on every host
        include.push(sdk_headers.join(part));
    }
    Ok(Tools { cl, include })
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
        let vswhere = pf86.join("Microsoft Visual Studio").join("Installer").join("vswhere.exe");
        if vswhere.is_file() {
            let mut cmd = Command::new(&vswhere);
            cmd.args(["-latest", "-products", "*", "-requires", component]);
            cmd.args(["-property", "installationPath", "-utf8"]);
            if let Ok(out) = cmd.output() {
                if let Some(dir) = first_line(&out.stdout) {
                    if dir.is_dir() {
                        return Some(dir);
                    }
                }
            }
            looked.push_str(&format!("{} named none with {}; ", vswhere.display(), component));
        } else {
            looked.push_str(&format!("no {}; ", vswhere.display()));
        }
    }
    let mut best = None;
    let mut best_key = 0;
    for root in [pf, pf86].iter().flatten() {
        let vs = root.join("Microsoft Visual Studio");
        let wanted = vs.join("<year>").join("<edition>").join("VC").join("Tools").join("MSVC");
        looked.push_str(&format!("no {}; ", wanted.display()));
        for year in entries(&vs) {
            let key = match year.to_str().and_then(year_key) {
                Some(key) if key > best_key => key,
                _ => continue,
            };
            for edition in entries(&vs.join(&year)) {
                let dir = vs.join(&year).join(edition);
                if dir.join("VC").join("Tools").join("MSVC").is_dir() {
                    best = Some(dir);
                    best_key = key;
                    break;
                }
            }
        }
    }
    looked.truncate(looked.trim_end_matches("; ").len());
    best
}

/// The toolset the default file names, else the newest.
fn toolset(install: &Path, msvc: &Path) -> Option<PathBuf> {
    let build = install.join("VC").join("Auxiliary").join("Build");
    if let Ok(text) = fs::read_to_string(build.join("Microsoft.VCToolsVersion.default.txt")) {
        let version = text.trim_start_matches('\u{feff}').trim();
        if !version.is_empty() && msvc.join(version).is_dir() {
            return Some(msvc.join(version));
        }
    }
    newest(msvc, "include", version_key).map(|version| msvc.join(version))
}

/// The folder in `dir` with the highest key that holds `needs`.
fn newest(dir: &Path, needs: &str, key_of: fn(&str) -> Option<u64>) -> Option<OsString> {
    let mut best = None;
    let mut best_key = 0;
    for name in entries(dir) {
        match name.to_str().and_then(key_of) {
            Some(key) if key >= best_key && dir.join(&name).join(needs).exists() => {
                best_key = key;
                best = Some(name);
            }
            _ => {}
        }
    }
    best
}

/// The names in a folder; none where it cannot be read.
fn entries(dir: &Path) -> Vec<OsString> {
    let mut names = Vec::new();
    if let Ok(list) = fs::read_dir(dir) {
        for entry in list.flatten() {
            names.push(entry.file_name());
        }
    }
    names
}

/// A dotted version of up to four numbers as one number that orders as the
/// versions do: `10.0.22621.0`, `14.38.33130`.
pub fn version_key(text: &str) -> Option<u64> {
    let mut key = 0u64;
    let mut parts = 0;
    for part in text.split('.') {
        parts += 1;
        if parts > 4 {
            return None;
        }
        key |= u64::from(part.parse::<u16>().ok()?) << (64 - 16 * parts);
    }
    Some(key)
}

/// The order of Visual Studio's folders: years 2017 to 2022, then the
/// major version (`18` for Visual Studio 2026) from then on.
pub fn year_key(name: &str) -> Option<u64> {
    match name.parse::<u64>() {
        Ok(year) if (2017..2100).contains(&year) => Some(year),
        Ok(major) if (18..100).contains(&major) => Some(10_000 + major),
        _ => None,
    }
}

/// The path vswhere printed: its first line, in UTF-8 as `-utf8` asks.
pub fn first_line(out: &[u8]) -> Option<PathBuf> {
    let text = std::str::from_utf8(out).ok()?;
    let line = text.lines().next()?.trim();
    if line.is_empty() {
        return None;
    }
    Some(PathBuf::from(line))
}

fn var(name: &str) -> Option<PathBuf> {
    match env::var_os(name) {
        Some(value) if !value.is_empty() => Some(PathBuf::from(value)),
        _ => None,
    }
}
