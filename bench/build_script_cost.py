#!/usr/bin/env python3
"""What compiling the build script costs: the instructions of the rustc
command cargo runs for it (callgrind), against a minimal build script's.

    python3 bench/build_script_cost.py [--root DIR]

Cargo builds the crate as it builds a registry dependency (no debug info),
once without and once with incremental compilation, and runs the build
script's rustc under callgrind through a RUSTC_WRAPPER; everything else
runs as usual. The floor is a proc-macro crate whose build script only
prints one line for cargo. Each row splits the instructions: resolving and
expanding, the analysis (type checking, borrow checking), rustc's
codegen on its main thread (collecting what to instantiate, making LLVM
IR) and LLVM on its threads (optimising and writing machine code); the
rest is start-up, reading std's metadata and the link. Counts repeat
within 0.05% and do not depend on the machine's load; --root measures
another copy of the crate (before/after).
"""

import argparse
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The build script's compile under callgrind, every other rustc as is.
WRAPPER = """#!/bin/sh
rustc=$1; shift
case " $* " in
  *" --crate-name build_script_main "*)
    exec valgrind --tool=callgrind -q --callgrind-out-file="$COST_OUT" "$rustc" "$@" ;;
esac
exec "$rustc" "$@"
"""

MINIMAL_MANIFEST = """[package]
name = "minimal"
version = "0.1.0"
edition = "2021"
build = "build_script/main.rs"

[lib]
proc-macro = true

[workspace]
"""

MINIMAL_SCRIPT = 'fn main() {\n    println!("cargo:rerun-if-changed=build_script");\n}\n'

# Inclusive costs, each a function no other of them calls.
PARTS = [
    ("resolve", r"\?\?\?:rustc_interface::passes::resolver_for_lowering_raw \["),
    ("analysis", r"\?\?\?:rustc_interface::passes::analysis \["),
    ("codegen", r"\?\?\?:rustc_codegen_ssa::base::codegen_crate::<"),
    ("llvm", r"\?\?\?:<std::thread::lifecycle::spawn_unchecked<<rustc_codegen_llvm::"
             r"LlvmCodegenBackend as"),
]


def measure(crate, package, incremental, work):
    out = os.path.join(work, "%s-%d.cg" % (package, incremental))
    env = dict(os.environ, RUSTC_WRAPPER=os.path.join(work, "wrap.sh"), COST_OUT=out,
               CARGO_INCREMENTAL=str(incremental), CARGO_PROFILE_DEV_DEBUG="false")
    target = os.path.join(work, "target-%s-%d" % (package, incremental))
    subprocess.run(["cargo", "build", "-q", "--target-dir", target, "-p", package],
                   cwd=crate, env=env, check=True, stdout=subprocess.DEVNULL)
    split = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                           capture_output=True, text=True, check=True).stdout
    row = {"total": int(re.search(r"([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", split)
                        .group(1).replace(",", ""))}
    for name, pattern in PARTS:
        m = re.search(r"^\s*([\d,]+) \([^)]*\)\s+" + pattern, split, re.M)
        row[name] = int(m.group(1).replace(",", "")) if m else 0
    row["rest"] = row["total"] - sum(row[name] for name, _ in PARTS)
    return row


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(HERE))
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="bscost-") as work:
        wrap = os.path.join(work, "wrap.sh")
        with open(wrap, "w") as fh:
            fh.write(WRAPPER)
        os.chmod(wrap, 0o755)
        minimal = os.path.join(work, "minimal")
        os.makedirs(os.path.join(minimal, "build_script"))
        os.makedirs(os.path.join(minimal, "src"))
        with open(os.path.join(minimal, "Cargo.toml"), "w") as fh:
            fh.write(MINIMAL_MANIFEST)
        with open(os.path.join(minimal, "build_script", "main.rs"), "w") as fh:
            fh.write(MINIMAL_SCRIPT)
        open(os.path.join(minimal, "src", "lib.rs"), "w").close()
        names = [name for name, _ in PARTS]
        print("| build script | incremental | total | " + " | ".join(names) + " | rest |")
        print("|---|---|---:|" + "---:|" * (len(names) + 1))
        for label, crate, package in [("this crate's", args.root, "telvane-derive"),
                                      ("minimal", minimal, "minimal")]:
            for incremental in (0, 1):
                row = measure(crate, package, incremental, work)
                cells = ["%.1f M" % (row[k] / 1e6) for k in ["total"] + names + ["rest"]]
                print("| %s | %s | %s |" % (label, "yes" if incremental else "no",
                                            " | ".join(cells)))


if __name__ == "__main__":
    main()
