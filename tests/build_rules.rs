//! The build script's rules, run in-process on made-up machines: the
//! modules are compiled in as the script compiles them (with the MSVC and
//! macOS parts that other hosts leave out), handed a snapshot of made-up
//! variables, and their plan read back: the settings' lookup order, the
//! compiler and its words, the profile's flags, the user's flags and
//! runtime, the unit plan, the jobserver's forms and the failure messages.

#![allow(dead_code, unknown_lints, unexpected_cfgs)]

include!("support/build_script.rs");

use std::fs;
use std::path::{Path, PathBuf};

const LINUX: &str = "x86_64-unknown-linux-gnu";

/// Variables of a made-up machine, name and value.
type Vars<'a> = &'a [(&'a str, &'a str)];

/// A build whose variables are `pairs`, then cargo's for a native build.
fn build(pairs: &[(&str, &str)]) -> vars::Build {
    let mut all = pairs.to_vec();
    all.extend_from_slice(&[
        ("TARGET", LINUX),
        ("HOST", LINUX),
        ("CARGO_MANIFEST_DIR", "/crate"),
        ("OUT_DIR", "/crate/out"),
    ]);
    vars::Build::new(env::Env::of(&all))
}

/// The variables a build was told to rerun on, in order.
fn reruns(build: &vars::Build) -> String {
    let mut names = Vec::new();
    for line in build.env.lines().lines() {
        if let Some(name) = line.strip_prefix("cargo:rerun-if-env-changed=") {
            names.push(name);
        }
    }
    names.join(" ")
}

/// The program and arguments of a unit's compile.
fn argv(compiler: &compiler::Compiler) -> Vec<String> {
    let cmd = compiler.command(Path::new("u.cpp"), Some(Path::new("u.o")));
    let mut words = vec![cmd.get_program().to_string_lossy().into_owned()];
    for arg in cmd.get_args() {
        words.push(arg.to_string_lossy().into_owned());
    }
    words
}

/// A folder of the test's own, emptied first.
fn scratch(name: &str) -> PathBuf {
    let dir = std::env::temp_dir().join(format!("telvane-rules-{}-{}", name, std::process::id()));
    let _ = fs::remove_dir_all(&dir);
    fs::create_dir_all(&dir).unwrap();
    dir
}

#[test]
fn the_first_set_variable_wins_and_only_those_up_to_it_are_watched() {
    const DASH: &str = "CXX_x86_64-unknown-linux-gnu";
    const UNDER: &str = "CXX_x86_64_unknown_linux_gnu";
    let all = "CXX_x86_64-unknown-linux-gnu CXX_x86_64_unknown_linux_gnu HOST_CXX CXX";
    let cases: &[(&[&str], &str, &str)] = &[
        // variables set (each to its own name), winner, variables read
        (&[], "the default", all),
        (&[DASH], DASH, DASH),
        (&[UNDER], UNDER, "CXX_x86_64-unknown-linux-gnu CXX_x86_64_unknown_linux_gnu"),
        (
            &["HOST_CXX"],
            "HOST_CXX",
            "CXX_x86_64-unknown-linux-gnu CXX_x86_64_unknown_linux_gnu HOST_CXX",
        ),
        (&["CXX"], "CXX", all),
        (&[DASH, UNDER, "HOST_CXX", "CXX"], DASH, DASH),
        (&[UNDER, "HOST_CXX"], UNDER, "CXX_x86_64-unknown-linux-gnu CXX_x86_64_unknown_linux_gnu"),
        (
            &["HOST_CXX", "CXX"],
            "HOST_CXX",
            "CXX_x86_64-unknown-linux-gnu CXX_x86_64_unknown_linux_gnu HOST_CXX",
        ),
        (&[DASH, "CXX"], DASH, DASH),
        // A proc macro's compiler is the host's: the target's are never read.
        (&["TARGET_CXX"], "the default", all),
        (&["TARGET_CXX", "CXX"], "CXX", all),
        (&["CXX_aarch64-unknown-linux-gnu", "CXX_aarch64_unknown_linux_gnu"], "the default", all),
    ];
    for &(set, winner, read) in cases {
        let mut pairs = Vec::new();
        for &name in set {
            pairs.push((name, name));
        }
        let mut build = build(&pairs);
        let setting = build.setting("CXX", "c++");
        let got = if setting.set { setting.value.as_str() } else { "the default" };
        assert_eq!(got, winner, "{:?}", set);
        assert_eq!(setting.set, winner != "the default", "{:?}", set);
        if setting.set {
            assert_eq!(setting.origin, format!("from {}", winner), "{:?}", set);
        } else {
            assert_eq!((setting.value.as_str(), setting.origin.as_str()), ("c++", "the default"));
        }
        assert_eq!(reruns(&build), read, "{:?}", set);
    }
}

