//! The rules by which MSVC's tools are found and driven. They find the
//! compiler, the archiver and the include folders `cl` needs where the
//! terminal has no developer prompt's `PATH` and `INCLUDE`, as rustc finds
//! its linker: Visual Studio 2017 or later through `vswhere.exe` at its
//! fixed place, else in the default folders; in it the default toolset and
//! its tools for this machine and target; and the newest Windows SDK that
//! has the C runtime's headers. They are path and text logic only, so they
//! run the same on any host; `mod.rs` reads the terminal and decides.

use crate::env::{command, Env};
use std::ffi::{OsStr, OsString};
use std::fs;
use std::path::{Path, PathBuf};

/// `cl` needs these SDK include folders after the toolset's.
const SDK_PARTS: &[&str] = &["ucrt", "um", "shared"];

/// vswhere's arguments after `-requires <component>` ask for the newest
/// install's folder, printed in UTF-8.
const VSWHERE_ARGS: &[&str] = &["-property", "installationPath", "-utf8"];

/// The tools name MSVC's compiler found on disk, with `lib` beside it.
pub struct Tools {
    pub cl: PathBuf,
    /// `INCLUDE` for them holds the toolset's headers, then the SDK's.
    pub include: OsString,
    /// `PATH` for them starts with their own folder and the host's, for
    /// their DLLs.
    pub path: OsString,
}

/// A miss says why the tools were not found, with what was looked for
/// where.
pub enum Missing {
    /// No Visual Studio has the C++ tools for this machine and target.
    Tools(String),
    /// Visual Studio's C++ tools are there, but no Windows SDK.
    Sdk(String),
}

/// A machine holds what the discovery looks at: the folders the variables
/// name, the SDK roots in the order they are tried, and the machine's
/// architecture.
pub struct Machine<'a> {
    /// It names the architecture of the machine itself, not of this
    /// process: `x64`, `x86` or `arm64`.
    pub arch: &'static str,
    /// It says whether x64 programs run here: not on Windows 10 on ARM,
    /// which emulates x86 only.
    pub x64: bool,
    /// The toolset a developer prompt pinned (`VCToolsVersion`).
    pub pinned: Option<&'a str>,
    pub pf86: Option<&'a Path>,
    pub pf: Option<&'a Path>,
    pub pw6432: Option<&'a Path>,
    /// `VCINSTALLDIR` names the prompt's own install, which is searched
    /// first.
    pub vc: Option<&'a Path>,
    pub sdks: &'a [PathBuf],
}

/// Tells whether the terminal's `cl` at `cl` may build for `target_arch`.
/// A prompt's target architecture (`VSCMD_ARG_TGT_ARCH`) must match, and
/// so must the folder the compiler sits in when it is named for one, as in
/// `bin\Hostx64\x86`. The Start menu's prompts are x86 ones.
pub fn fits(target_arch: &str, prompt_arch: Option<&str>, cl: &Path) -> bool {
    if let Some(prompt) = prompt_arch {
        if !prompt.eq_ignore_ascii_case(target_arch) {
            return false;
        }
    }
    let folder = match cl.parent() {
        Some(dir) => file_name(dir),
        None => "",
    };
    for &arch in &["x64", "x86", "arm64", "arm"] {
        if folder.eq_ignore_ascii_case(arch) {
            return arch == target_arch;
        }
    }
    true
}

/// Returns the machine's own architecture. The first known of `names`
/// decides:
/// `PROCESSOR_ARCHITEW6432` (set for a 32-bit process on a 64-bit
/// machine), `PROCESSOR_IDENTIFIER` (the machine's even for an emulated
/// x64 process on ARM64), `PROCESSOR_ARCHITECTURE`; else the host triple.
pub fn machine_arch(host: &str, names: &[&str]) -> &'static str {
    for name in names {
        let word = name.split(' ').next().unwrap_or("").to_ascii_uppercase();
        if word.starts_with("ARM") {
            return "arm64";
        }
        if word == "AMD64" || word == "INTEL64" || word == "EM64T" || word == "X86_64" {
            return "x64";
        }
        if word == "X86" {
            return "x86";
        }
    }
    arch(host).unwrap_or("x64")
}

