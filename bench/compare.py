#!/usr/bin/env python3
"""Before/after for one change: two copies of the derive crate, measured
interleaved in one invocation (A B A B ...), as bench/run.py does.

    python3 bench/compare.py BEFORE_DIR [AFTER_DIR] [--rounds N] [--k K]

AFTER_DIR defaults to this repository. Figures, each after/before:
  build   clean `cargo build` of the derive crate alone (all cores)
  expand  nightly `-Z time-passes` expand_crate of the derived user crate
          (K structs, F=6, E=200, V=8)
  check   `cargo check` of that user crate
"""

import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ beside the sources

import run as bench  # noqa: E402
import usercrate  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("before")
    ap.add_argument("after", nargs="?", default=bench.REPO)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--k", type=int, default=1000)
    args = ap.parse_args()
    if args.rounds < 5:
        ap.error("--rounds must be at least 5")
    dirs = {"before": bench.snapshot(os.path.abspath(args.before)),
            "after": bench.snapshot(os.path.abspath(args.after))}
    root = os.path.join(bench.OUT, "compare")
    names = {}
    for side, d in dirs.items():
        # One workspace per side: each resolves its own path dependency.
        ws = os.path.join(root, side)
        names[side] = "derived_k%d" % args.k
        usercrate.write_crate(ws, names[side], "derived", args.k, 6, 200, 8, d)
        usercrate.write_workspace(ws, [names[side]])
    env = bench.cargo_env(CARGO_INCREMENTAL="0")

    def clean_build(side):
        target = os.path.join(root, "t-build-" + side)

        def go():
            shutil.rmtree(target, ignore_errors=True)
            return bench.run(["cargo", "build", "-q", "-p", "telvane-derive",
                              "--target-dir", target], cwd=dirs[side], env=env)[0]
        return go

    def expand(side):
        ws = os.path.join(root, side)
        target = os.path.join(ws, "target-nightly")
        bench.run(["cargo", "+nightly", "check", "-q", "--target-dir", target],
                  cwd=ws, env=env)

        def go():
            bench.touch(ws, names[side])
            _, _, err = bench.run(["cargo", "+nightly", "rustc", "-q", "-p", names[side], "--lib",
                                   "--profile", "check", "--target-dir", target, "--",
                                   "-Z", "time-passes"], cwd=ws, env=env)
            return bench.time_passes(err)[0]
        return go

    def check(side):
        ws = os.path.join(root, side)
        target = os.path.join(ws, "target")
        bench.run(["cargo", "check", "-q", "--target-dir", target], cwd=ws, env=env)

        def go():
            bench.touch(ws, names[side])
            return bench.run(["cargo", "check", "-q", "-p", names[side], "--target-dir", target],
                             cwd=ws, env=env)[0]
        return go

    results = []
    for what, make in (("build", clean_build), ("expand", expand), ("check", check)):
        bench.log("compare: %s" % what)
        after, before = make("after"), make("before")
        results.append((what, bench.interleave(args.rounds, what, after, before)))
    print("after: %s\nbefore: %s" % (dirs["after"], dirs["before"]))
    print("| figure | after | before | after/before: median (min..max) |")
    print("|---|---|---|---|")
    for what, r in results:
        print("| %s | %.3f s | %.3f s | %s |" % (
            what, bench.statistics.median(r.a), bench.statistics.median(r.b), r.span()))


if __name__ == "__main__":
    main()