#[test]
fn blank_values_are_unset_and_a_cross_build_reads_target_variables() {
    let mut blank = build(&[("HOST_CXX", "  "), ("CXX", "clang++")]);
    assert_eq!(blank.setting("CXX", "c++").value, "clang++");
    // Built as a plain library for another target, the target's variables count.
    let mut cross = vars::Build::new(env::Env::of(&[
        ("TARGET", "aarch64-unknown-linux-gnu"),
        ("HOST", LINUX),
        ("CARGO_MANIFEST_DIR", "/crate"),
        ("OUT_DIR", "/crate/out"),
        ("HOST_CXX", "host-c++"),
        ("TARGET_CXX", "aarch64-linux-gnu-g++"),
    ]));
    assert_eq!(cross.setting("CXX", "c++").value, "aarch64-linux-gnu-g++");
    assert_eq!(
        cross.listed("CXX"),
        "CXX_aarch64-unknown-linux-gnu, CXX_aarch64_unknown_linux_gnu, TARGET_CXX, CXX"
    );
    assert_eq!(
        blank.listed("AR"),
        "AR_x86_64-unknown-linux-gnu, AR_x86_64_unknown_linux_gnu, HOST_AR, AR"
    );
}

#[test]
fn the_default_compiler_is_the_first_on_path() {
    let dir = scratch("path");
    let cases: &[(&[&str], &str)] = &[
        (&["c++", "g++", "clang++"], "c++"),
        (&["g++", "clang++"], "g++"),
        (&["clang++"], "clang++"),
        // None found: c++ is tried, for the message that names it.
        (&[], "c++"),
    ];
    for (n, &(programs, want)) in cases.iter().enumerate() {
        let bin = dir.join(n.to_string());
        fs::create_dir_all(&bin).unwrap();
        for program in programs {
            fs::write(bin.join(program), "").unwrap();
        }
        let path = format!("/nonexistent:{}", bin.display());
        let mut build = build(&[("PATH", &path)]);
        let compiler = compiler::Compiler::find(&mut build);
        assert_eq!(argv(&compiler)[0], want, "{:?}", programs);
        assert!(compiler.default);
        assert_eq!(compiler.shown, format!("`{}` (the default)", want));
    }
    let _ = fs::remove_dir_all(&dir);
}

#[test]
fn a_compiler_setting_is_a_wrapper_and_compiler_unless_it_names_a_file() {
    let dir = scratch("words");
    let spaced = dir.join("my tools").join("g++");
    fs::create_dir_all(spaced.parent().unwrap()).unwrap();
    fs::write(&spaced, "").unwrap();
    let spaced = spaced.display().to_string();
    let cases: &[(&str, &[&str])] = &[
        ("ccache g++", &["ccache", "g++"]),
        ("  sccache   c++ ", &["sccache", "c++"]),
        ("g++", &["g++"]),
        ("distcc ccache clang++", &["distcc", "ccache", "clang++"]),
        (&spaced, &[&spaced]),
    ];
    for &(value, want) in cases {
        let mut words = vec![String::from("first")];
        vars::split_words(value, &mut words);
        assert_eq!(&words[1..], want, "{:?}", value);
        let mut build = build(&[("CXX", value)]);
        let compiler = compiler::Compiler::find(&mut build);
        let words = argv(&compiler);
        assert_eq!(&words[..want.len()], want, "{:?}", value);
        assert_eq!(words[want.len()], "-std=c++17", "{:?}", value);
        assert_eq!(compiler.shown, format!("`{}` (from CXX)", value.trim()));
    }
    let _ = fs::remove_dir_all(&dir);
}

