//! Compiles the C++ core with the system C++ compiler into a static library
//! that the proc macro links. Each step below lives in a module of its own:
//! `vars` reads what cargo and the user set, `compiler` drives the compiler
//! and its family's archiver, `apple` holds what a compile for macOS adds,
//! `msvc` holds every rule for MSVC's tools,
//! `units` plans and compiles the units, `jobserver` asks cargo for jobs
//! and `messages` explains what failed.
//!
//! Every clean build compiles this script, so it is written to compile fast:
//! see `vars` for the conventions that keep it so.

// `telvane_msvc_discovery`, `telvane_apple_flags` and
// `telvane_jobserver_generic` are set by scripts/build-matrix only. They
// test, on Linux, the MSVC discovery, the flags for macOS, and the jobserver
// client that macOS and the BSDs use.
#![allow(unknown_lints, unexpected_cfgs)]

#[cfg(any(target_vendor = "apple", telvane_apple_flags))]
mod apple;
mod compiler;
mod jobserver;
mod messages;
mod msvc;
mod units;
mod vars;

fn main() {
    let mut build = vars::Build::from_env();
    let sources = units::find_sources(&mut build);
    let compiler = compiler::Compiler::find(&mut build);
    let jobs = jobserver::Jobs::from_env();
    let permits = jobs.free(units::unit_cap(sources.len()));
    let units = units::plan(&sources, permits.len(), &build.out_dir);
    let objects = match units::compile(&compiler, &units, permits, &build.out_dir) {
        Ok(objects) => objects,
        Err(units::Failure::NoCompiler(e)) => messages::no_compiler(&compiler, e, &build),
        Err(units::Failure::Units(failed, killed)) => {
            messages::compile_failed(&compiler, &failed, killed, &units, &build.out_dir)
        }
    };
    compiler::archive(&mut build, &compiler, &objects);
    compiler::link_runtime(&mut build);
    build.finish();
}