/// Returns the host folders of a toolset's `bin` to try on a machine, its
/// own architecture's first; `x64` says whether x64 programs run there.
pub fn host_dirs(machine: &str, x64: bool) -> &'static [&'static str] {
    match (machine, x64) {
        ("arm64", true) => &["Hostarm64", "Hostx64", "Hostx86"],
        ("arm64", false) => &["Hostarm64", "Hostx86"],
        ("x64", _) => &["Hostx64", "Hostx86"],
        _ => &["Hostx86"],
    }
}

/// A kind says what a compiler CXX names is, by its file name.
pub enum Kind {
    Cl,
    ClangCl,
    Other,
}

pub fn kind(compiler: &str) -> Kind {
    let stem = stem(compiler);
    if stem == "cl" {
        Kind::Cl
    } else if stem.starts_with("clang-cl") {
        Kind::ClangCl
    } else {
        Kind::Other
    }
}

/// Returns clang-cl's flag for the target, `--target=<arch>-pc-windows-msvc`.
pub fn target_flag(target: &str) -> Option<String> {
    let arch = target.split('-').next().unwrap_or("");
    if arch.is_empty() || !target.ends_with("-windows-msvc") {
        return None;
    }
    let mut flag = String::from("--target=");
    flag.push_str(arch);
    flag.push_str("-pc-windows-msvc");
    Some(flag)
}

/// Tells whether the user's flags ask for a PDB (`/Zi`, `/ZI`), which
/// units compiling side by side must each have their own of (C1041).
pub fn wants_pdb(flags: &[String]) -> bool {
    for flag in flags {
        let name = flag.trim_start_matches(['/', '-']);
        if flag.len() > name.len() && (name == "Zi" || name == "ZI") {
            return true;
        }
    }
    false
}

/// Returns the folders Visual Studio installs into, as a process sees
/// them: the native `Program Files`, then the x86 one. A 32-bit process on
/// 64-bit Windows sees the x86 folder as `ProgramFiles` and the native one
/// as `ProgramW6432`; 32-bit Windows has no `ProgramFiles(x86)`.
pub fn roots<'a>(
    pf86: Option<&'a Path>,
    pf: Option<&'a Path>,
    pw6432: Option<&'a Path>,
) -> [Option<&'a Path>; 2] {
    let native = match pw6432 {
        Some(dir) => Some(dir),
        None => pf,
    };
    let x86 = match (pf86, native) {
        (Some(a), Some(b)) if a == b => None,
        _ => pf86,
    };
    [native, x86]
}

/// Returns the flag of the C runtime: the static one where `crt-static` is
/// among the target's features (`CARGO_CFG_TARGET_FEATURE`), else the DLL
/// one, so that one DLL never links both.
pub fn crt_flag(features: &str) -> &'static str {
    for feature in features.split(',') {
        if feature == "crt-static" {
            return "/MT";
        }
    }
    "/MD"
}

/// Tells whether `compiler` names a GNU-style driver (`g++`, `gcc`, `c++`,
/// `clang++`, `x86_64-w64-mingw32-g++`), which cannot build for MSVC.
pub fn is_gnu(compiler: &str) -> bool {
    let stem = stem(compiler);
    stem.ends_with("g++")
        || stem.ends_with("gcc")
        || stem.ends_with("c++")
        || stem == "clang"
        || stem.ends_with("-clang")
}

/// Returns the archiver that goes beside `compiler`: `llvm-lib` beside a
/// clang-cl, `lib` beside anything else, as a file name with the host's
/// suffix.
pub fn archiver_beside(compiler: &str) -> &'static str {
    if stem(compiler).starts_with("clang-cl") {
        if cfg!(windows) {
            return "llvm-lib.exe";
        }
        return "llvm-lib";
    }
    "lib.exe"
}