#[test]
fn profile_flags_follow_opt_level_and_debug() {
    let cases: &[(Vars, &str, &str)] = &[
        // OPT_LEVEL and DEBUG, GCC and Clang's flags, MSVC's
        (&[("OPT_LEVEL", "0")], "-O0", "/Od"),
        (&[("OPT_LEVEL", "1")], "-O1", "/O1"),
        (&[("OPT_LEVEL", "2")], "-O2", "/O2"),
        (&[("OPT_LEVEL", "3")], "-O2", "/O2"),
        (&[("OPT_LEVEL", "s")], "-Os", "/O1"),
        (&[("OPT_LEVEL", "z")], "-Os", "/O1"),
        (&[], "-O1", "/O2"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "true")], "-O0 -g", "/Od /Z7"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "2")], "-O0 -g", "/Od /Z7"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "line-tables-only")], "-O0 -g", "/Od /Z7"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "false")], "-O0", "/Od"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "0")], "-O0", "/Od"),
        (&[("OPT_LEVEL", "0"), ("DEBUG", "none")], "-O0", "/Od"),
        // Outside cargo DEBUG is not read.
        (&[("DEBUG", "true")], "-O1", "/O2"),
    ];
    for &(pairs, gnu, msvc) in cases {
        let vars = env::Env::of(pairs);
        for (family, want) in [(vars::Family::Gnu, gnu), (vars::Family::Msvc, msvc)] {
            let mut words = Vec::new();
            compiler::profile_flags(&vars, &family, &mut words);
            assert_eq!(words.join(" "), want, "{:?}", pairs);
        }
    }
}

#[test]
fn user_flags_come_last_and_a_runtime_is_linked_only_when_named() {
    let cases: &[(Vars, &str, bool, &str)] = &[
        // variables, the compile's last words, flags from the user, link lines
        (&[], "-I/crate/core/include", false, "static=telvane_core"),
        (
            &[("CXXFLAGS", "-stdlib=libc++ -O2"), ("CXXSTDLIB", "c++")],
            "-I/crate/core/include -stdlib=libc++ -O2",
            true,
            "static=telvane_core c++",
        ),
        (
            &[("HOST_CXXFLAGS", "-Wall"), ("CXXFLAGS", "-Werror")],
            "-I/crate/core/include -Wall",
            true,
            "static=telvane_core",
        ),
        (
            &[("CXXSTDLIB", " stdc++ ")],
            "-I/crate/core/include",
            false,
            "static=telvane_core stdc++",
        ),
        (&[("CXXSTDLIB", "   ")], "-I/crate/core/include", false, "static=telvane_core"),
    ];
    for &(pairs, tail, user, links) in cases {
        let mut pairs = pairs.to_vec();
        pairs.push(("CXX", "g++"));
        let mut build = build(&pairs);
        let compiler = compiler::Compiler::find(&mut build);
        let words = argv(&compiler).join(" ");
        let args = words.strip_suffix(" u.cpp -o u.o").unwrap();
        assert!(args.ends_with(tail), "{:?}: {}", pairs, args);
        assert_eq!(compiler.has_user_flags, user, "{:?}", pairs);
        build.env.line("rustc-link-lib", "static=telvane_core");
        compiler::link_runtime(&mut build);
        let mut linked = Vec::new();
        for line in build.env.lines().lines() {
            if let Some(lib) = line.strip_prefix("cargo:rustc-link-lib=") {
                linked.push(lib);
            }
        }
        assert_eq!(linked.join(" "), links, "{:?}", pairs);
    }
}

