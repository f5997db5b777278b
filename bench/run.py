#!/usr/bin/env python3
"""Compile-time and core benchmarks of telvane-derive.

    python3 bench/run.py            # every figure; each report says how long it took
    python3 bench/run.py --quick    # smaller crates, shorter core runs
    python3 bench/run.py --only r   # one figure (any of a, b, c, d, r)
    python3 bench/run.py --only r --derive-dir /work/main   # another checkout

This machine is shared and noisy, so every figure is a ratio of two runs
interleaved in one invocation (A B A B ..., --rounds of them, at least 5):
the median of the per-round ratios, with their min..max.

  a  clean `cargo build` of the derive crate alone, against an empty
     proc-macro crate (the floor); with all cores and on 2 cores, each as
     built here and as a user gets it from a registry (no incremental
     mode, no debug info for the proc macro); then,
     in builds of their own, where the derive crate's build goes: the
     --timings durations of compiling the build script, running it and compiling
     the plug-in, and each C++ unit's compile time
  b  `cargo check` / `cargo build` of a generated user crate that derives,
     against the same crate with the impls written out by hand (the floor);
     check at several sizes K for the slope
  c  nightly `-Z time-passes`: macro expansion of the derived flavour minus
     the hand-written one, as a share of the hand-written compile
  d  the C++ core alone (Google Benchmark): time per field and heap
     allocations per expansion, for 1 to 10,000 fields or variants
  r  a clean `cargo build` of a project that already builds serde's derive
     (bench/serdeproject.py), with this derive against the same two derives
     written with syn and quote (bench/synderive), on syn's derive-input
     parser and on its full parser: rounds of the three in turn, with all
     cores and on 2; the derive crates alone; then, in builds of their
     own, where each crate's time and CPU go in that build. The public
     crate registry is unreachable, so serde and syn come from Debian's
     Rust sources, which the figure installs with apt-get when missing

It prints a table and a last summary line, writes the results into
docs/performance.md (a to d between the results markers, r between its
own; each block only when its figures were measured) and the plot
docs/check-time.png. Scratch files go to bench/out/, among them the copy
of the crate that is measured (so that edits to the tree during a run do
not rebuild it inside a timed build) and the figures saved for --resume.
"""

import argparse
import json
import os
import pickle
import platform
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
OUT = os.path.join(HERE, "out")
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ beside the sources

import plot  # noqa: E402
import serdeproject  # noqa: E402
import usercrate  # noqa: E402

# a (on 2 cores, as a dependency), b, c (ours over the syn derive), r (wall
# time; r-cpu its CPU): ratios; d: the most time per field may grow from
# one size to the next (x10) and still count as linear, a margin for noise.
TARGETS = {"a": 5.0, "b": 1.03, "c": 0.8, "d": 1.10, "r": 1.0, "r-cpu": 1.1}
# The figure a's target applies to.
A_TARGET = "2 cores, as a dependency"


def log(*args):
    print(*args, file=sys.stderr, flush=True)


LAST_CPU = [0.0]
# The 1-minute load average at each round, for the report's header.
LOADS = []


def note_load():
    LOADS.append(os.getloadavg()[0])
    return LOADS[-1]


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(cmd, cwd=None, env=None, check=True):
    """Runs cmd with its output kept aside; returns (seconds, stdout, stderr).
    LAST_CPU[0] is set to the CPU seconds its processes used: other load on
    the machine inflates that much less than the wall time."""
    cpu = children_cpu()
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    LAST_CPU[0] = children_cpu() - cpu
    if check and p.returncode != 0:
        sys.exit("command failed (%d): %s\n%s\n%s" % (p.returncode, " ".join(cmd),
                                                    p.stdout[-3000:], p.stderr[-3000:]))
    return elapsed, p.stdout, p.stderr


class Ratio:
    """Per-round ratios of A over B, and the raw values behind them."""

    def __init__(self, name):
        self.name = name
        self.a, self.b, self.ratios, self.cpu_ratios = [], [], [], []

    def add(self, a, b, ratio=None, cpu_ratio=None):
        self.a.append(a)
        self.b.append(b)
        self.ratios.append(a / b if ratio is None else ratio)
        if cpu_ratio is not None:
            self.cpu_ratios.append(cpu_ratio)

    @property
    def median(self):
        return statistics.median(self.ratios)

    def span(self, fmt="%.3f"):
        return (fmt + " (" + fmt + ".." + fmt + ")") % (
            self.median, min(self.ratios), max(self.ratios))

    def cpu_span(self, fmt="%.3f"):
        if not self.cpu_ratios:
            return "-"
        return (fmt + " (" + fmt + ".." + fmt + ")") % (
            statistics.median(self.cpu_ratios), min(self.cpu_ratios), max(self.cpu_ratios))


def interleave(rounds, name, first, second, ratio=None):
    """Runs first() and second() alternately; each returns a number."""
    r = Ratio(name)
    for i in range(rounds):
        a = first()
        cpu_a = LAST_CPU[0]
        b = second()
        cpu_b = LAST_CPU[0]
        r.add(a, b, None if ratio is None else ratio(a, b),
              cpu_a / cpu_b if ratio is None and cpu_b > 0 else None)
        log("  %s round %d: %s / %s (cpu %.3f / %.3f, load %.1f)" % (
            name, i + 1, fmt_value(a), fmt_value(b), cpu_a, cpu_b, note_load()))
    return r


def fmt_value(v):
    if isinstance(v, tuple):
        return "(" + ", ".join("%.3f" % x for x in v) + ")"
    return "%.3f" % v


# What of the derive crate the measurements build.
CRATE_FILES = ["Cargo.toml", "Cargo.lock", "README.md", "build_script", "src", "core", "test-doubles"]


def snapshot(derive_dir):
    """A copy of the derive crate under bench/out/, measured instead of the
    tree itself: an edit made there during a run would otherwise rebuild
    the crate inside a timed build. Unchanged files keep their times, so a
    second run reuses the builds of the first."""
    dest = os.path.join(OUT, "snapshot-" + os.path.basename(derive_dir.rstrip("/")))
    for name in CRATE_FILES:
        src = os.path.join(derive_dir, name)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(dest, name), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns("target"),
                            copy_function=copy_if_changed)
        elif os.path.exists(src):
            os.makedirs(dest, exist_ok=True)
            copy_if_changed(src, os.path.join(dest, name))
    return dest


