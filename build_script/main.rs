//! Compiles the C++ core into a static library that the proc macro links.
//! Each step lives in a module: `env` (the one reader of the environment
//! and door to other programs), `vars` (cargo's and the user's settings,
//! the compiler families), `compiler`, `apple` (what macOS adds), `msvc`
//! (every rule for MSVC's tools), `units` (plan and compile), `jobserver`,
//! `messages` (what failed) over `text`. This script compiles on every
//! clean build, so it is written to compile fast, as `vars` explains.

// scripts/build-matrix alone sets the cfgs `telvane_msvc_discovery`, `telvane_apple_flags`
// and `telvane_jobserver_generic`, to test on Linux what other hosts compile;
// the tests (tests/build_*.rs) compile the modules with `test` set, so the
// MSVC and macOS parts too, which this script never is.
#![allow(unknown_lints, unexpected_cfgs)]

#[cfg(any(target_vendor = "apple", telvane_apple_flags, test))]
mod apple;
mod compiler;
mod env;
mod jobserver;
mod messages;
#[cfg(any(windows, telvane_msvc_discovery, test))]
mod msvc;
mod text;
mod units;
mod vars;

fn main() {
    let mut build = vars::Build::new(env::Env::from_process());
    let sources = units::find_sources(&mut build);
    let compiler = compiler::Compiler::find(&mut build);
    let jobs = jobserver::Jobs::new(&build.env);
    let sizes = units::sizes(&sources);
    let unit_bytes = units::unit_bytes(build.env.text("OPT_LEVEL"));
    let permits = jobs.free(units::worth(&sizes, unit_bytes));
    let units = units::plan(&sources, &sizes, &build.core, permits.len(), &build.out_dir);
    let objects = match units::compile(&build.env, &compiler, &units, permits, &build.out_dir) {
        Ok(objects) => objects,
        Err(failure) => {
            let message = match failure {
                units::Failure::NoCompiler(e) => messages::no_compiler(&compiler, e, &build),
                units::Failure::Units(failed, killed) => messages::compile_failed(
                    &build.env,
                    &compiler,
                    &failed,
                    killed,
                    &units,
                    &build.out_dir,
                ),
            };
            text::fail(&[&message])
        }
    };
    compiler::archive(&mut build, &compiler, &objects);
    compiler::link_runtime(&mut build);
    build.env.finish();
}