#[test]
fn a_unit_more_only_where_it_shortens_the_longest_by_more_than_it_costs() {
    let core_today: &[usize] = &[
        2374, 4745, 1150, 2846, 6227, 6028, 3875, 4559, 3226, 16458, 23546, 418, 3206, 2447, 1603,
        6390,
    ];
    let cases: &[(&[usize], usize, usize)] = &[
        // sources' sizes in bytes; units worth making with every job free
        // at OPT_LEVEL 0, and optimising
        (&[], 1, 1),
        (&[5_000], 1, 1),
        // Two halves: each alone takes half the work off the longest.
        (&[30_000, 30_000], 2, 2),
        // The small one's own unit costs more than it takes off, unless
        // the code costs more than the unit.
        (&[30_000, 5_000], 1, 2),
        // Many small sources: not one unit per job.
        (&[2_000; 8], 2, 4),
        // At -O0 three units of two: four or five leave a unit of two, as
        // long, and six shorten it by less than three units cost.
        (&[40_000; 6], 3, 6),
        (&[50_000; 16], 8, 16),
        // The core as it is, 16 sources.
        (core_today, 3, 6),
    ];
    let o0 = units::unit_bytes(Some("0"));
    for opt_level in [None, Some("1"), Some("2"), Some("3"), Some("s"), Some("z")] {
        assert!(units::unit_bytes(opt_level) < o0, "{:?}", opt_level);
    }
    let optimised = units::unit_bytes(Some("3"));
    for &(sizes, at_o0, at_o3) in cases {
        assert_eq!(units::worth(sizes, o0), at_o0, "{:?} at -O0", sizes);
        assert_eq!(units::worth(sizes, optimised), at_o3, "{:?} optimised", sizes);
    }
}

#[test]
fn units_dealt_largest_first_to_the_unit_that_costs_least() {
    let dir = scratch("plan");
    let core = dir.join("core");
    fs::create_dir_all(core.join("parse")).unwrap();
    // Largest first, each to the unit that costs least so far.
    let sizes = [("a.cpp", 900), ("parse/b.cpp", 500), ("c.cpp", 400), ("d.cpp", 100)];
    let mut sources = Vec::new();
    for (name, size) in sizes {
        let path = core.join(name);
        fs::write(&path, vec![b' '; size]).unwrap();
        sources.push(path);
    }
    let cases: &[(usize, &[&str])] = &[
        // units, what each holds
        (0, &["a.cpp parse/b.cpp c.cpp d.cpp"]),
        (1, &["a.cpp parse/b.cpp c.cpp d.cpp"]),
        (2, &["a.cpp d.cpp", "parse/b.cpp c.cpp"]),
        (3, &["a.cpp", "parse/b.cpp", "c.cpp d.cpp"]),
        (4, &["a.cpp", "parse/b.cpp", "c.cpp", "d.cpp"]),
    ];
    let sizes = units::sizes(&sources);
    assert_eq!(sizes, [900, 500, 400, 100]);
    for &(count, want) in cases {
        let units = units::plan(&sources, &sizes, &core, count, &dir);
        assert_eq!(units.len(), want.len(), "{} units", count);
        for (unit, want) in units.iter().zip(want) {
            let held = if unit.starts_with(&core) {
                unit.strip_prefix(&core).unwrap().display().to_string()
            } else {
                // A generated unit includes its sources by their names under core/.
                let text = fs::read_to_string(unit).unwrap();
                let mut names = Vec::new();
                for line in text.lines() {
                    if let Some(name) = line.strip_prefix("#include \"") {
                        names.push(name.trim_end_matches('"').to_string());
                    }
                }
                assert!(text.is_ascii());
                names.join(" ")
            };
            assert_eq!(&held, want, "{} units", count);
        }
    }
    let _ = fs::remove_dir_all(&dir);
    // A source costs more than its bytes: three small ones outweigh a large
    // one of their bytes together, which then takes one of them.
    assert_eq!(units::deal(&[9_000, 3_000, 3_000, 3_000], 2), [0, 1, 1, 0]);
}