def copy_if_changed(src, dst):
    with open(src, "rb") as fh:
        data = fh.read()
    if os.path.exists(dst):
        with open(dst, "rb") as fh:
            if fh.read() == data:
                return dst
    shutil.copy2(src, dst)
    return dst


def cargo_env(**extra):
    env = dict(os.environ)
    # Cargo's own settings from the calling shell must not leak in.
    for k in list(env):
        if k.startswith("CARGO_BUILD_") or k in ("RUSTFLAGS", "CARGO_TARGET_DIR"):
            del env[k]
    env.update(extra)
    return env


# ---------------------------------------------------------------- a -------

EMPTY_MANIFEST = """[package]
name = "empty_proc_macro"
version = "0.0.0"
edition = "2021"
publish = false

[lib]
proc-macro = true

[workspace]
"""


def bench_a(args, results):
    base = os.path.join(OUT, "a")
    empty = os.path.join(base, "empty")
    os.makedirs(os.path.join(empty, "src"), exist_ok=True)
    with open(os.path.join(empty, "Cargo.toml"), "w") as fh:
        fh.write(EMPTY_MANIFEST)
    with open(os.path.join(empty, "src", "lib.rs"), "w") as fh:
        fh.write("//! The floor: a proc-macro crate with nothing in it.\nextern crate proc_macro;\n")
    env = cargo_env()

    # Built as a user gets it, from a registry: cargo compiles a dependency
    # without incremental mode, and a proc macro without debug info.
    as_dependency = cargo_env(CARGO_INCREMENTAL="0", CARGO_PROFILE_DEV_DEBUG="false")

    def clean_build(cwd, target, extra, prefix, env):
        def go():
            shutil.rmtree(target, ignore_errors=True)
            cmd = prefix + ["cargo", "build", "-q", "--target-dir", target] + extra
            return run(cmd, cwd=cwd, env=env)[0]
        return go

    for label, prefix, jobs in (("many", [], []),
                                ("2 cores", ["taskset", "-c", "0,1"], ["-j", "2"])):
        for mode, mode_env in (("", env), (", as a dependency", as_dependency)):
            log("a: clean build, %s%s" % (label, mode))
            derive = clean_build(args.derive_dir, os.path.join(base, "t-derive"),
                                 ["-p", "telvane-derive"] + jobs, prefix, mode_env)
            floor = clean_build(empty, os.path.join(base, "t-empty"), jobs, prefix,
                                mode_env)
            derive()  # the first build of a session warms the file cache
            results["a " + label + mode] = interleave(args.rounds, "a " + label + mode,
                                                      derive, floor)
        results["a parts " + label] = build_parts(args, os.path.join(base, "t-parts"),
                                                  prefix, jobs, env)


# Prints the unit's source, start and end times, then runs the compiler.
RECORDER = """#!/bin/sh
start=$(date +%s.%N)
"${TELVANE_BENCH_CXX:-c++}" "$@"
rc=$?
for a in "$@"; do case $a in *.cpp) src=$a ;; esac; done
echo "$(basename "$src") $start $(date +%s.%N)" >>"$TELVANE_BENCH_LOG"
exit $rc
"""


def timings_units(target):
    """The units of a `cargo build --timings` report, by their label."""
    with open(os.path.join(target, "cargo-timings", "cargo-timing.html")) as fh:
        html = fh.read()
    start = html.index("UNIT_DATA = ") + len("UNIT_DATA = ")
    units = json.loads(html[start:html.index("];", start) + 1])
    return {(u["target"].strip() or "lib"): u["duration"] for u in units}


def build_parts(args, target, prefix, jobs, env):
    """Where a clean build of the derive crate goes: the three --timings
    durations (compiling the build script, running it, compiling the plug-in), then,
    in builds of their own, each C++ unit's compile time as the build script runs
    it (a stand-in compiler records start and end, a few ms more per unit).
    Medians over the rounds."""
    parts = {"build-script": [], "build-script (run)": [], "lib": []}
    for _ in range(args.rounds):
        shutil.rmtree(target, ignore_errors=True)
        run(prefix + ["cargo", "build", "-q", "--timings", "-p", "telvane-derive",
                      "--target-dir", target] + jobs, cwd=args.derive_dir, env=env)
        got = timings_units(target)
        for k in parts:
            parts[k].append(got[k])
    recorder = os.path.join(OUT, "record-cxx")
    with open(recorder, "w") as fh:
        fh.write(RECORDER)
    os.chmod(recorder, 0o755)
    log_path = os.path.join(OUT, "record-cxx.log")
    units = {}
    for _ in range(args.rounds):
        shutil.rmtree(target, ignore_errors=True)
        if os.path.exists(log_path):
            os.remove(log_path)
        run(prefix + ["cargo", "build", "-q", "-p", "telvane-derive", "--target-dir", target]
            + jobs, cwd=args.derive_dir,
            env=dict(env, CXX=recorder, TELVANE_BENCH_CXX=env.get("CXX", "c++"),
                     TELVANE_BENCH_LOG=log_path))
        with open(log_path) as fh:
            for line in fh:
                name, t0, t1 = line.split()
                units.setdefault(name, []).append(float(t1) - float(t0))
    out = {k: statistics.median(v) for k, v in parts.items()}
    out["units"] = {k: statistics.median(v) for k, v in units.items()}
    log("  a parts: " + ", ".join("%s %.3f" % (k, v) for k, v in out.items() if k != "units"))
    return out


# ---------------------------------------------------------------- b, c ----

# Figure c's user crates: ours, the hand-written impls, the syn derive.
C_FLAVOURS = ("derived", "hand", "syn")


def crate_name(flavour, k):
    return "%s_k%d" % (flavour, k)


