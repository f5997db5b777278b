//! What a compile for macOS needs besides the family's flags: the
//! architecture, and the oldest macOS the objects may run on, which must not
//! be newer than the one rustc links the proc macro for, or Apple's linker
//! warns on every build.
//!
//! The rules here read text only, so tests compile this file on any host.

/// The variable that sets the oldest macOS, read by rustc and by us alike.
pub const VAR: &str = "MACOSX_DEPLOYMENT_TARGET";

/// The variable that names the SDK Apple's compilers build against. An
/// Xcode build phase for iOS sets it to the iOS SDK, where a macOS compile
/// finds the wrong headers.
pub const SDKROOT: &str = "SDKROOT";

/// Tells whether `SDKROOT`'s value may serve a compile for macOS: a folder
/// that is there, not inside another platform's `<name>.platform` nor
/// another platform's `<name>.sdk`. rustc leaves out such a value too.
pub fn sdk_fits(path: &str, is_dir: bool) -> bool {
    if !is_dir {
        return false;
    }
    for part in path.split('/') {
        let lower = part.to_ascii_lowercase();
        if lower.ends_with(".platform") && lower != "macosx.platform" {
            return false;
        }
        if lower.ends_with(".sdk") && !lower.starts_with("macosx") {
            return false;
        }
    }
    true
}

/// Returns the compilers' name of a macOS triple's architecture, for
/// `-arch`, or `None` for a triple that is not macOS's.
pub fn arch(target: &str) -> Option<&str> {
    let (arch, rest) = target.split_once('-')?;
    if rest != "apple-darwin" {
        return None;
    }
    Some(match arch {
        "aarch64" => "arm64",
        "i386" | "i586" | "i686" => "i386",
        // x86_64, x86_64h and arm64e are named alike by rustc and Apple.
        _ => arch,
    })
}

/// Reads a macOS version as rustc takes it, one to three numbers between
/// dots, into its major and minor numbers.
pub fn version(text: &str) -> Option<(u32, u32)> {
    let mut numbers = [0u32; 3];
    let mut n = 0;
    let mut digits = 0;
    for &b in text.as_bytes() {
        if b == b'.' && digits > 0 && n + 1 < numbers.len() {
            n += 1;
            digits = 0;
        } else if b.is_ascii_digit() && digits < 6 {
            numbers[n] = numbers[n] * 10 + u32::from(b - b'0');
            digits += 1;
        } else {
            return None;
        }
    }
    if digits == 0 {
        return None;
    }
    Some((numbers[0], numbers[1]))
}

/// Finds the version in what `rustc --print deployment-target` prints,
/// `MACOSX_DEPLOYMENT_TARGET=11.0`.
pub fn printed(stdout: &str) -> Option<&str> {
    let value = stdout.trim_end().strip_prefix("MACOSX_DEPLOYMENT_TARGET=")?;
    version(value)?;
    Some(value)
}

/// Returns the oldest macOS that rustc links for on `arch` where rustc
/// cannot say: only a rustc older than 1.71 lacks the print, and those link
/// for 10.7 on Intel. Apple's ARM Macs start at 11.0.
pub fn fallback(arch: &str) -> &'static str {
    if arch.starts_with("arm64") {
        "11.0"
    } else {
        "10.7"
    }
}

/// Returns the version to compile for. Below 10.9 Apple's compilers pick
/// the old libstdc++, whose headers Apple's SDKs no longer ship, so the
/// core could not compile at all; 10.9 then is the oldest that builds, and
/// the linker's warning on that old a target is the lesser fault.
pub fn for_cxx(wanted: &str) -> &str {
    match version(wanted) {
        Some((major, minor)) if major < 10 || (major == 10 && minor < 9) => "10.9",
        _ => wanted,
    }
}