#[test]
fn jobs_free_come_from_the_jobserver_named_in_either_form_or_num_jobs() {
    let dir = scratch("jobs");
    let fifo = dir.join("fifo");
    let made = std::process::Command::new("mkfifo").arg(&fifo).status().unwrap();
    assert!(made.success());
    // Held open, so the FIFO keeps its bytes between the cases; its
    // descriptor stands for the pipe cargo hands down.
    let keep = fs::OpenOptions::new().read(true).write(true).open(&fifo).unwrap();
    let fd = std::os::unix::io::AsRawFd::as_raw_fd(&keep);
    let auth = format!("-j --jobserver-auth=fifo:{}", fifo.display());
    let gone = format!("-j --jobserver-auth=fifo:{}", dir.join("gone").display());
    let fds = format!("-j4 --jobserver-fds={0},{0}", fd);
    let last = format!("--jobserver-fds=999,999 --jobserver-auth=fifo:{}", fifo.display());
    let first = format!("--jobserver-auth=fifo:{} --jobserver-fds=999,999", fifo.display());
    let cases: &[(Vars, usize, usize)] = &[
        // variables, tokens in the jobserver, permits for 10 units wanted
        (&[("NUM_JOBS", "4")], 0, 4),
        (&[("NUM_JOBS", "x")], 0, 1),
        (&[], 0, 1),
        // One on the script's own token, one per token free now.
        (&[("CARGO_MAKEFLAGS", &auth), ("NUM_JOBS", "16")], 2, 3),
        (&[("CARGO_MAKEFLAGS", &auth), ("NUM_JOBS", "16")], 0, 1),
        // NUM_JOBS still caps what is taken.
        (&[("CARGO_MAKEFLAGS", &auth), ("NUM_JOBS", "2")], 5, 2),
        // A jobserver that cannot be opened gives one.
        (&[("CARGO_MAKEFLAGS", &gone), ("NUM_JOBS", "16")], 0, 1),
        (&[("CARGO_MAKEFLAGS", "--jobserver-auth=cargo-sem-1"), ("NUM_JOBS", "16")], 0, 1),
        // The descriptors' form, and the last form named counting.
        (&[("CARGO_MAKEFLAGS", &fds), ("NUM_JOBS", "16")], 2, 3),
        (&[("CARGO_MAKEFLAGS", &last), ("NUM_JOBS", "16")], 2, 3),
        (&[("CARGO_MAKEFLAGS", &first), ("NUM_JOBS", "16")], 2, 1),
        // No jobserver named: NUM_JOBS alone.
        (&[("CARGO_MAKEFLAGS", "-j4"), ("NUM_JOBS", "3")], 2, 3),
    ];
    for &(pairs, tokens, want) in cases {
        use std::io::Write;
        (&keep).write_all(&vec![b'+'; tokens]).unwrap();
        let jobs = jobserver::Jobs::new(&env::Env::of(pairs));
        let permits = jobs.free(10);
        assert_eq!(permits.len(), want, "{:?} with {} tokens", pairs, tokens);
        drop(permits);
        // Every token taken went back; those left are drained for the next case.
        let back = drain(&fifo);
        assert_eq!(back, tokens, "{:?}: tokens back", pairs);
        let _ = &keep;
    }
    drop(keep);
    let _ = fs::remove_dir_all(&dir);
}

/// Takes every byte out of a FIFO without waiting, returning the count.
fn drain(fifo: &Path) -> usize {
    let pool = jobserver::Jobs::new(&env::Env::of(&[
        ("CARGO_MAKEFLAGS", &format!("--jobserver-auth=fifo:{}", fifo.display())),
        ("NUM_JOBS", "1000"),
    ]));
    let permits = pool.free(1000);
    let count = permits.len() - 1;
    std::mem::forget(permits);
    count
}

/// A stand-in compiler: a shell script that fails as `body` says. Like cl,
/// it writes its diagnostics to stdout.
fn stand_in(dir: &Path, body: &str) -> String {
    use std::os::unix::fs::PermissionsExt;
    let path = dir.join("cl-like");
    fs::write(&path, format!("#!/bin/sh\n{}\n", body)).unwrap();
    fs::set_permissions(&path, fs::Permissions::from_mode(0o755)).unwrap();
    path.display().to_string()
}

/// Compiles one source with `cxx` in `dir`, and returns the unit's log and
/// the failure's message.
fn failed_build(dir: &Path, cxx: &str) -> (String, String) {
    let source = dir.join("core.cpp");
    fs::write(&source, "int f();\n").unwrap();
    let out = dir.display().to_string();
    let mut build = vars::Build::new(env::Env::of(&[
        ("CXX", cxx),
        ("TARGET", LINUX),
        ("HOST", LINUX),
        ("CARGO_MANIFEST_DIR", &out),
        ("OUT_DIR", &out),
    ]));
    let compiler = compiler::Compiler::find(&mut build);
    let jobs = jobserver::Jobs::new(&build.env);
    let units = vec![source];
    let result = units::compile(&build.env, &compiler, &units, jobs.free(1), dir);
    let message = match result {
        Err(units::Failure::Units(failed, killed)) => {
            messages::compile_failed(&build.env, &compiler, &failed, killed, &units, dir)
        }
        _ => panic!("{} did not fail", cxx),
    };
    (fs::read_to_string(units::log(dir, 0)).unwrap(), message)
}