def prepare_user(args):
    root = os.path.join(OUT, "user" if args.measured == REPO
                        else "user-" + os.path.basename(args.measured))
    members = []
    for k in sorted(set(args.slope + [args.k])):
        for flavour in C_FLAVOURS:
            if flavour == "syn" and k != args.k:
                continue
            name = crate_name(flavour, k)
            usercrate.write_crate(root, name, flavour, k, args.f, args.e, args.v,
                                  args.derive_dir, snapshot_synderive())
            members.append(name)
    usercrate.write_workspace(root, members)
    # The syn derive's dependencies come from Debian's sources, as in r.
    serdeproject.ensure_sources(log)
    serdeproject.write_if_changed(os.path.join(root, ".cargo", "config.toml"),
                                  serdeproject.CONFIG)
    return root


def snapshot_synderive():
    """A copy of the syn derive, taken as the derive crate is (snapshot)."""
    synderive = os.path.join(OUT, "snapshot-synderive")
    shutil.copytree(serdeproject.SYNDERIVE, synderive, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("target", "Cargo.lock"),
                    copy_function=copy_if_changed)
    return synderive


def touch(root, name):
    os.utime(os.path.join(root, name, "src", "lib.rs"))


def bench_b(args, results, root):
    # Incremental off: each timed run compiles the user crate in full, and
    # nothing but the user crate (the dependencies stay built).
    env = cargo_env(CARGO_INCREMENTAL="0")
    target = os.path.join(root, "target")
    log("b: building the dependencies")
    for k in sorted(set(args.slope + [args.k])):
        for flavour in ("derived", "hand"):
            for mode in ("check", "build"):
                if mode == "build" and k != args.k:
                    continue
                run(["cargo", mode, "-q", "-p", crate_name(flavour, k),
                     "--target-dir", target], cwd=root, env=env)

    def timed(mode, flavour, k):
        def go():
            touch(root, crate_name(flavour, k))
            return run(["cargo", mode, "-q", "-p", crate_name(flavour, k),
                        "--target-dir", target], cwd=root, env=env)[0]
        return go

    for mode in ("check", "build"):
        key = "b %s K=%d" % (mode, args.k)
        log("b: %s" % key)
        results[key] = interleave(args.rounds, key, timed(mode, "derived", args.k),
                                  timed(mode, "hand", args.k))
    for k in args.slope:
        if k == args.k:
            continue
        key = "b check K=%d" % k
        log("b: %s" % key)
        results[key] = interleave(args.rounds, key, timed("check", "derived", k),
                                  timed("check", "hand", k))


def time_passes(stderr):
    """The seconds of expand_crate and of the whole compile."""
    found = {}
    for line in stderr.splitlines():
        m = re.match(r"time:\s*([\d.]+);.*\s(\S+)$", line)
        if m and m.group(2) in ("expand_crate", "total"):
            found[m.group(2)] = float(m.group(1))
    if "expand_crate" not in found or "total" not in found:
        sys.exit("no time-passes figures in:\n" + stderr[-2000:])
    return found["expand_crate"], found["total"]


def bench_c(args, results, root):
    # Debian's proc-macro2, which the syn derive needs, would turn on a
    # nightly-only feature today's nightly no longer has.
    env = cargo_env(CARGO_INCREMENTAL="0", CARGO_ENCODED_RUSTFLAGS="-Zallow-features=")
    target = os.path.join(root, "target-nightly")
    log("c: building the dependencies with nightly")
    for flavour in C_FLAVOURS:
        run(["cargo", "+nightly", "check", "-q", "-p", crate_name(flavour, args.k),
             "--target-dir", target], cwd=root, env=env)

    def passes(flavour):
        name = crate_name(flavour, args.k)
        touch(root, name)
        _, _, err = run(["cargo", "+nightly", "rustc", "-q", "-p", name, "--lib",
                         "--profile", "check", "--target-dir", target, "--",
                         "-Z", "time-passes"], cwd=root, env=env)
        return time_passes(err)

    share = Ratio("c expansion share K=%d" % args.k)
    against = Ratio("c ours/syn K=%d" % args.k)
    log("c: expand_crate, K=%d, %s in turn" % (args.k, ", ".join(C_FLAVOURS)))
    for i in range(args.rounds):
        got = {f: passes(f) for f in C_FLAVOURS}
        d, h, y = got["derived"], got["hand"], got["syn"]
        share.add(d, h, (d[0] - h[0]) / h[1])
        against.add(d[0], y[0])
        log("  c round %d: %s (load %.1f)" % (i + 1, ", ".join(
            "%s %s" % (f, fmt_value(v)) for f, v in got.items()), note_load()))
    results[share.name] = share
    results[against.name] = against


# ---------------------------------------------------------------- d -------

def build_core_bench():
    build = os.path.join(REPO, "build", "bench")
    # Checks off: the core measured as the crate ships it.
    common = ["-DCMAKE_BUILD_TYPE=Release", "-DTELVANE_TESTS=OFF", "-DTELVANE_BENCH=ON",
              "-DTELVANE_CHECKS=OFF"]
    cache = os.path.join(build, "CMakeCache.txt")
    if not os.path.exists(cache):
        # The whole project when it configures (it also builds the tools);
        # otherwise the benchmark's own project beside the core's sources.
        t, out, err = run(["cmake", "-S", REPO, "-B", build] + common, check=False)
        if "Generating done" not in out or "Error" in err:
            shutil.rmtree(build, ignore_errors=True)
            run(["cmake", "-S", HERE, "-B", build, "-DCMAKE_BUILD_TYPE=Release"])
    run(["cmake", "--build", build, "--target", "telvane_core_bench", "-j",
         str(os.cpu_count() or 2)])
    # In bench/ of the build tree when the whole project was configured.
    for exe in (os.path.join(build, "bench", "telvane_core_bench"),
                os.path.join(build, "telvane_core_bench")):
        if os.path.exists(exe):
            return exe
    sys.exit("telvane_core_bench was not built in " + build)