/// Returns a program's file name in lower case, without its folder or
/// `.exe`.
fn stem(program: &str) -> String {
    let name = match program.rfind(['/', '\\']) {
        Some(i) => &program[i + 1..],
        None => program,
    };
    let name = name.to_ascii_lowercase();
    match name.strip_suffix(".exe") {
        Some(stem) => String::from(stem),
        None => name,
    }
}

/// Reads the value of `KitsRoot10` in what `reg query` prints.
pub fn kits_root(out: &str) -> Option<PathBuf> {
    for line in out.lines() {
        let line = line.trim();
        if let Some(rest) = line.strip_prefix("KitsRoot10") {
            let rest = rest.trim_start();
            for kind in &["REG_SZ", "REG_EXPAND_SZ"] {
                if let Some(value) = rest.strip_prefix(kind) {
                    let value = value.trim();
                    if !value.is_empty() {
                        return Some(PathBuf::from(value));
                    }
                }
            }
        }
    }
    None
}

/// Finds the tools for `host` building for `target`, from the variables of
/// the environment and the registry. Given `cl`, the terminal's compiler, the
/// headers come from the install that holds it.
pub fn find(
    vars: &Env,
    target: &str,
    cl: Option<&Path>,
    pinned: Option<&str>,
) -> Result<Tools, Missing> {
    let mut words = Vec::new();
    for name in &["PROCESSOR_ARCHITEW6432", "PROCESSOR_IDENTIFIER", "PROCESSOR_ARCHITECTURE"] {
        match vars.text(name) {
            Some(word) if !word.is_empty() => words.push(word),
            _ => {}
        }
    }
    let host = vars.text("HOST").unwrap_or("");
    let names = crate::env::discovery();
    let get = |n: usize| var(vars.get(names[n]));
    let (pf86, pf, pw6432, vc) = (get(0), get(1), get(2), get(5));
    let mut sdks = Vec::new();
    for n in 3..5 {
        if let Some(dir) = get(n) {
            sdks.push(dir);
        }
    }
    if let Some(dir) = registry_kits_root(vars) {
        sdks.push(dir);
    }
    if let Some(dir) = roots(deref(&pf86), deref(&pf), deref(&pw6432))[1].or(deref(&pf)) {
        sdks.push(under(dir, &["Windows Kits", "10"]));
    }
    let arch = machine_arch(host, &words);
    let machine = Machine {
        arch,
        x64: arch != "arm64" || runs_x64(),
        pinned,
        pf86: deref(&pf86),
        pf: deref(&pf),
        pw6432: deref(&pw6432),
        vc: deref(&vc),
        sdks: &sdks,
    };
    let mut found = find_in(vars, &machine, target, cl);
    if let (Ok(tools), Some(rest)) = (&mut found, vars.get("PATH")) {
        tools.path.push(OsStr::new(separator()));
        tools.path.push(rest);
    }
    found
}

/// Reads `KitsRoot10` from the registry's 32-bit view, where the SDK's
/// installer writes it, as `reg query` reads it.
fn registry_kits_root(vars: &Env) -> Option<PathBuf> {
    let reg = match var(vars.get("SystemRoot")) {
        Some(root) => under(&root, &["System32", "reg.exe"]),
        None => PathBuf::from("reg"),
    };
    let mut cmd = command(reg.as_os_str());
    cmd.arg("query")
        .arg("HKLM\\SOFTWARE\\Microsoft\\Windows Kits\\Installed Roots")
        .arg("/v")
        .arg("KitsRoot10")
        .arg("/reg:32");
    let out = vars.output(&mut cmd).ok()?;
    if !out.status.success() {
        return None;
    }
    // reg writes in a code page, not UTF-8: the console's, or the OEM one
    // where its output is not a console. The first reading that names a
    // folder is the one.
    let mut first = None;
    for text in code_page_texts(&out.stdout) {
        if let Some(dir) = kits_root(&text) {
            if dir.is_dir() {
                return Some(dir);
            }
            if first.is_none() {
                first = Some(dir);
            }
        }
    }
    first
}