#[test]
fn diagnostics_on_stdout_reach_the_log_the_check_and_the_rerun() {
    let dir = scratch("stdout");
    // A unit's error, and the check's: cl prints both on stdout.
    let cxx = stand_in(
        &dir,
        "case \"$*\" in *probe.cpp*) echo 'probe.cpp(4): fatal error C1189: #error:  not C++17'; exit 2 ;; esac\n\
         echo 'core.cpp(1): error C2143: syntax error'; exit 2",
    );
    let (log, message) = failed_build(&dir, &cxx);
    assert_eq!(log, "core.cpp(1): error C2143: syntax error\n");
    assert!(message.contains("does not compile C++17"), "{}", message);
    assert!(
        message.contains("A five-line check failed:\nprobe.cpp(4): fatal error C1189"),
        "{}",
        message
    );
    // A first run that says nothing (its messages lost, as on a full
    // disk), a check that passes: the run again shows what it printed.
    let marker = dir.join("ran");
    let cxx = stand_in(
        &dir,
        &format!(
            "case \"$*\" in *probe.cpp*) exit 0 ;; esac\n\
             [ -e '{0}' ] || {{ : > '{0}'; exit 1; }}\n\
             echo 'core.cpp(1): error C2059: on stdout'; echo 'and on stderr' >&2; exit 2",
            marker.display()
        ),
    );
    let (log, message) = failed_build(&dir, &cxx);
    assert_eq!(log, "");
    assert!(
        message.ends_with(" and said:\ncore.cpp(1): error C2059: on stdout\nand on stderr"),
        "{}",
        message
    );
    let _ = fs::remove_dir_all(&dir);
}

#[test]
fn no_compiler_tells_windows_gnu_users_of_mingw_not_visual_studio() {
    let cases = [
        // target, in the message, not in it
        (
            "x86_64-pc-windows-gnu",
            "pacman -S mingw-w64-ucrt-x86_64-gcc",
            "Visual Studio Build Tools",
        ),
        ("aarch64-pc-windows-gnullvm", "llvm-mingw", "Visual Studio Build Tools"),
        (LINUX, "Visual Studio Build Tools", "MinGW-w64"),
    ];
    for (target, said, unsaid) in cases {
        let mut build = vars::Build::new(env::Env::of(&[
            ("TARGET", target),
            ("HOST", target),
            ("CARGO_MANIFEST_DIR", "/crate"),
            ("OUT_DIR", "/crate/out"),
            ("PATH", "/nonexistent"),
        ]));
        let compiler = compiler::Compiler::find(&mut build);
        let gone = std::io::Error::from(std::io::ErrorKind::NotFound);
        let message = messages::no_compiler(&compiler, gone, &build);
        assert!(message.starts_with("no C++ compiler found.\n"), "{}", message);
        assert!(message.contains("(the defaults)"), "{}", message);
        assert!(message.contains(said), "{}: {}", target, message);
        assert!(!message.contains(unsaid), "{}: {}", target, message);
    }
}

#[test]
fn text_helpers_do_what_the_std_calls_they_stand_for_do() {
    let texts = [
        "",
        " ",
        "a",
        "  a b \r\n",
        "\u{3000}x y\u{a0}",
        "é\u{2028}",
        ",a,,b,",
        "+7",
        "+",
        "-1",
        "-0",
        "007",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999",
        "1a",
        " 1",
    ];
    for text in texts {
        assert_eq!(text::trim(text), text.trim(), "trim {:?}", text);
        let mut parts = Vec::new();
        let mut rest = Some(text);
        while let Some(now) = rest {
            let (part, after) = text::cut(now, b',');
            parts.push(part);
            rest = after;
        }
        assert_eq!(parts, text.split(',').collect::<Vec<_>>(), "cut {:?}", text);
        assert_eq!(text::number(text), text.parse::<usize>().ok(), "number {:?}", text);
    }
    for n in [0, 7, 10, 4096, usize::MAX] {
        let mut printed = String::from("fd/");
        text::push_number(&mut printed, n);
        assert_eq!(printed, format!("fd/{}", n));
    }
}