# glibc hands the top of an otherwise empty heap back to the system once
# more than 128 KB of it is free, and takes it back on the next expansion:
# in this loop, around 100 fields, every iteration pays page faults that a
# compiler's large, busy heap does not. So d runs twice per round: with
# glibc's defaults, and with a heap kept as a long-running host keeps it.
HOST_HEAP = {"MALLOC_TRIM_THRESHOLD_": str(256 << 20),
             "MALLOC_MMAP_THRESHOLD_": str(256 << 20)}
D_MODES = (("d", {}), ("d host heap", HOST_HEAP))


def bench_d(args, results):
    log("d: building the core benchmark")
    exe = build_core_bench()
    sizes = [1, 10, 100, 1000, 10000]
    rounds = {key: [] for key, _ in D_MODES}
    for i in range(args.rounds):
        for key, heap in D_MODES:
            _, out, _ = run([exe, "--benchmark_format=json",
                             "--benchmark_min_time=%g" % args.min_time],
                            env=dict(os.environ, **heap))
            per = {}
            for b in json.loads(out)["benchmarks"]:
                derive, n = b["name"].split("/")
                per[(derive, int(n))] = {
                    "ns": 1e9 / b["items_per_second"],
                    "allocs": b["allocs"], "bytes": b["alloc_bytes"],
                    "in": b["in_tokens"], "out": b["out_tokens"]}
            rounds[key].append(per)
            log("  %s round %d: %s" % (key, i + 1, ", ".join(
                "%s/%d %.0f ns" % (d[3:], n, v["ns"])
                for (d, n), v in sorted(per.items()))))
    for key, _ in D_MODES:
        d = {}
        for derive in ("BM_LabelSet", "BM_LabelValue"):
            for n in sizes:
                ns = [r[(derive, n)]["ns"] for r in rounds[key]]
                d[(derive, n)] = dict(rounds[key][0][(derive, n)],
                                      ns=statistics.median(ns),
                                      ns_min=min(ns), ns_max=max(ns))
                if n > 1:
                    g = Ratio("%s growth %d" % (derive, n))
                    for r in rounds[key]:
                        g.add(r[(derive, n)]["ns"], r[(derive, n // 10)]["ns"])
                    d[(derive, n)]["growth"] = g
        results[key] = d


# ---------------------------------------------------------------- r -------

class Contest:
    """Rounds of several builds run in turn: per flavour the (wall, CPU)
    of each round, and ours over each other flavour, per round."""

    def __init__(self, name, flavours):
        self.name = name
        self.runs = {f: [] for f in flavours}

    def add(self, flavour, wall, cpu):
        self.runs[flavour].append((wall, cpu))

    def spread(self, flavour, which, fmt="%.2f"):
        vals = [r[which] for r in self.runs[flavour]]
        return (fmt + " s (" + fmt + ".." + fmt + ")") % (
            statistics.median(vals), min(vals), max(vals))

    def ratio(self, other):
        """Ours over `other`: a Ratio of wall times with the CPU ratios."""
        r = Ratio("%s ours/%s" % (self.name, other))
        for (wa, ca), (wb, cb) in zip(self.runs["ours"], self.runs[other]):
            r.add(wa, wb, cpu_ratio=ca / cb if cb > 0 else None)
        return r


def contest(rounds, name, builds):
    """Runs the builds, a list of (flavour, function), in turn, `rounds`
    times; each function returns its wall time and leaves its CPU time in
    LAST_CPU."""
    c = Contest(name, [f for f, _ in builds])
    for i in range(rounds):
        got = []
        for flavour, go in builds:
            wall = go()
            c.add(flavour, wall, LAST_CPU[0])
            got.append("%s %.3f (cpu %.3f)" % (flavour, wall, LAST_CPU[0]))
        log("  %s round %d: %s (load %.1f)" % (name, i + 1, ", ".join(got), note_load()))
    return c


# A stand-in for a tool that runs it and appends one line to
# $TELVANE_BENCH_LOG: the tool, what it built ("" for cargo's queries of
# rustc), its wall and CPU seconds (its process and everything it waited
# for, the linker or assembler too) and the stand-in's own CPU seconds.
# It runs the tool with fork and exec so that the jobserver's descriptors
# stay open; for rustc, cargo passes the real compiler as the first argument.
TOOL_RECORDER = """#!/usr/bin/env python3
import os, resource, sys, time
KIND, REAL = %r, %r
argv = sys.argv[1:] if KIND == "rustc" else [REAL] + sys.argv[1:]
start = time.perf_counter()
pid = os.fork()
if pid == 0:
    try:
        os.execvp(argv[0], argv)
    finally:
        os._exit(127)
_, status, ru = os.wait4(pid, 0)
wall = time.perf_counter() - start
args = sys.argv[1:]
label = None
if KIND == "rustc" and "--crate-name" in args:
    crate = args[args.index("--crate-name") + 1]
    label = os.environ.get("CARGO_PKG_NAME", crate)
    if crate.startswith("build_script_"):
        label += " build-script"
elif KIND == "cxx":
    label = next((os.path.basename(a) for a in args if a.endswith(".cpp")), "cxx")
elif KIND == "ar":
    label = "ar"
me = resource.getrusage(resource.RUSAGE_SELF)
with open(os.environ["TELVANE_BENCH_LOG"], "a") as fh:
    fh.write("%%s\\t%%s\\t%%.4f\\t%%.4f\\t%%.4f\\n" %% (
        KIND, label or "", wall, ru.ru_utime + ru.ru_stime, me.ru_utime + me.ru_stime))
sys.exit(os.waitstatus_to_exitcode(status))
"""


def tool_recorders():
    paths = {}
    for kind, real in (("rustc", None), ("cxx", os.environ.get("CXX", "c++")),
                       ("ar", os.environ.get("AR", "ar"))):
        path = os.path.join(OUT, "r-record-" + kind)
        with open(path, "w") as fh:
            fh.write(TOOL_RECORDER % (kind, real))
        os.chmod(path, 0o755)
        paths[kind] = path
    return paths


def timings_by_crate(target):
    """(start, duration) of each unit of a `cargo build --timings` report,
    by crate and unit ("lib", "build-script", "build-script (run)")."""
    with open(os.path.join(target, "cargo-timings", "cargo-timing.html")) as fh:
        html = fh.read()
    start = html.index("UNIT_DATA = ") + len("UNIT_DATA = ")
    units = json.loads(html[start:html.index("];", start) + 1])
    return {(u["name"], u["target"].strip() or "lib"): (u["start"], u["duration"])
            for u in units}


def project_parts(args, projects, flavours, prefix, jobs, env, targets):
    """Where each crate's time and CPU go in a clean build of the project,
    per flavour, medians of args.rounds builds each, the flavours in turn:
    the --timings start and duration of every unit; then, in builds of
    their own through recording stand-ins for rustc, the C++ compiler and
    ar, every compile's wall and CPU time; `rest`, the CPU of those builds
    outside the recorded compiles and the stand-ins themselves."""
    timings = {f: {} for f in flavours}
    rest = {f: [] for f in flavours}
    for _ in range(args.rounds):
        for f in flavours:
            target = targets[f] + "-timings"
            shutil.rmtree(target, ignore_errors=True)
            run(prefix + ["cargo", "build", "-q", "--timings", "--target-dir", target] + jobs,
                cwd=projects[f], env=env)
            for k, v in timings_by_crate(target).items():
                timings[f].setdefault(k, []).append(v)
    tools = tool_recorders()
    log_path = os.path.join(OUT, "r-record.log")
    tool_env = dict(env, RUSTC_WRAPPER=tools["rustc"], CXX=tools["cxx"], AR=tools["ar"],
                    TELVANE_BENCH_LOG=log_path)
    cpu = {f: {} for f in flavours}
    for _ in range(args.rounds):
        for f in flavours:
            target = targets[f] + "-tools"
            shutil.rmtree(target, ignore_errors=True)
            if os.path.exists(log_path):
                os.remove(log_path)
            run(prefix + ["cargo", "build", "-q", "--target-dir", target] + jobs,
                cwd=projects[f], env=tool_env)
            outside = LAST_CPU[0]
            per = {}
            with open(log_path) as fh:
                for line in fh:
                    kind, label, wall, used, own = line.rstrip("\n").split("\t")
                    outside -= float(own)
                    if not label:
                        continue
                    outside -= float(used)
                    w, c = per.get((kind, label), (0.0, 0.0))
                    per[(kind, label)] = (w + float(wall), c + float(used))
            rest[f].append(outside)
            for k, v in per.items():
                cpu[f].setdefault(k, []).append(v)
    med = statistics.median
    out = {}
    for f in flavours:
        out[f] = {
            "rest": med(rest[f]),
            "timings": {k: (med(s for s, _ in v), med(d for _, d in v))
                        for k, v in timings[f].items()},
            "tools": {k: (med(w for w, _ in v), med(c for _, c in v))
                      for k, v in cpu[f].items()},
        }
    return out


def bench_r(args, results):
    serdeproject.ensure_sources(log)
    flavours = serdeproject.FLAVOURS
    root = os.path.join(OUT, "r" if args.measured == REPO
                        else "r-" + os.path.basename(args.measured))
    synderive = snapshot_synderive()
    log("r: checking that the flavours expand the project alike (nightly)")
    size = serdeproject.verify(root, args.derive_dir, synderive)
    log("  the same %d bytes of expanded program for all flavours" % size)
    results["r versions"] = serdeproject.versions()
    projects = {f: serdeproject.write(root, f, args.derive_dir, synderive) for f in flavours}
    # As a user gets it: the project's dependencies come from a registry,
    # which cargo compiles without incremental mode, and a proc macro
    # without debug info; the same for every crate, as in figure a.
    env = cargo_env(CARGO_INCREMENTAL="0", CARGO_PROFILE_DEV_DEBUG="false")
    packages = {"ours": "telvane-derive", "syn-derive": "synderive", "syn-full": "synderive"}

    def clean_build(flavour, target, prefix, extra):
        def go():
            shutil.rmtree(target, ignore_errors=True)
            return run(prefix + ["cargo", "build", "-q", "--target-dir", target] + extra,
                       cwd=projects[flavour], env=env)[0]
        return go

    for label, prefix, jobs in (("many", [], []),
                                ("2 cores", ["taskset", "-c", "0,1"], ["-j", "2"])):
        targets = {f: os.path.join(root, f, "t-" + label.replace(" ", "")) for f in flavours}
        builds = [(f, clean_build(f, targets[f], prefix, jobs)) for f in flavours]
        log("r: clean build of the project, %s" % label)
        for _, go in builds:
            go()  # the first builds of a session warm the file cache
        results["r " + label] = contest(args.rounds, "r " + label, builds)
        log("r: clean build of the derive crate alone, %s" % label)
        alone = [(f, clean_build(f, targets[f] + "-alone", prefix,
                                 jobs + ["-p", packages[f]])) for f in flavours]
        results["r alone " + label] = contest(args.rounds, "r alone " + label, alone)
        if label == "many" or not args.quick:
            log("r: where the time goes, %s" % label)
            results["r parts " + label] = project_parts(args, projects, flavours, prefix,
                                                        jobs, env, targets)
    results["r expanded bytes"] = size


# ---------------------------------------------------------------- report --

def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as fh:
            for line in fh:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass

    def version(cmd):
        try:
            return subprocess.run(cmd, capture_output=True, text=True).stdout.strip().splitlines()[0]
        except (OSError, IndexError):
            return "unavailable"

    return {"nproc": str(os.cpu_count()), "cpu": cpu, "os": platform.platform(),
            "rustc": version(["rustc", "--version"]),
            "nightly": version(["rustc", "+nightly", "--version"]),
            "cxx": version([os.environ.get("CXX", "c++"), "--version"])}


def verdict(ok):
    return "meets" if ok else "MISSES"


def run_header(args, started):
    m = machine()
    loads = LOADS or [args.load_start]
    return ("Run of %s, %s mode, %d rounds, %.0f s%s, %s. Machine: %s cores (nproc), %s; "
            "%s; %s; nightly %s; C++ %s. Load average (1 min) %.1f at the start, "
            "%.1f..%.1f over the rounds, %.1f at the end: other work shares this machine." % (
                time.strftime("%Y-%m-%d %H:%M"), "quick" if args.quick else "full",
                args.rounds, time.time() - started,
                "" if args.measured == REPO else ", derive crate " + args.measured,
                profile_name(args), m["nproc"], m["cpu"], m["os"],
                m["rustc"], m["nightly"], m["cxx"], args.load_start, min(loads), max(loads),
                os.getloadavg()[0]))


def profile_name(args):
    if args.opt_level is None:
        return "the default profile"
    return "`[profile.dev.build-override] opt-level = %s`" % args.opt_level


def report(args, results, started):
    lines = []
    summary = []
    lines.append(run_header(args, started))
    lines.append("")
    lines.append("| figure | A | B (floor) | wall-time ratio A/B: median (min..max) "
                 "| target | CPU-time ratio: median (min..max) |")
    lines.append("|---|---|---|---|---|---|")

    def row(key, what, target, fmt="%.3f"):
        r = results[key]
        lines.append("| %s | %.2f s | %.2f s | %s | %s | %s |" % (
            what, statistics.median(r.a), statistics.median(r.b), r.span(fmt), target,
            r.cpu_span(fmt)))

    for label in ("many", "2 cores", "many, as a dependency", A_TARGET):
        key = "a " + label
        if key in results:
            row(key, "a. clean build, derive crate vs empty proc-macro crate, %s" % label,
                "<= %.1fx" % TARGETS["a"] if label == A_TARGET else "(reported)", "%.2f")
    if "a " + A_TARGET in results:
        a = results["a " + A_TARGET].median
        summary.append("a=%.2fx on %s %s" % (a, A_TARGET, verdict(a <= TARGETS["a"])))
    parts_lines = []
    for label in ("many", "2 cores"):
        p = results.get("a parts " + label)
        if p:
            parts_lines.append(
                "| %s | %.2f s | %.2f s | %.2f s | %s |" % (
                    label, p["build-script"], p["build-script (run)"], p["lib"],
                    ", ".join("%s %.2f s" % (k, v) for k, v in sorted(
                        p["units"].items(), key=lambda kv: -kv[1]))))
    kb = "b check K=%d" % args.k
    for key in sorted((k for k in results if k.startswith("b ")),
                      key=lambda k: (k.split()[1] != "check", int(k.split("K=")[1]))):
        mode, k = key.split()[1], int(key.split("K=")[1])
        row(key, "b. cargo %s, user crate K=%d F=%d E=%d V=%d, derived vs hand-written"
            % (mode, k, args.f, args.e, args.v),
            "<= %.2fx" % TARGETS["b"] if mode == "check" else "(reported)")
    if kb in results:
        worst_b = max(results[k].median for k in results if k.startswith("b check"))
        summary.append("b=%.3fx at K=%d (worst check over K %.3fx) %s" % (
            results[kb].median, args.k, worst_b, verdict(worst_b <= TARGETS["b"])))
    kc = "c expansion share K=%d" % args.k
    if kc in results:
        r = results[kc]
        lines.append("| c. expand_crate, derived minus hand-written, over the hand-written "
                     "compile (K=%d) | %.3f s expand of %.2f s | %.3f s expand of %.2f s | "
                     "%.2f%% (%.2f..%.2f%%) | (reported) | - |" % (
                         args.k, statistics.median(x[0] for x in r.a),
                         statistics.median(x[1] for x in r.a),
                         statistics.median(x[0] for x in r.b),
                         statistics.median(x[1] for x in r.b),
                         100 * r.median, 100 * min(r.ratios), 100 * max(r.ratios)))
    ks = "c ours/syn K=%d" % args.k
    if ks in results:
        r = results[ks]
        lines.append("| c. expand_crate, ours vs the syn derive (`bench/synderive`), same "
                     "profile (K=%d) | %.3f s | %.3f s | %s | <= %.1fx | - |" % (
                         args.k, statistics.median(r.a), statistics.median(r.b), r.span(),
                         TARGETS["c"]))
        summary.append("c=%.3fx the syn derive's expansion %s" % (
            r.median, verdict(r.median <= TARGETS["c"])))
    if parts_lines:
        parts_head = [
            "", "a, where the derive crate's clean build goes (`cargo build --timings`, "
            "median of %d; each C++ unit's compile time as the build script runs it, from a "
            "recording stand-in compiler in builds of their own):" % args.rounds, "",
            "| cores | compiling the build script | running it (the C++ step) "
            "| compiling the plug-in | C++ units |", "|---|---|---|---|---|"]
        lines.extend(parts_head + parts_lines)
    for key, caption in (("d", "with glibc's default heap"),
                         ("d host heap", "with the heap kept as a long-running "
                          "host keeps it (`%s`)" % " ".join(
                              "%s=%s" % kv for kv in sorted(HOST_HEAP.items())))):
        if key not in results:
            continue
        d = results[key]
        lines.append("")
        lines.append("The C++ core alone, %s (telvane_expand, Google Benchmark, %s s per "
                     "benchmark per round). Growth: time per item at N over time per item "
                     "at N/10, per round; linear means no growth above %.2fx." % (
                         caption, args.min_time, TARGETS["d"]))
        lines.append("")
        lines.append("| derive | N | in tokens | out tokens | ns per item: median (min..max) "
                     "| growth vs N/10: median (min..max) | heap allocations | bytes |")
        lines.append("|---|---|---|---|---|---|---|---|")
        worst = 0.0
        for (derive, n), v in sorted(d.items()):
            g = v.get("growth")
            if g is not None:
                worst = max(worst, g.median)
            lines.append("| %s | %d | %d | %d | %.1f (%.1f..%.1f) | %s | %d | %d |" % (
                "EncodeLabelSet" if derive == "BM_LabelSet" else "EncodeLabelValue",
                n, v["in"], v["out"], v["ns"], v["ns_min"], v["ns_max"],
                g.span("%.2f") if g else "-", v["allocs"], v["bytes"]))
        summary.append("%s=max growth %.2fx %s" % (
            key.replace(" ", "-"), worst, verdict(worst <= TARGETS["d"])))
    return lines, "SUMMARY: " + "; ".join(summary)


def report_r(args, results):
    """The lines of figure r and its part of the summary line."""
    if "r many" not in results:
        return [], []
    flavours = serdeproject.FLAVOURS
    v = results["r versions"]
    lines = ["A clean `cargo build` of a project that already builds serde's derive: "
             "50 structs of 6 fields deriving `Serialize` and `EncodeLabelSet` (the field "
             "kinds of b), one enum of 8 variants deriving `Serialize` and "
             "`EncodeLabelValue`; serde %s, serde_derive %s, syn %s, quote %s, proc-macro2 "
             "%s, unicode-ident %s (Debian's sources). The label derives: ours; "
             "`bench/synderive` on syn's derive-input parser (syn-derive); the same on "
             "syn's full parser (syn-full). All three expand the project to the same "
             "program (%d bytes, nightly `-Zunpretty=expanded`). Every crate is built as "
             "cargo builds a registry dependency (`CARGO_INCREMENTAL=0 "
             "CARGO_PROFILE_DEV_DEBUG=false`); "
             "%d rounds of ours, syn-derive, syn-full in turn; CPU is user + system of cargo "
             "and all it runs." % (v["serde"], v["serde_derive"], v["syn"], v["quote"],
                                   v["proc-macro2"], v["unicode-ident"],
                                   results["r expanded bytes"], args.rounds),
             "",
             "| build | cores | derive | wall: median (min..max) | CPU: median (min..max) |",
             "|---|---|---|---|---|"]
    builds = (("project", "r "), ("derive crate alone (`-p`)", "r alone "))
    for what, key in builds:
        for label in ("many", "2 cores"):
            c = results.get(key + label)
            if c is None:
                continue
            for f in flavours:
                lines.append("| %s | %s | %s | %s | %s |" % (
                    what, label, f, c.spread(f, 0), c.spread(f, 1)))
    lines += ["", "Ours over each contestant, per round: median (min..max); target for the "
              "project's wall time <= %.2fx, its CPU time <= %.2fx." % (
                  TARGETS["r"], TARGETS["r-cpu"]), "",
              "| build | cores | ours/syn-derive: wall | CPU | ours/syn-full: wall | CPU |",
              "|---|---|---|---|---|---|"]
    summary = []
    for what, key in builds:
        for label in ("many", "2 cores"):
            c = results.get(key + label)
            if c is None:
                continue
            d, f = c.ratio("syn-derive"), c.ratio("syn-full")
            lines.append("| %s | %s | %s | %s | %s | %s |" % (
                what, label, d.span(), d.cpu_span(), f.span(), f.cpu_span()))
            if key == "r ":
                summary.append((label, d))
    worst = max(d.median for _, d in summary)
    worst_cpu = max(statistics.median(d.cpu_ratios) for _, d in summary)
    summary_text = "r=ours/syn-derive wall %s %s; CPU %s %s" % (
        ", ".join("%.3fx %s" % (d.median, label) for label, d in summary),
        verdict(worst <= TARGETS["r"]),
        ", ".join("%.3fx" % statistics.median(d.cpu_ratios) for _, d in summary),
        verdict(worst_cpu <= TARGETS["r-cpu"]))
    for label in ("many", "2 cores"):
        p = results.get("r parts " + label)
        if p:
            lines += [""] + parts_r_lines(args, p, label)
    return lines, [summary_text]


def parts_r_lines(args, parts, label):
    flavours = serdeproject.FLAVOURS
    lines = ["Where the time goes, %s: per unit of the project's build, its start and "
             "duration in `cargo build --timings` and, in builds of their own through "
             "recording stand-ins, its compilers' CPU seconds (rustc with its linker; for "
             "our build script's run, the C++ compiler and `ar` it runs); medians of %d "
             "builds each." % ("all cores" if label == "many" else "on 2 cores", args.rounds),
             "",
             "| crate | unit | " + " | ".join(flavours) + " |",
             "|---" * (2 + len(flavours)) + "|"]
    units = set()
    for f in flavours:
        units |= set(parts[f]["timings"])

    def cpu_of(f, name, unit):
        tools = parts[f]["tools"]
        if unit == "build-script (run)":
            if name != "telvane-derive":
                return None
            return sum(c for (k, _), (_, c) in tools.items() if k in ("cxx", "ar"))
        label = name + (" build-script" if unit == "build-script" else "")
        got = tools.get(("rustc", label))
        return got[1] if got else None

    def first_start(unit):
        return min(parts[f]["timings"][unit][0] for f in flavours
                   if unit in parts[f]["timings"])

    for name, unit in sorted(units, key=lambda u: (first_start(u), u)):
        cells = []
        for f in flavours:
            t = parts[f]["timings"].get((name, unit))
            if t is None:
                cells.append("-")
                continue
            c = cpu_of(f, name, unit)
            cells.append("%.2f + %.2f s%s" % (t[0], t[1], "" if c is None else
                                              ", CPU %.2f s" % c))
        lines.append("| %s | %s | %s |" % (name, unit, " | ".join(cells)))
    own = []
    for f in flavours:
        if f == "ours":
            steps = [("the build script", cpu_of(f, "telvane-derive", "build-script")),
                     ("its run", cpu_of(f, "telvane-derive", "build-script (run)")),
                     ("the plug-in", cpu_of(f, "telvane-derive", "lib"))]
        else:
            steps = [("the plug-in", cpu_of(f, "synderive", "lib"))]
        if all(c is not None for _, c in steps):
            own.append("%s %.2f s (%s)" % (f, sum(c for _, c in steps), ", ".join(
                "%s %.2f" % kv for kv in steps)))
    lines += ["", "The label derive's own compiles, CPU: " + "; ".join(own) + "."]
    rest = ["%s %.2f s" % (f, parts[f]["rest"]) for f in flavours]
    cxx = sorted(((k[1], v) for k, v in parts["ours"]["tools"].items() if k[0] in ("cxx", "ar")),
                 key=lambda kv: -kv[1][1])
    lines += ["CPU outside the recorded compiles and the stand-ins (cargo, its queries "
              "of rustc, the build scripts' own processes and their `rustc --version` "
              "probes): " + "; ".join(rest) + ". Our build script's tools, wall / CPU: " +
              ", ".join("%s %.2f / %.2f s" % (k, w, c) for k, (w, c) in cxx) + "."]
    return lines


def replace_block(text, begin, end, block, heading):
    """text with the part between the markers replaced by block, or with
    heading and block appended when it has no such markers."""
    block = "\n".join([begin, ""] + block + ["", end])
    if begin in text and end in text:
        return text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    return (text or "# Performance\n") + "\n" + heading + block + "\n"


def write_docs(args, results, lines, summary, r_lines, r_summary):
    """Rewrites the blocks of the figures measured: the results block for
    a to d, the figure r block for r, each only when its figures were."""
    docs = os.path.join(REPO, "docs")
    os.makedirs(docs, exist_ok=True)
    slope = sorted(int(k.split("K=")[1]) for k in results if k.startswith("b check"))
    # Blocks of their own for a run at another opt-level; the plot is the default's.
    suffix = "" if args.opt_level is None else "-opt-level-" + args.opt_level
    if len(slope) >= 2 and not suffix:
        def series(which):
            pts = []
            for k in slope:
                vals = getattr(results["b check K=%d" % k], which)
                pts.append((k, statistics.median(vals), min(vals), max(vals)))
            return pts
        plot.chart(os.path.join(docs, "check-time.png"),
                   "cargo check time against K (median, min..max bars)",
                   "structs K (F=%d, E=%d, V=%d)" % (args.f, args.e, args.v),
                   "seconds",
                   [("derived", (200, 40, 40), series("a")),
                    ("hand-written", (40, 80, 200), series("b"))])
    path = os.path.join(docs, "performance.md")
    text = ""
    if os.path.exists(path):
        with open(path) as fh:
            text = fh.read()
    flags = (" --quick" if args.quick else "") + (
        "" if args.opt_level is None else " --opt-level " + args.opt_level)
    if lines:
        text = replace_block(text, "<!-- results%s:begin -->" % suffix,
                             "<!-- results%s:end -->" % suffix,
                             ["`python3 bench/run.py%s`:" % flags, ""] + lines
                             + ["", "`" + summary + "`"], "## Results\n\n")
    if r_lines:
        text = replace_block(text, "<!-- figure-r%s:begin -->" % suffix,
                             "<!-- figure-r%s:end -->" % suffix,
                             ["`python3 bench/run.py --only r%s`:" % flags, ""] + r_lines
                             + ["", "`" + r_summary + "`"], "## Figure r\n\n")
    with open(path, "w") as fh:
        fh.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quick", action="store_true",
                    help="smaller user crates, shorter core runs, r's parts on all "
                         "cores only")
    ap.add_argument("--rounds", type=int, default=5, help="interleaved rounds (>= 5)")
    ap.add_argument("--only", default="abcdr", help="which figures, e.g. 'ad'")
    ap.add_argument("--no-docs", action="store_true", help="do not write docs/")
    ap.add_argument("--resume", action="store_true",
                    help="keep the figures a stopped run of the same mode saved, "
                         "measure only the missing ones")
    ap.add_argument("--opt-level", help="build every crate with this build-override "
                    "opt-level, as a user with very many derives would; the docs get "
                    "blocks of their own")
    ap.add_argument("--derive-dir", "--crate-dir", default=REPO,
                    help="another copy of the derive crate to measure in a, b, c and r "
                         "(for before/after comparisons); implies --no-docs")
    args = ap.parse_args()
    args.derive_dir = os.path.abspath(args.derive_dir)
    if args.derive_dir != REPO:
        args.no_docs = True
    args.measured = args.derive_dir
    if args.opt_level is not None:
        # Every cargo run below inherits it.
        os.environ["CARGO_PROFILE_DEV_BUILD_OVERRIDE_OPT_LEVEL"] = args.opt_level
    args.derive_dir = snapshot(args.derive_dir)
    if args.rounds < 5:
        ap.error("--rounds must be at least 5: fewer say little on this machine")
    args.f, args.e, args.v = 6, 200, 8
    if args.quick:
        args.k, args.slope, args.min_time = 500, [250, 500, 1000], 0.05
    else:
        args.k, args.slope, args.min_time = 2000, [500, 1000, 2000, 4000], 0.2
    started = time.time()
    args.load_start = os.getloadavg()[0]
    # Each figure is saved as soon as it is measured, for --resume.
    saved = os.path.join(OUT, "results-%s-%s%s.pickle" % (
        "quick" if args.quick else "full", os.path.basename(args.measured),
        "" if args.opt_level is None else "-opt" + args.opt_level))
    results = {}
    if args.resume and os.path.exists(saved):
        with open(saved, "rb") as fh:
            results = pickle.load(fh)
        log("resuming with: " + ", ".join(sorted(results)))
    os.makedirs(OUT, exist_ok=True)

    def section(letter, measure):
        if letter not in args.only or any(k.startswith(letter) for k in results):
            return
        measure()
        with open(saved, "wb") as fh:
            pickle.dump(results, fh)

    if "b" in args.only or "c" in args.only:
        root = prepare_user(args)
        usercrate.verify(args.derive_dir, OUT)
    section("a", lambda: bench_a(args, results))
    section("b", lambda: bench_b(args, results, root))
    section("c", lambda: bench_c(args, results, root))
    section("d", lambda: bench_d(args, results))
    section("r", lambda: bench_r(args, results))
    lines, summary = [], ""
    if any(k[0] in "abcd" for k in results):
        lines, summary = report(args, results, started)
        print("\n".join(lines))
    r_lines, r_summary = report_r(args, results)
    if r_lines:
        r_lines = [run_header(args, started), ""] + r_lines
        print("\n".join([""] + r_lines))
    print("SUMMARY: " + "; ".join(([summary[len("SUMMARY: "):]] if summary else []) + r_summary))
    r_summary = "SUMMARY: " + "; ".join(r_summary)
    if not args.no_docs:
        write_docs(args, results, lines, summary, r_lines, r_summary)


if __name__ == "__main__":
    main()
