#!/usr/bin/env python3
"""Where rustc's macro expansion spends its instructions, derive by derive
crate and opt-level: callgrind over `expand_crate` of a user crate's
`cargo check` (K=300 structs of F=6 fields, E=50 enums of V=8 variants).

    python3 bench/expansion_split.py [--opt-levels 0,1,2,3] [--root DIR]

Each row is one user crate, checked with the proc macro built at
`build-override` opt-level N (the plug-in and, for ours, the C++ core at
that level): ours, the syn derive of figure r (`bench/synderive`), and the
impls written out by hand. The instructions of `expand_crate`, split into
the host outside the proc macro (resolving, parsing what it returned), the
host serving the proc macro's bridge calls, the proc macro's own code (the
plug-in and `proc_macro`'s client half) and the C++ core (`telvane_expand`).
Instruction counts do not depend on the machine's load; --root measures
another copy of the crate.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ beside the sources

import serdeproject  # noqa: E402
import usercrate  # noqa: E402

# Runs the user crate's rustc under callgrind, counting inside expand_crate only.
WRAPPER = """#!/bin/sh
rustc=$1; shift
case " $* " in
  *" --crate-name u "*) exec valgrind --tool=callgrind -q --callgrind-out-file="$SPLIT_OUT" \\
      --toggle-collect='*expand_crate*' "$rustc" "$@" ;;
  *) exec "$rustc" "$@" ;;
esac
"""

PARTS = {
    "total": r"PROGRAM TOTALS",
    "client": r"^\?\?\?:<rustc_proc_macro::bridge::client::Client<.*>>::run::<",
    "serving": r"^\?\?\?:<rustc_proc_macro::bridge::server::Dispatcher<"
               r"rustc_expand::proc_macro_server::Rustc>>::dispatch \[",
    "core": r"^\?\?\?:telvane_expand \[",
}


def inclusive(path):
    """The inclusive instructions of each part in a callgrind profile."""
    out = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
                         capture_output=True, text=True, check=True).stdout
    got = dict.fromkeys(PARTS, 0)
    for line in out.splitlines():
        m = re.match(r"\s*([\d,]+) \([\s\d.]+%\)\s+(.*)$", line)
        if not m:
            continue
        for part, pattern in PARTS.items():
            if re.search(pattern, m.group(2)):
                got[part] += int(m.group(1).replace(",", ""))
    return got


def profile(out, root, flavour, opt_level):
    d = os.path.join(out, "%s-O%s" % (flavour, opt_level))
    usercrate.write_crate(d, "u", flavour, 300, 6, 50, 8, root, serdeproject.SYNDERIVE)
    usercrate.write_workspace(d, ["u"])
    serdeproject.write_if_changed(os.path.join(d, ".cargo", "config.toml"), serdeproject.CONFIG)
    wrapper = os.path.join(out, "callgrind-rustc")
    with open(wrapper, "w") as fh:
        fh.write(WRAPPER)
    os.chmod(wrapper, 0o755)
    env = dict(os.environ, CARGO_INCREMENTAL="0",
               CARGO_PROFILE_DEV_BUILD_OVERRIDE_OPT_LEVEL=opt_level)
    for k in ("RUSTFLAGS", "CARGO_TARGET_DIR", "RUSTC_WRAPPER"):
        env.pop(k, None)
    target = os.path.join(d, "target")
    subprocess.run(["cargo", "check", "-q", "--target-dir", target], cwd=d, env=env, check=True)
    os.utime(os.path.join(d, "u", "src", "lib.rs"))
    result = os.path.join(d, "expand.callgrind")
    subprocess.run(["cargo", "check", "-q", "-j1", "--target-dir", target], cwd=d,
                   env=dict(env, RUSTC_WRAPPER=wrapper, SPLIT_OUT=result), check=True)
    return inclusive(result)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--opt-levels", default="0,1,2,3")
    ap.add_argument("--root", default=os.path.dirname(HERE))
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    serdeproject.ensure_sources(lambda *a: print(*a, file=sys.stderr))
    out = os.path.join(HERE, "out", "split-" + os.path.basename(root))
    os.makedirs(out, exist_ok=True)
    print("Instructions in `expand_crate`, `cargo check` of K=300 F=6 E=50 V=8 "
          "(351 derives), millions:")
    print()
    print("| derive | opt-level | expand_crate | host, outside the proc macro | "
          "host, serving its bridge calls | proc macro's own code | C++ core |")
    print("|---|---|---|---|---|---|---|")
    for flavour, label in (("derived", "ours"), ("syn", "syn derive"), ("hand", "hand-written")):
        for level in args.opt_levels.split(","):
            p = profile(out, root, flavour, level)
            own = p["client"] - p["serving"] - p["core"]
            print("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.1f |" % (
                label, level, p["total"] / 1e6, (p["total"] - p["client"]) / 1e6,
                p["serving"] / 1e6, own / 1e6, p["core"] / 1e6), flush=True)
            if flavour == "hand":
                break  # no proc macro: the same at every level


if __name__ == "__main__":
    main()