/// Reads a console program's output in each code page it may be written
/// in: the console's output code page (what `chcp` sets), the OEM one
/// (850, 437, ...), the ANSI one (1252, ...), and UTF-8.
#[cfg(windows)]
fn code_page_texts(bytes: &[u8]) -> Vec<String> {
    use std::os::raw::{c_char, c_int, c_uint};
    #[link(name = "kernel32")]
    extern "system" {
        fn GetConsoleOutputCP() -> c_uint;
        fn GetOEMCP() -> c_uint;
        fn GetACP() -> c_uint;
        fn MultiByteToWideChar(
            page: c_uint,
            flags: u32,
            text: *const c_char,
            len: c_int,
            wide: *mut u16,
            wide_len: c_int,
        ) -> c_int;
    }
    const UTF8: c_uint = 65001;
    let mut texts = Vec::new();
    if bytes.is_empty() || bytes.len() > c_int::MAX as usize {
        return texts;
    }
    // SAFETY: the calls take no pointers, or `bytes` and a buffer of the
    // length given, which MultiByteToWideChar writes within.
    let pages = unsafe { [GetConsoleOutputCP(), GetOEMCP(), GetACP(), UTF8] };
    for i in 0..pages.len() {
        let page = pages[i];
        if page == 0 || pages[..i].contains(&page) {
            continue;
        }
        let text = bytes.as_ptr() as *const c_char;
        let len = bytes.len() as c_int;
        // SAFETY: as above; a first call with no buffer asks for its size.
        let wide_len = unsafe { MultiByteToWideChar(page, 0, text, len, std::ptr::null_mut(), 0) };
        if wide_len <= 0 {
            continue;
        }
        let mut wide = vec![0u16; wide_len as usize];
        let done = unsafe { MultiByteToWideChar(page, 0, text, len, wide.as_mut_ptr(), wide_len) };
        if done > 0 {
            texts.push(String::from_utf16_lossy(&wide[..done as usize]));
        }
    }
    texts
}

/// Elsewhere the discovery runs only in tests, whose stand-ins print
/// UTF-8.
#[cfg(not(windows))]
fn code_page_texts(bytes: &[u8]) -> Vec<String> {
    vec![String::from_utf8_lossy(bytes).into_owned()]
}

/// Finds the tools on `machine` for `target`. Given `cl`, a compiler in a
/// toolset's `bin\Host<arch>\<arch>`, it takes that toolset's.
pub fn find_in(
    vars: &Env,
    machine: &Machine,
    target: &str,
    cl: Option<&Path>,
) -> Result<Tools, Missing> {
    let target_arch = match arch(target) {
        Some(t) => t,
        None => {
            let mut text = String::from("MSVC has no tools for ");
            text.push_str(target);
            return Err(Missing::Tools(text));
        }
    };
    let mut looked = String::new();
    let (toolset, bin) = match toolset_of(cl) {
        Some(found) => found,
        None => compiler_in(vars, machine, target_arch, &mut looked)?,
    };
    let mut sdk_headers = None;
    let mut tried = said("", &toolset, ", but no ");
    for kits in machine.sdks {
        let headers = kits.join("Include");
        sdk_headers = newest(&headers, version_key, with_ucrt, &mut 0);
        if sdk_headers.is_some() {
            break;
        }
        push_path(&mut tried, &under(&headers, &["<version>", "ucrt"]));
        tried.push_str(", no ");
    }
    let sdk_headers = match sdk_headers {
        Some(dir) => dir,
        None => {
            tried.push_str("SDK where the registry's KitsRoot10 points");
            return Err(Missing::Sdk(tried));
        }
    };
    let mut include = toolset.join("include").into_os_string();
    for &part in SDK_PARTS {
        include.push(OsStr::new(";")); // It is cl's separator on every host.
        include.push(sdk_headers.join(part).as_os_str());
    }
    let mut path = bin.clone().into_os_string();
    // A cross compiler loads DLLs from its host's own folder.
    if let Some(own) = host_own(&bin) {
        if own != bin && own.is_dir() {
            path.push(OsStr::new(separator()));
            path.push(own.as_os_str());
        }
    }
    Ok(Tools { path, cl: bin.join("cl.exe"), include })
}

