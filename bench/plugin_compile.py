#!/usr/bin/env python3
"""What rustc spends compiling the plug-in: callgrind's instruction count of
the rustc process that compiles the crate's proc-macro library, as a user's
build compiles it (`CARGO_INCREMENTAL=0 CARGO_PROFILE_DEV_DEBUG=false`, the
default profile), against an empty proc-macro crate of the same two derives.

    python3 bench/plugin_compile.py [--root DIR]

The build script and the C++ step run first, outside the count; the linker
rustc starts is a process of its own and not counted either. Instruction
counts do not depend on the machine's load; --root measures another copy of
the crate.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs the proc-macro library's rustc under callgrind, every other as it is.
WRAPPER = """#!/bin/sh
rustc=$1; shift
case " $* " in
  *" --crate-type proc-macro "*) exec valgrind --tool=callgrind -q \\
      --callgrind-out-file="$PLUGIN_COMPILE_OUT" "$rustc" "$@" ;;
  *) exec "$rustc" "$@" ;;
esac
"""

EMPTY_MANIFEST = """[package]
name = "telvane-derive"
version = "0.1.0"
edition = "2021"

[lib]
name = "telvane_derive"
proc-macro = true

[workspace]
"""

EMPTY_LIB = """extern crate proc_macro;
use proc_macro::TokenStream;
#[proc_macro_derive(EncodeLabelSet, attributes(telvane))]
pub fn derive_encode_label_set(_: TokenStream) -> TokenStream { TokenStream::new() }
#[proc_macro_derive(EncodeLabelValue)]
pub fn derive_encode_label_value(_: TokenStream) -> TokenStream { TokenStream::new() }
"""


def instructions(crate, out):
    """The instructions of the rustc that compiles `crate`'s proc macro."""
    wrapper = os.path.join(out, "callgrind-rustc")
    with open(wrapper, "w") as fh:
        fh.write(WRAPPER)
    os.chmod(wrapper, 0o755)
    env = dict(os.environ, CARGO_INCREMENTAL="0", CARGO_PROFILE_DEV_DEBUG="false")
    for k in ("RUSTFLAGS", "CARGO_TARGET_DIR", "RUSTC_WRAPPER"):
        env.pop(k, None)
    target = os.path.join(out, "target-" + os.path.basename(crate))
    build = ["cargo", "build", "-q", "--lib", "--target-dir", target]
    subprocess.run(build, cwd=crate, env=env, check=True)
    os.utime(os.path.join(crate, "src", "lib.rs"))
    result = os.path.join(out, os.path.basename(crate) + ".callgrind")
    subprocess.run(build, cwd=crate, check=True,
                   env=dict(env, RUSTC_WRAPPER=wrapper, PLUGIN_COMPILE_OUT=result))
    with open(result) as fh:
        for line in fh:
            m = re.match(r"(?:summary|totals): (\d+)", line)
            if m:
                return int(m.group(1))
    sys.exit("no total in %s" % result)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(HERE))
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    out = os.path.join(HERE, "out", "plugin-compile-" + os.path.basename(root))
    empty = os.path.join(out, "empty")
    os.makedirs(os.path.join(empty, "src"), exist_ok=True)
    for path, text in (("Cargo.toml", EMPTY_MANIFEST), ("src/lib.rs", EMPTY_LIB)):
        with open(os.path.join(empty, path), "w") as fh:
            fh.write(text)
    ours = instructions(root, out)
    floor = instructions(empty, out)
    print("rustc compiling the proc-macro library, millions of instructions:")
    print()
    print("| crate | instructions |")
    print("|---|---|")
    print("| this plug-in | %.1f |" % (ours / 1e6))
    print("| empty proc-macro crate | %.1f |" % (floor / 1e6))


if __name__ == "__main__":
    main()
