// The build script's modules, compiled into a test crate as the script
// compiles them, at its root, since they name one another through
// `crate::`; each build-rule test crate includes this once.
#[path = "../../build_script/apple.rs"]
mod apple;
#[path = "../../build_script/compiler.rs"]
mod compiler;
#[path = "../../build_script/env.rs"]
mod env;
#[path = "../../build_script/jobserver/mod.rs"]
mod jobserver;
#[path = "../../build_script/messages.rs"]
mod messages;
#[path = "../../build_script/msvc/mod.rs"]
mod msvc;
#[path = "../../build_script/text.rs"]
mod text;
#[path = "../../build_script/units.rs"]
mod units;
#[path = "../../build_script/vars.rs"]
mod vars;