/// Tells whether x64 programs run on this ARM64 machine: Windows 11
/// emulates them, Windows 10 on ARM only x86 ones. The call is looked up
/// by name, as a Windows without it has no such emulation to ask about.
#[cfg(windows)]
fn runs_x64() -> bool {
    use std::os::raw::{c_char, c_int, c_long, c_ushort, c_void};
    type Supported = unsafe extern "system" fn(c_ushort, *mut c_int) -> c_long;
    #[link(name = "kernel32")]
    extern "system" {
        fn GetModuleHandleA(name: *const c_char) -> *mut c_void;
        fn GetProcAddress(module: *mut c_void, name: *const c_char) -> *mut c_void;
    }
    const IMAGE_FILE_MACHINE_AMD64: c_ushort = 0x8664;
    // SAFETY: both names end with a NUL, null results are checked, and the
    // function found has the signature Windows documents for it.
    unsafe {
        let kernel = GetModuleHandleA(b"kernel32.dll\0".as_ptr() as *const c_char);
        if kernel.is_null() {
            return true;
        }
        let name = b"IsWow64GuestMachineSupported\0";
        let found = GetProcAddress(kernel, name.as_ptr() as *const c_char);
        if found.is_null() {
            return true;
        }
        let supported: Supported = std::mem::transmute(found);
        let mut yes: c_int = 0;
        supported(IMAGE_FILE_MACHINE_AMD64, &mut yes) != 0 || yes != 0
    }
}

/// Elsewhere the discovery runs only in tests, for an ARM64 machine that
/// emulates x64.
#[cfg(not(windows))]
fn runs_x64() -> bool {
    true
}

/// Returns the host's own `bin\Host<arch>\<arch>` beside the folder
/// `bin`, a `bin\Host<arch>\...`.
fn host_own(bin: &Path) -> Option<PathBuf> {
    let host_dir = bin.parent()?;
    let arch = file_name(host_dir).strip_prefix("Host")?;
    if arch.is_empty() {
        return None;
    }
    Some(host_dir.join(arch))
}

fn separator() -> &'static str {
    if cfg!(windows) {
        ";"
    } else {
        ":"
    }
}

/// Returns the toolset and `bin` folder that hold `cl`, when it sits in a
/// toolset's `bin\Host<arch>\<arch>` beside the toolset's `include`.
fn toolset_of(cl: Option<&Path>) -> Option<(PathBuf, PathBuf)> {
    let bin = cl?.parent()?;
    let toolset = bin.parent()?.parent()?.parent()?;
    if host_own(bin).is_some() && toolset.join("include").is_dir() {
        return Some((toolset.to_path_buf(), bin.to_path_buf()));
    }
    None
}

/// Returns the folder name of a triple's architecture: `x64`, `x86`,
/// `arm64`.
pub fn arch(triple: &str) -> Option<&'static str> {
    match triple.split('-').next().unwrap_or("") {
        "x86_64" => Some("x64"),
        "i686" | "i586" => Some("x86"),
        "aarch64" => Some("arm64"),
        _ => None,
    }
}

