//! The build script's rules for MSVC's tools, compiled in as the script
//! compiles them: the orders it picks versions by, how it reads the output
//! of vswhere and reg, which terminal compiler it trusts, the folders of a
//! 32-bit process and of an ARM64 machine, the C runtime's flag, and its
//! walk of made-up installs.

#![allow(dead_code, unknown_lints, unexpected_cfgs)]

include!("support/build_script.rs");

use msvc::rules;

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
        assert!(rules::version_key(older) < rules::version_key(newer), "{} < {}", older, newer);
    }
    for name in ["", "wdf", "14.x", "1.2.3.4.5", "70000.1", "14..3"] {
        assert_eq!(rules::version_key(name), 0, "{:?} is no version", name);
    }
}

#[test]
fn visual_studio_folders_order_by_version() {
    let order = ["2017", "2019", "2022", "18", "19"];
    for pair in order.windows(2) {
        assert!(rules::year_key(pair[0]) < rules::year_key(pair[1]), "{} < {}", pair[0], pair[1]);
    }
    for name in ["Installer", "Shared", "2022.1", "", "Preview"] {
        assert_eq!(rules::year_key(name), 0, "{:?} is no install folder", name);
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
        assert_eq!(rules::first_line(out), want.map(PathBuf::from), "{:?}", out);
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
        assert_eq!(rules::arch(triple), want, "{}", triple);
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

    fn find(&self) -> Result<rules::Tools, rules::Missing> {
        let sdks = [self.pf86().join("Windows Kits").join("10")];
        // Bound here: Rust 1.63 does not extend a temporary borrowed in a
        // struct literal.
        let (pf86, pf) = (self.pf86(), self.root.join("Program Files"));
        let machine = rules::Machine {
            arch: "x64",
            x64: true,
            pinned: None,
            pf86: Some(&pf86),
            pf: Some(&pf),
            pw6432: None,
            vc: None,
            sdks: &sdks,
        };
        rules::find_in(&env::Env::of(&[]), &machine, "x86_64-pc-windows-msvc", None)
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
        Err(rules::Missing::Tools(looked)) => {
            assert!(looked.contains("vswhere.exe"), "{}", looked);
            assert!(looked.contains("<year>"), "{}", looked);
        }
        _ => panic!("found tools in an empty machine"),
    }
    // An install whose toolset has no compiler for this host and target.
    let install = Path::new("Program Files/Microsoft Visual Studio/2022/Community");
    machine.dir(&install.join("VC/Tools/MSVC/14.38.33130/include"));
    assert!(
        matches!(machine.find(), Err(rules::Missing::Tools(looked)) if looked.contains("cl.exe"))
    );
    machine.toolset(install, "14.38.33130");
    machine.sdk("10.0.26100.0", &["um", "shared"]);
    assert!(matches!(machine.find(), Err(rules::Missing::Sdk(looked)) if looked.contains("ucrt")));
}

#[test]
fn the_terminal_cl_is_trusted_only_for_its_own_target() {
    let x64_cl = Path::new(r"C:\VS\VC\Tools\MSVC\14.38\bin\Hostx64\x64\cl.exe");
    let x86_cl = Path::new(r"C:\VS\VC\Tools\MSVC\14.38\bin\Hostx86\x86\cl.exe");
    let plain_cl = Path::new(r"C:\Tools\cl.exe");
    let cases = [
        // target, VSCMD_ARG_TGT_ARCH, the cl on PATH, trusted
        ("x64", None, x64_cl, true),
        ("x64", Some("x64"), x64_cl, true),
        // The Start menu's prompt: x86 tools for an x64 target.
        ("x64", Some("x86"), x86_cl, false),
        ("x64", None, x86_cl, false),
        ("x64", Some("x86"), plain_cl, false),
        ("x86", Some("X86"), x86_cl, true),
        ("x64", None, plain_cl, true),
        ("arm64", Some("x64"), x64_cl, false),
    ];
    for (target, prompt, cl, want) in cases {
        let cl = PathBuf::from(cl.to_str().unwrap().replace('\\', "/"));
        assert_eq!(
            rules::fits(target, prompt, &cl),
            want,
            "{} {:?} {}",
            target,
            prompt,
            cl.display()
        );
    }
}

#[test]
fn the_machine_not_the_process_orders_the_host_folders() {
    let cases = [
        // HOST, PROCESSOR_ARCHITEW6432, _IDENTIFIER, _ARCHITECTURE, order
        (
            "x86_64-pc-windows-msvc",
            "",
            "ARMv8 (64-bit) Family 8",
            "AMD64",
            "Hostarm64 Hostx64 Hostx86",
        ),
        ("aarch64-pc-windows-msvc", "", "", "ARM64", "Hostarm64 Hostx64 Hostx86"),
        ("i686-pc-windows-msvc", "AMD64", "Intel64 Family 6", "x86", "Hostx64 Hostx86"),
        ("i686-pc-windows-msvc", "", "x86 Family 6", "x86", "Hostx86"),
        ("x86_64-pc-windows-msvc", "", "", "", "Hostx64 Hostx86"),
    ];
    for (host, w6432, identifier, arch, want) in cases {
        let mut names = Vec::new();
        for name in [w6432, identifier, arch] {
            if !name.is_empty() {
                names.push(name);
            }
        }
        let machine = rules::machine_arch(host, &names);
        assert_eq!(rules::host_dirs(machine, true).join(" "), want, "{} {:?}", host, names);
    }
    // Windows 10 on ARM runs x86 programs but not x64 ones.
    let cases = [("arm64", "Hostarm64 Hostx86"), ("x64", "Hostx64 Hostx86"), ("x86", "Hostx86")];
    for (machine, want) in cases {
        assert_eq!(rules::host_dirs(machine, false).join(" "), want, "{} without x64", machine);
    }
}

#[test]
fn the_folders_a_32_bit_process_scans() {
    let (x86, native) = (Path::new("/pf86"), Path::new("/pf"));
    let cases = [
        // ProgramFiles(x86), ProgramFiles, ProgramW6432: native, x86
        (Some(x86), Some(native), Some(native), [Some(native), Some(x86)]),
        // An i686 rustc on 64-bit Windows sees the x86 folder as ProgramFiles.
        (Some(x86), Some(x86), Some(native), [Some(native), Some(x86)]),
        // 32-bit Windows has no ProgramFiles(x86).
        (None, Some(x86), None, [Some(x86), None]),
        (None, None, None, [None, None]),
    ];
    for (pf86, pf, pw6432, want) in cases {
        assert_eq!(rules::roots(pf86, pf, pw6432), want, "{:?} {:?} {:?}", pf86, pf, pw6432);
    }
}

#[test]
fn compiler_names_and_their_archivers() {
    let cases = [
        // CXX's compiler, a GNU driver, the archiver beside it
        ("cl", false, "lib.exe"),
        (r"C:\VS\bin\Hostx64\x64\CL.EXE", false, "lib.exe"),
        (r"C:\Program Files\LLVM\bin\clang-cl.exe", false, "llvm-lib"),
        ("/usr/bin/clang-cl-14", false, "llvm-lib"),
        ("g++", true, "lib.exe"),
        (r"C:\msys64\ucrt64\bin\g++.exe", true, "lib.exe"),
        ("x86_64-w64-mingw32-g++", true, "lib.exe"),
        ("c++", true, "lib.exe"),
        ("clang++", true, "lib.exe"),
        ("gcc", true, "lib.exe"),
    ];
    for (compiler, gnu, archiver) in cases {
        assert_eq!(rules::is_gnu(compiler), gnu, "{}", compiler);
        assert_eq!(
            rules::archiver_beside(compiler).trim_end_matches(".exe"),
            archiver.trim_end_matches(".exe"),
            "{}",
            compiler
        );
    }
}

#[test]
fn the_c_runtime_follows_crt_static() {
    let cases = [
        ("crt-static,fxsr,sse,sse2", "/MT"),
        ("fxsr,sse,sse2,crt-static", "/MT"),
        ("fxsr,sse,sse2", "/MD"),
        ("", "/MD"),
        ("crt-static-ish", "/MD"),
    ];
    for (features, want) in cases {
        assert_eq!(rules::crt_flag(features), want, "{:?}", features);
    }
}

#[test]
fn kits_root_from_reg_query() {
    let cases: [(&str, Option<&str>); 4] = [
        (
            "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Kits\\Installed Roots\r\n    \
             KitsRoot10    REG_SZ    D:\\Windows Kits\\10\\\r\n\r\n",
            Some("D:\\Windows Kits\\10\\"),
        ),
        ("    KitsRoot10    REG_EXPAND_SZ    E:\\Kits\\10\r\n", Some("E:\\Kits\\10")),
        ("    KitsRoot81    REG_SZ    C:\\Kits\\8.1\\\r\n", None),
        ("ERROR: The system was unable to find the specified registry key or value.\r\n", None),
    ];
    for (out, want) in cases {
        assert_eq!(rules::kits_root(out), want.map(PathBuf::from), "{:?}", out);
    }
}

#[test]
fn the_ucrt_root_before_an_older_sdk() {
    let machine = Machine::new("sdk-order");
    let install = Path::new("Program Files (x86)/Microsoft Visual Studio/2022/BuildTools");
    let toolset = machine.toolset(install, "14.38.33130");
    // WindowsSdkDir names the 8.1 SDK, which has no ucrt folder.
    machine.dir(Path::new("Windows Kits/8.1/Include/10.0.0.0/um"));
    machine.dir(Path::new("D/Windows Kits/10/Include/10.0.22621.0/ucrt"));
    let sdks = [
        machine.root.join("Windows Kits/8.1"),
        machine.root.join("D/Windows Kits/10"),
        machine.pf86().join("Windows Kits/10"),
    ];
    let pf86 = machine.pf86();
    let m = rules::Machine {
        arch: "x64",
        x64: true,
        pinned: None,
        pf86: Some(&pf86),
        pf: None,
        pw6432: None,
        vc: None,
        sdks: &sdks,
    };
    match rules::find_in(&env::Env::of(&[]), &m, "x86_64-pc-windows-msvc", None) {
        Ok(tools) => {
            let sdk = machine.root.join("D/Windows Kits/10/Include/10.0.22621.0");
            assert_eq!(tools.include.to_string_lossy(), include(&toolset, &sdk));
        }
        Err(_) => panic!("no SDK found"),
    }
}

#[test]
fn clang_cl_gets_its_target_and_pdbs_are_asked_for_by_zi() {
    let cases = [
        ("x86_64-pc-windows-msvc", Some("--target=x86_64-pc-windows-msvc")),
        ("i686-pc-windows-msvc", Some("--target=i686-pc-windows-msvc")),
        ("aarch64-pc-windows-msvc", Some("--target=aarch64-pc-windows-msvc")),
        ("x86_64-uwp-windows-msvc", Some("--target=x86_64-pc-windows-msvc")),
        ("x86_64-pc-windows-gnu", None),
    ];
    for (target, want) in cases {
        assert_eq!(rules::target_flag(target).as_deref(), want, "{}", target);
    }
    let cases: [(&[&str], bool); 6] = [
        (&["/Zi"], true),
        (&["-W4", "-Zi"], true),
        (&["/ZI"], true),
        (&["/Z7"], false),
        (&["/Zi-"], false),
        (&["Zi"], false),
    ];
    for (flags, want) in cases {
        let flags: Vec<String> = flags.iter().map(|f| f.to_string()).collect();
        assert_eq!(rules::wants_pdb(&flags), want, "{:?}", flags);
    }
}

/// Stands in for vswhere (its file holds what it prints) and for reg,
/// which finds nothing.
fn no_registry(cmd: &mut std::process::Command) -> std::io::Result<std::process::Child> {
    use std::process::{Command, Stdio};
    let program = PathBuf::from(cmd.get_program());
    let mut stand_in = if program.ends_with("vswhere.exe") {
        let mut cat = Command::new("cat");
        cat.arg(program);
        cat
    } else {
        Command::new("false")
    };
    stand_in.stdout(Stdio::piped()).stderr(Stdio::piped()).spawn()
}

/// What the MSVC family does on `machine` with `pairs` set: the compile of
/// `OUT_DIR/unit0.cpp` to `OUT_DIR/core0.obj`, and the rerun lines.
struct Planned {
    argv: Vec<String>,
    include: Option<String>,
    path: Option<String>,
    dir: Option<PathBuf>,
    reruns: String,
}

fn plan_on(machine: &Machine, target: &str, pairs: &[(&str, &str)]) -> Planned {
    let root = machine.root.display().to_string();
    let pf86 = machine.pf86().display().to_string();
    let pf = machine.root.join("Program Files").display().to_string();
    let out = machine.root.join("out");
    fs::create_dir_all(&out).unwrap();
    let out_text = out.display().to_string();
    let mut all = pairs.to_vec();
    all.extend_from_slice(&[
        ("TARGET", target),
        ("HOST", target),
        ("CARGO_MANIFEST_DIR", &root),
        ("OUT_DIR", &out_text),
        ("ProgramFiles(x86)", &pf86),
        ("ProgramFiles", &pf),
        ("PROCESSOR_ARCHITECTURE", "AMD64"),
    ]);
    let mut vars = env::Env::of(&all);
    vars.start = no_registry;
    let mut build = vars::Build::new(vars);
    let compiler = compiler::Compiler::find(&mut build);
    let cmd = compiler.command(&out.join("unit0.cpp"), Some(&out.join("core0.obj")));
    let mut argv = vec![cmd.get_program().to_string_lossy().into_owned()];
    for arg in cmd.get_args() {
        argv.push(arg.to_string_lossy().into_owned());
    }
    let (mut include, mut path) = (None, None);
    for (key, value) in cmd.get_envs() {
        let value = value.map(|v| v.to_string_lossy().into_owned());
        match key.to_str() {
            Some("INCLUDE") => include = value,
            Some("PATH") => path = value,
            _ => {}
        }
    }
    let mut reruns = Vec::new();
    for line in build.env.lines().lines() {
        if let Some(name) = line.strip_prefix("cargo:rerun-if-env-changed=") {
            reruns.push(name.to_string());
        }
    }
    Planned {
        argv,
        include,
        path,
        dir: cmd.get_current_dir().map(Path::to_path_buf),
        reruns: reruns.join(" "),
    }
}

const X64: &str = "x86_64-pc-windows-msvc";

/// Variables of a made-up machine, name and value.
type Vars<'a> = &'a [(&'a str, &'a str)];

#[test]
fn cl_or_clang_cl_from_cxx_without_include_gets_the_discovered_headers() {
    let machine = Machine::new("named");
    let install = Path::new("Program Files (x86)/Microsoft Visual Studio/2022/BuildTools");
    let toolset = machine.toolset(install, "14.38.33130");
    let sdk = machine.sdk("10.0.22621.0", &["ucrt", "um", "shared"]);
    let bin = toolset.join("bin/Hostx64/x64");
    machine.file(&bin.join("cl"), ""); // as `cl` is looked up on a Linux PATH
    let cl = bin.join("cl.exe").display().to_string();
    let path = bin.display().to_string();
    let headers = include(&toolset, &sdk);
    let cases: [(Vars, &str, Option<&str>); 5] = [
        // set, the program, the INCLUDE it runs with
        (&[("CXX", &cl)], &cl, Some(&headers)),
        (&[("CXX", "cl"), ("PATH", &path)], "cl", Some(&headers)),
        (&[("CXX", "clang-cl")], "clang-cl", Some(&headers)),
        // The terminal's INCLUDE serves as it is.
        (&[("CXX", "cl"), ("PATH", &path), ("INCLUDE", "/mine")], "cl", None),
        // Another compiler is left alone.
        (&[("CXX", "icx")], "icx", None),
    ];
    for (pairs, program, want) in cases {
        let planned = plan_on(&machine, X64, pairs);
        assert_eq!(planned.argv[0], program, "{:?}", pairs);
        assert_eq!(planned.include.as_deref(), want, "{:?}", pairs);
        if want.is_some() {
            let first = planned.path.unwrap();
            assert!(first.starts_with(&path), "{:?}: PATH {}", pairs, first);
            assert!(planned.reruns.contains("INCLUDE"), "{:?}: {}", pairs, planned.reruns);
        }
        let clang = program == "clang-cl";
        let target = planned.argv.iter().any(|a| a == "--target=x86_64-pc-windows-msvc");
        assert_eq!(target, clang, "{:?}: {:?}", pairs, planned.argv);
    }
    // An i686 clang-cl build names its target, whatever clang-cl's own.
    let planned = plan_on(&machine, "i686-pc-windows-msvc", &[("CXX", "clang-cl")]);
    assert!(
        planned.argv.iter().any(|a| a == "--target=i686-pc-windows-msvc"),
        "{:?}",
        planned.argv
    );
}

#[test]
fn a_pinned_toolset_wins_and_folders_without_cl_give_way() {
    let machine = Machine::new("fallback");
    let bt = Path::new("Program Files (x86)/Microsoft Visual Studio/2022/BuildTools");
    let older = machine.toolset(bt, "14.38.33130");
    let newer = machine.toolset(bt, "14.40.33807");
    let default = bt.join("VC/Auxiliary/Build/Microsoft.VCToolsVersion.default.txt");
    machine.file(&default, "14.40.33807\r\n");
    machine.sdk("10.0.22621.0", &["ucrt", "um", "shared"]);
    let cl = |toolset: &Path| toolset.join("bin/Hostx64/x64/cl.exe").display().to_string();
    let cases: [(Vars, String); 3] = [
        (&[], cl(&newer)),
        (&[("VCToolsVersion", "14.38.33130")], cl(&older)),
        // A pinned toolset that is not installed: the default.
        (&[("VCToolsVersion", "14.29.30133")], cl(&newer)),
    ];
    for (pairs, want) in cases {
        let planned = plan_on(&machine, X64, pairs);
        assert_eq!(planned.argv[0], want, "{:?}", pairs);
        assert!(planned.reruns.split(' ').any(|v| v == "VCToolsVersion"), "{}", planned.reruns);
    }
    // The default toolset loses its x64 compiler: the next toolset, newest first.
    fs::remove_file(newer.join("bin/Hostx64/x64/cl.exe")).unwrap();
    machine.file(newer.join("bin/Hostx86/x86/cl.exe").strip_prefix(&machine.root).unwrap(), "");
    assert_eq!(plan_on(&machine, X64, &[]).argv[0], cl(&older));
    // A newer edition whose toolsets build for x86 only: the older edition.
    fs::remove_file(older.join("bin/Hostx64/x64/cl.exe")).unwrap();
    let community = Path::new("Program Files/Microsoft Visual Studio/2019/Community");
    let vs2019 = machine.toolset(community, "14.29.30133");
    assert_eq!(plan_on(&machine, X64, &[]).argv[0], cl(&vs2019));
}

#[test]
fn zi_gets_a_pdb_per_unit_and_units_compile_in_out_dir_by_short_names() {
    let machine = Machine::new("pdb");
    let bt = Path::new("Program Files (x86)/Microsoft Visual Studio/2022/BuildTools");
    machine.toolset(bt, "14.38.33130");
    machine.sdk("10.0.22621.0", &["ucrt", "um", "shared"]);
    let out = machine.root.join("out");
    let cases: [(&str, &[&str], bool); 3] = [
        ("/Zi", &["/Tpunit0.cpp", "/Focore0.obj", "/Fdcore0.pdb"], true),
        ("-Zi /W4", &["/Tpunit0.cpp", "/Focore0.obj", "/Fdcore0.pdb"], true),
        ("/W4", &["/Tpunit0.cpp", "/Focore0.obj"], false),
    ];
    for (flags, tail, fs_flag) in cases {
        let planned = plan_on(&machine, X64, &[("CXXFLAGS", flags)]);
        let n = planned.argv.len();
        assert_eq!(&planned.argv[n - tail.len()..], tail, "{}", flags);
        assert_eq!(planned.argv.iter().any(|a| a == "/FS"), fs_flag, "{}", flags);
        assert_eq!(planned.dir.as_deref(), Some(out.as_path()), "{}", flags);
    }
}
