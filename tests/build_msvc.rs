//! The build script's MSVC discovery, compiled in as the script compiles
//! it: the orders it picks versions by, how it reads vswhere's output, and
//! its walk of made-up installs.

#[allow(dead_code)]
#[path = "../build_script/msvc/discover.rs"]
mod msvc;

use std::fs;
use std::path::{Path, PathBuf};

#[test]
fn versions_order_by_number_not_text() {
    let older_newer = [
        ("14.29.30133", "14.38.33130"),
        ("14.9.1", "14.10.1"),
        ("10.0.19041.0", "10.0.22621.0"),
        ("10.0.22621.0", "10.0.26100.0"),
        ("14.38", "14.38.33130"),
    ];
    for (older, newer) in older_newer {
        assert!(msvc::version_key(older) < msvc::version_key(newer), "{} < {}", older, newer);
    }
    for name in ["", "wdf", "14.x", "1.2.3.4.5", "70000.1", "14..3"] {
        assert_eq!(msvc::version_key(name), 0, "{:?} is no version", name);
    }
}

#[test]
fn visual_studio_folders_order_by_version() {
    let order = ["2017", "2019", "2022", "18", "19"];
    for pair in order.windows(2) {
        assert!(msvc::year_key(pair[0]) < msvc::year_key(pair[1]), "{} < {}", pair[0], pair[1]);
    }
    for name in ["Installer", "Shared", "2022.1", "", "Preview"] {
        assert_eq!(msvc::year_key(name), 0, "{:?} is no install folder", name);
    }
}

#[test]
fn vswhere_output_is_its_first_line_in_utf8() {
    let cases: [(&[u8], Option<&str>); 6] = [
        (b"C:\\BuildTools\r\n", Some("C:\\BuildTools")),
        (b"C:\\Build Tools \xc3\xa9\r\nC:\\Other\r\n", Some("C:\\Build Tools \u{e9}")),
        (b"C:\\BuildTools", Some("C:\\BuildTools")),
        (b"\r\n", None),
        (b"", None),
        // A code page's byte for a letter past ASCII: not a path to guess at.
        (b"C:\\Build Tools \xe9\r\n", None),
    ];
    for (out, want) in cases {
        assert_eq!(msvc::first_line(out), want.map(PathBuf::from), "{:?}", out);
    }
}

#[test]
fn folder_names_of_architectures() {
    let cases = [
        ("x86_64-pc-windows-msvc", Some("x64")),
        ("i686-pc-windows-msvc", Some("x86")),
        ("i586-pc-windows-msvc", Some("x86")),
        ("aarch64-pc-windows-msvc", Some("arm64")),
        ("thumbv7a-pc-windows-msvc", None),
    ];
    for (triple, want) in cases {
        assert_eq!(msvc::arch(triple), want, "{}", triple);
    }
}

/// A made-up machine under the test's own temporary folder.
struct Machine {
    root: PathBuf,
}

impl Machine {
    fn new(name: &str) -> Machine {
        let root =
            std::env::temp_dir().join(format!("telvane-msvc-{}-{}", name, std::process::id()));
        let _ = fs::remove_dir_all(&root);
        fs::create_dir_all(&root).unwrap();
        Machine { root }
    }

    fn pf86(&self) -> PathBuf {
        self.root.join("Program Files (x86)")
    }

    fn dir(&self, path: &Path) {
        fs::create_dir_all(self.root.join(path)).unwrap();
    }

    fn file(&self, path: &Path, text: &str) {
        let path = self.root.join(path);
        fs::create_dir_all(path.parent().unwrap()).unwrap();
        fs::write(path, text).unwrap();
    }

    /// A toolset with cl.exe for x64 hosts and targets.
    fn toolset(&self, install: &Path, version: &str) -> PathBuf {
        let toolset = install.join("VC").join("Tools").join("MSVC").join(version);
        self.dir(&toolset.join("include"));
        self.file(&toolset.join("bin").join("Hostx64").join("x64").join("cl.exe"), "");
        self.root.join(toolset)
    }

    fn sdk(&self, version: &str, parts: &[&str]) -> PathBuf {
        let include =
            Path::new("Program Files (x86)").join("Windows Kits").join("10").join("Include");
        for part in parts {
            self.dir(&include.join(version).join(part));
        }
        self.root.join(include).join(version)
    }

    fn find(&self) -> Result<msvc::Tools, msvc::Missing> {
        let x64 = "x86_64-pc-windows-msvc";
        msvc::find_in(x64, x64, Some(&self.pf86()), Some(&self.root.join("Program Files")), None)
    }
}

impl Drop for Machine {
    fn drop(&mut self) {
        let _ = fs::remove_dir_all(&self.root);
    }
}

fn include(toolset: &Path, sdk: &Path) -> String {
    let mut text = toolset.join("include").display().to_string();
    for part in ["ucrt", "um", "shared"] {
        text.push(';');
        text.push_str(&sdk.join(part).display().to_string());
    }
    text
}

#[test]
fn the_default_toolset_and_the_newest_sdk_with_ucrt() {
    let machine = Machine::new("found");
    let install = Path::new("Program Files (x86)/Microsoft Visual Studio/2022/BuildTools");
    let older = machine.toolset(install, "14.38.33130");
    machine.toolset(install, "14.40.33807");
    let default = install.join("VC/Auxiliary/Build/Microsoft.VCToolsVersion.default.txt");
    machine.file(&default, "14.38.33130\r\n");
    let sdk = machine.sdk("10.0.22621.0", &["ucrt", "um", "shared"]);
    machine.sdk("10.0.19041.0", &["ucrt", "um", "shared"]);
    machine.sdk("10.0.26100.0", &["um", "shared"]);
    let tools = match machine.find() {
        Ok(tools) => tools,
        Err(_) => panic!("nothing found"),
    };
    assert_eq!(tools.cl, older.join("bin/Hostx64/x64/cl.exe"));
    assert_eq!(tools.include.to_string_lossy(), include(&older, &sdk));
    assert_eq!(PathBuf::from(tools.path), older.join("bin/Hostx64/x64"));
    // A default file naming a toolset that is gone: the newest one.
    machine.file(&default, "14.36.32532\r\n");
    let newest = machine.root.join(install).join("VC/Tools/MSVC/14.40.33807");
    assert!(
        matches!(machine.find(), Ok(tools) if tools.cl == newest.join("bin/Hostx64/x64/cl.exe"))
    );
}

#[test]
fn what_is_missing_is_told_apart() {
    let machine = Machine::new("missing");
    machine.dir(&machine.pf86());
    match machine.find() {
        Err(msvc::Missing::Tools(looked)) => {
            assert!(looked.contains("vswhere.exe"), "{}", looked);
            assert!(looked.contains("<year>"), "{}", looked);
        }
        _ => panic!("found tools in an empty machine"),
    }
    // An install whose toolset has no compiler for this host and target.
    let install = Path::new("Program Files/Microsoft Visual Studio/2022/Community");
    machine.dir(&install.join("VC/Tools/MSVC/14.38.33130/include"));
    assert!(
        matches!(machine.find(), Err(msvc::Missing::Tools(looked)) if looked.contains("cl.exe"))
    );
    machine.toolset(install, "14.38.33130");
    machine.sdk("10.0.26100.0", &["um", "shared"]);
    assert!(matches!(machine.find(), Err(msvc::Missing::Sdk(looked)) if looked.contains("ucrt")));
}