/// Finds the toolset and the `bin` folder of a `cl` for this machine and
/// `target_arch`, in the installs newest first and in each its toolsets
/// (the pinned one, the default, then newest first), so that one whose
/// folders lack that `cl` gives way to the next. What is missing is told
/// of the first one tried.
fn compiler_in(
    vars: &Env,
    machine: &Machine,
    target_arch: &str,
    looked: &mut String,
) -> Result<(PathBuf, PathBuf), Missing> {
    let installs = installations(vars, machine, target_arch, looked);
    let mut first_miss = None;
    for install in &installs {
        let msvc = under(install, VC_TOOLS);
        let toolsets = toolsets(install, &msvc, machine.pinned);
        if toolsets.is_empty() && first_miss.is_none() {
            first_miss = Some(said("", &msvc, ": no toolset"));
        }
        for toolset in toolsets {
            for &host in host_dirs(machine.arch, machine.x64) {
                let dir = under(&toolset, &["bin", host, target_arch]);
                if dir.join("cl.exe").is_file() {
                    return Ok((toolset, dir));
                }
            }
            if first_miss.is_none() {
                let wanted = under(&toolset, &["bin", "Host<arch>", target_arch, "cl.exe"]);
                first_miss = Some(said("no ", &wanted, ""));
            }
        }
    }
    match first_miss {
        Some(miss) => Err(Missing::Tools(miss)),
        None => Err(Missing::Tools(looked.clone())),
    }
}

/// Lists the Visual Studio installs with the C++ tools, in the order they
/// are tried: the prompt's own, the one vswhere names for `target_arch`,
/// those in the default folders newest first, else a preview vswhere
/// names.
fn installations(
    vars: &Env,
    machine: &Machine,
    target_arch: &str,
    looked: &mut String,
) -> Vec<PathBuf> {
    let mut found = Vec::new();
    if let Some(install) = machine.vc.and_then(Path::parent) {
        if under(install, VC_TOOLS).is_dir() {
            found.push(install.to_path_buf());
        }
    }
    let component = if target_arch == "arm64" {
        "Microsoft.VisualStudio.Component.VC.Tools.ARM64"
    } else {
        "Microsoft.VisualStudio.Component.VC.Tools.x86.x64"
    };
    let [native, x86] = roots(machine.pf86, machine.pf, machine.pw6432);
    let mut vswhere = None;
    if let Some(root) = x86.or(native) {
        let exe = under(root, &["Microsoft Visual Studio", "Installer", "vswhere.exe"]);
        if exe.is_file() {
            match ask_vswhere(vars, &exe, component, false) {
                Some(dir) => found.push(dir),
                None => {
                    push_path(looked, &exe);
                    looked.push_str(" named none with ");
                    looked.push_str(component);
                }
            }
            vswhere = Some(exe);
        } else {
            looked.push_str("no ");
            push_path(looked, &exe);
        }
    }
    let mut scanned = Vec::new();
    scan(native, &mut scanned, looked);
    scan(x86, &mut scanned, looked);
    newest_first(scanned, &mut found);
    if found.is_empty() {
        if let Some(exe) = vswhere {
            match ask_vswhere(vars, &exe, component, true) {
                Some(dir) => found.push(dir),
                None => looked.push_str(", nor with -prerelease"),
            }
        }
    }
    if looked.is_empty() && found.is_empty() {
        looked.push_str("ProgramFiles(x86) and ProgramFiles are not set");
    }
    found
}

/// Asks vswhere for an install, previews included when `prerelease` is
/// set.
fn ask_vswhere(vars: &Env, exe: &Path, component: &str, prerelease: bool) -> Option<PathBuf> {
    let mut cmd = command(exe.as_os_str());
    cmd.arg("-latest").arg("-products").arg("*").arg("-requires").arg(component);
    if prerelease {
        cmd.arg("-prerelease");
    }
    for &arg in VSWHERE_ARGS {
        cmd.arg(arg);
    }
    let out = vars.output(&mut cmd).ok()?;
    match first_line(&out.stdout) {
        Some(dir) if dir.is_dir() => Some(dir),
        _ => None,
    }
}

/// Adds the installs with the C++ tools under `root`'s
/// `Microsoft Visual Studio\<year>\<edition>` to `found`, each with its
/// year's order.
fn scan(root: Option<&Path>, found: &mut Vec<(u64, PathBuf)>, looked: &mut String) {
    let vs = match root {
        Some(root) => root.join("Microsoft Visual Studio"),
        None => return,
    };
    let wanted = under(&under(&vs, &["<year>", "<edition>"]), VC_TOOLS);
    if !looked.is_empty() {
        looked.push_str("; ");
    }
    looked.push_str("no ");
    push_path(looked, &wanted);
    for year in entries(&vs) {
        let key = year_key(file_name(&year));
        if key == 0 {
            continue;
        }
        for edition in entries(&year) {
            if under(&edition, VC_TOOLS).is_dir() {
                found.push((key, edition));
            }
        }
    }
}

