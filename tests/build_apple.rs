//! The build script's rules for macOS compiles, compiled in as the script
//! compiles them: the architecture names, the versions it takes, and what it
//! reads from rustc.

#[allow(dead_code)]
#[path = "../build_script/apple.rs"]
mod apple;

#[test]
fn architecture_names_of_macos_triples() {
    let cases = [
        ("aarch64-apple-darwin", Some("arm64")),
        ("x86_64-apple-darwin", Some("x86_64")),
        ("x86_64h-apple-darwin", Some("x86_64h")),
        ("arm64e-apple-darwin", Some("arm64e")),
        ("i686-apple-darwin", Some("i386")),
        // Not macOS: no Apple flags at all.
        ("aarch64-apple-ios", None),
        ("aarch64-apple-ios-sim", None),
        ("x86_64-unknown-linux-gnu", None),
        ("aarch64-unknown-freebsd", None),
        ("darwin", None),
    ];
    for (triple, want) in cases {
        assert_eq!(apple::arch(triple), want, "{}", triple);
    }
}

#[test]
fn versions_as_rustc_takes_them() {
    let cases = [
        ("11.0", Some((11, 0))),
        ("10.12", Some((10, 12))),
        ("14", Some((14, 0))),
        ("10.15.7", Some((10, 15))),
        ("", None),
        ("11.", None),
        (".11", None),
        ("11..0", None),
        ("11.0.0.1", None),
        (" 11.0", None),
        ("+11.0", None),
        ("eleven", None),
        ("1234567.0", None),
    ];
    for (text, want) in cases {
        assert_eq!(apple::version(text), want, "{:?}", text);
    }
}

#[test]
fn the_version_rustc_prints() {
    let cases = [
        ("MACOSX_DEPLOYMENT_TARGET=11.0\n", Some("11.0")),
        ("MACOSX_DEPLOYMENT_TARGET=10.12\r\n", Some("10.12")),
        ("IPHONEOS_DEPLOYMENT_TARGET=17.0\n", None),
        ("MACOSX_DEPLOYMENT_TARGET=\n", None),
        ("MACOSX_DEPLOYMENT_TARGET=latest\n", None),
        ("", None),
    ];
    for (stdout, want) in cases {
        assert_eq!(apple::printed(stdout), want, "{:?}", stdout);
    }
}

#[test]
fn the_version_a_cxx_compile_gets() {
    // Below 10.9 Apple's compilers would take headers the SDK lacks.
    let cases = [
        ("10.7", "10.9"),
        ("10.8.5", "10.9"),
        ("9.0", "10.9"),
        ("10.9", "10.9"),
        ("10.12", "10.12"),
        ("11.0", "11.0"),
        ("14", "14"),
    ];
    for (wanted, want) in cases {
        assert_eq!(apple::for_cxx(wanted), want, "{}", wanted);
    }
    for arch in ["arm64", "arm64e"] {
        assert_eq!(apple::fallback(arch), "11.0", "{}", arch);
    }
    for arch in ["x86_64", "x86_64h", "i386"] {
        assert_eq!(apple::fallback(arch), "10.7", "{}", arch);
    }
}