/// Lists the toolsets of an install in the order they are tried: the one
/// a prompt pinned, the one the default file names, then the others
/// newest first.
fn toolsets(install: &Path, msvc: &Path, pinned: Option<&str>) -> Vec<PathBuf> {
    let mut found = Vec::new();
    if let Some(version) = pinned {
        let dir = msvc.join(version);
        if dir.is_dir() {
            found.push(dir);
        }
    }
    let default =
        under(install, &["VC", "Auxiliary", "Build", "Microsoft.VCToolsVersion.default.txt"]);
    // The file holds one line, as vswhere prints its path.
    if let Some(version) = first_line(&fs::read(default).unwrap_or_default()) {
        let dir = msvc.join(version.as_path());
        if dir.is_dir() && !found.contains(&dir) {
            found.push(dir);
        }
    }
    let mut rest = Vec::new();
    for toolset in entries(msvc) {
        let key = version_key(file_name(&toolset));
        if key > 0 && toolset.join("include").is_dir() && !found.contains(&toolset) {
            rest.push((key, toolset));
        }
    }
    newest_first(rest, &mut found);
    found
}

/// Appends the paths to `found` by their keys, highest first; of equal
/// keys, the one listed first.
fn newest_first(mut keyed: Vec<(u64, PathBuf)>, found: &mut Vec<PathBuf>) {
    while !keyed.is_empty() {
        let mut best = 0;
        for i in 1..keyed.len() {
            if keyed[i].0 > keyed[best].0 {
                best = i;
            }
        }
        let (_, path) = keyed.remove(best);
        if !found.contains(&path) {
            found.push(path);
        }
    }
}

/// Lists the entries of a folder; none where it cannot be read.
fn entries(dir: &Path) -> Vec<PathBuf> {
    let mut list = Vec::new();
    if let Ok(read) = fs::read_dir(dir) {
        for entry in read.flatten() {
            list.push(entry.path());
        }
    }
    list
}

/// Returns what `pick` makes of the entry of `dir` whose name `key` orders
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

fn with_ucrt(sdk: PathBuf) -> Option<PathBuf> {
    if sdk.join("ucrt").is_dir() {
        return Some(sdk);
    }
    None
}

/// Turns a dotted version of up to four numbers into one number that orders
/// as the versions do (`10.0.22621.0`, `14.38.33130`); any other name gets
/// 0.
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

/// Orders Visual Studio's folders: the years 2017, 2019 and 2022 stand for
/// versions 15 to 17, and from 18 on the folder is the version.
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

/// Reads the path vswhere printed: its first line, in UTF-8 as `-utf8`
/// asks.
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

/// Returns the last part of `path` if it is Unicode, else "".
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

/// Puts `path` between `before` and `after`, for messages.
fn said(before: &str, path: &Path, after: &str) -> String {
    let mut text = String::from(before);
    push_path(&mut text, path);
    text.push_str(after);
    text
}

/// The toolsets sit in this folder of an install.
const VC_TOOLS: &[&str] = &["VC", "Tools", "MSVC"];

/// Returns `dir` with `parts` below it.
fn under(dir: &Path, parts: &[&str]) -> PathBuf {
    let mut path = dir.to_path_buf();
    for &part in parts {
        path.push(part);
    }
    path
}

/// Returns a variable's value as a path; an unset or empty one is none,
/// never a relative path.
pub fn var(value: Option<&OsStr>) -> Option<PathBuf> {
    match value {
        Some(value) if !value.is_empty() => Some(PathBuf::from(value)),
        _ => None,
    }
}
