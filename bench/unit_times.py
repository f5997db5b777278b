#!/usr/bin/env python3
"""Compile time of each unit of the C++ core, as the build script compiles them.

    python3 bench/unit_times.py [--repeat N] [--levels O0,O1,O2] [--cxx g++,clang++]
                                [--root DIR]
    python3 bench/unit_times.py --plans [--opt-level 0] [--repeat N] [--root DIR]

For every compiler and optimisation level: each source of
core/sources.txt compiled alone (-std=c++17 -fPIC -fvisibility=hidden -c),
the best of N runs, and the C++ step as the build script runs it with a job per
source: all of them at once, the wall time of the slowest (best of N).
Also the standard headers each unit pulls in. --root measures another copy
of the crate (for before/after). Compiles only; measure nothing else at the
same time.

--plans runs the C++ step itself: the build script itself (built once with
cargo) with NUM_JOBS = 1, 2, ... until the units it makes stop growing
(its cap), or with the NUM_JOBS of --jobs (say 1,2,4,15), at cargo's
OPT_LEVEL (--opt-level, default 0, a proc macro's default; CXXFLAGS from
the environment come last, as in a build); interleaved rounds, the median
wall time and CPU time (user + system of the compilers and `ar`).
--instructions adds one run of each under callgrind: the instructions of
all the step's processes (its CPU, which load does not change) and of its
longest unit (driver, compiler and assembler: the step's wall time on free
cores).
"""

import argparse
import glob
import os
import re
import resource
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def sources(root):
    with open(os.path.join(root, "core", "sources.txt")) as fh:
        return [l.strip() for l in fh if l.strip() and not l.startswith("#")]


def command(cxx, level, root, src, obj):
    return [cxx, "-std=c++17", "-fPIC", "-" + level, "-fvisibility=hidden", "-c",
            "-I" + os.path.join(root, "core"),
            "-I" + os.path.join(root, "core", "include"), os.path.join(root, src), "-o", obj]


def timed(cmds):
    """Runs the commands side by side; the wall time until the last ends."""
    start = time.perf_counter()
    procs = [subprocess.Popen(c) for c in cmds]
    for p in procs:
        if p.wait() != 0:
            raise SystemExit("failed: " + " ".join(p.args))
    return time.perf_counter() - start


def std_headers(root, src):
    """The standard headers a unit includes directly or through core/."""
    seen, todo, found = set(), [src], set()
    while todo:
        path = os.path.join(root, todo.pop())
        if path in seen:
            continue
        seen.add(path)
        with open(path) as fh:
            checks_only = False
            for line in fh:
                # What the invariant checks include is not in a user's build.
                if re.match(r"\s*#\s*if defined\(TELVANE_CHECKS\)", line):
                    checks_only = True
                elif checks_only and re.match(r"\s*#\s*(else|endif)", line):
                    checks_only = False
                m = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
                if not m or checks_only:
                    continue
                if m.group(1) == "<":
                    found.add(m.group(2))
                else:
                    for inc in (os.path.join("core", m.group(2)),
                                os.path.join("core", "include", m.group(2))):
                        if os.path.exists(os.path.join(root, inc)):
                            todo.append(inc)
    return sorted(found)


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def plans(root, opt_level, repeat, jobs_list, instructions):
    """The C++ step as the build script runs it with n free jobs, n up to its cap."""
    # A target dir per copy of the crate: the newest script in it is this one's.
    target = os.path.join(HERE, "out", "plans-" + os.path.basename(root))
    env = dict(os.environ, CARGO_PROFILE_DEV_BUILD_OVERRIDE_OPT_LEVEL=opt_level)
    subprocess.run(["cargo", "build", "-q", "-p", "telvane-derive", "--target-dir", target],
                   cwd=root, env=env, check=True)
    # Cargo names the script after its main file: build.rs in older copies.
    scripts = []
    for name in ("build-script-main", "build-script-build"):
        scripts += glob.glob(os.path.join(target, "debug", "build", "telvane-derive-*", name))
    script = max(scripts, key=os.path.getmtime)
    host = re.search(r"host: (\S+)", subprocess.run(["rustc", "-vV"], capture_output=True,
                                                    text=True).stdout).group(1)
    out_dir = tempfile.mkdtemp(prefix="unit-plans-")
    count = len(sources(root))

    def fresh(jobs):
        """An empty OUT_DIR, and the variables cargo would give the script."""
        shutil.rmtree(out_dir)
        os.makedirs(out_dir)
        run_env = {k: v for k, v in os.environ.items() if k != "CARGO_MAKEFLAGS"}
        run_env.update(CARGO_MANIFEST_DIR=root, OUT_DIR=out_dir, TARGET=host, HOST=host,
                       NUM_JOBS=str(jobs), OPT_LEVEL=opt_level, DEBUG="false")
        return run_env

    def step(jobs):
        """One run of the C++ step: (wall, CPU, units made)."""
        run_env = fresh(jobs)
        cpu = children_cpu()
        start = time.perf_counter()
        subprocess.run([script], env=run_env, check=True, stdout=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        return wall, children_cpu() - cpu, len(glob.glob(os.path.join(out_dir, "core*.o")))

    def counted(jobs):
        """One run under callgrind: (instructions of all, of the longest unit)."""
        run_env = fresh(jobs)
        profiles = tempfile.mkdtemp(prefix="unit-plans-cg-")
        subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                        "--callgrind-out-file=" + os.path.join(profiles, "cg.%p"), script],
                       env=run_env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        total, per_unit = 0, {}
        for path in glob.glob(os.path.join(profiles, "cg.*")):
            cmd, count = "", 0
            with open(path) as fh:
                for line in fh:
                    if line.startswith("cmd:"):
                        cmd = line
                    elif line.startswith("summary:"):
                        count = int(line.split()[1])
            total += count
            # A unit's driver, compiler and assembler all name its object, coreN.
            unit = re.search(r"\bcore(\d+)\.(?:o|obj|cpp)\b", cmd)
            if unit:
                per_unit[unit.group(1)] = per_unit.get(unit.group(1), 0) + count
        shutil.rmtree(profiles)
        return total, max(per_unit.values())

    runs = {}
    if jobs_list:
        for jobs in jobs_list:
            wall, cpu, units = step(jobs)
            runs[jobs] = [(wall, cpu, jobs, units)]
    else:
        for jobs in range(1, count + 1):
            wall, cpu, units = step(jobs)
            if any(r[0][3] == units for r in runs.values()):
                break  # the cap
            runs[jobs] = [(wall, cpu, jobs, units)]
    for _ in range(repeat - 1):
        for jobs in runs:
            wall, cpu, units = step(jobs)
            runs[jobs].append((wall, cpu, jobs, units))
    print("The C++ step of the build script, OPT_LEVEL=%s, %d sources, median of %d rounds "
          "(load average %.1f at the end):" % (opt_level, count, repeat, os.getloadavg()[0]))
    print()
    print("| NUM_JOBS | " + " | ".join(str(n) for n in runs) + " |")
    print("|---|" + "---|" * len(runs))
    print("| units | " + " | ".join(str(runs[n][0][3]) for n in runs) + " |")
    for i, what in ((0, "wall"), (1, "CPU")):
        print("| %s | " % what + " | ".join(
            "%.3f s" % statistics.median(r[i] for r in runs[n]) for n in runs) + " |")
    if instructions:
        counts = {n: counted(n) for n in runs}
        print("| instructions, all | " + " | ".join(
            "%.0f M" % (counts[n][0] / 1e6) for n in runs) + " |")
        print("| instructions, longest unit | " + " | ".join(
            "%.0f M" % (counts[n][1] / 1e6) for n in runs) + " |")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--levels", default="O0,O1,O2")
    ap.add_argument("--cxx", default="g++,clang++")
    ap.add_argument("--root", default=os.path.dirname(HERE))
    ap.add_argument("--plans", action="store_true",
                    help="time the C++ step as the build script plans it for 1, 2, ... free jobs")
    ap.add_argument("--opt-level", default="0", help="cargo's OPT_LEVEL for --plans")
    ap.add_argument("--jobs", default="",
                    help="--plans with these NUM_JOBS only, comma-separated (say 1,2,4,15)")
    ap.add_argument("--instructions", action="store_true",
                    help="--plans also counts instructions with callgrind, once each")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    if args.plans:
        jobs_list = [int(j) for j in args.jobs.split(",") if j]
        plans(root, args.opt_level, args.repeat, jobs_list, args.instructions)
        return
    srcs = sources(root)
    tmp = tempfile.mkdtemp(prefix="unit-times-")
    print("| unit | standard headers |")
    print("|---|---|")
    for s in srcs:
        print("| `%s` | %s |" % (s, " ".join("`<%s>`" % h for h in std_headers(root, s)) or "-"))
    print()
    compilers = args.cxx.split(",")
    levels = args.levels.split(",")
    print("Seconds, best of %d; `all, side by side`: every unit at once." % args.repeat)
    print()
    print("| unit | " + " | ".join("%s -%s" % (c, l) for c in compilers for l in levels) + " |")
    print("|---|" + "---|" * (len(compilers) * len(levels)))
    rows = {s: [] for s in srcs + ["all, side by side"]}
    for cxx in compilers:
        for level in levels:
            for i, s in enumerate(srcs):
                obj = os.path.join(tmp, "u%d.o" % i)
                rows[s].append(min(timed([command(cxx, level, root, s, obj)])
                                   for _ in range(args.repeat)))
            cmds = [command(cxx, level, root, s, os.path.join(tmp, "u%d.o" % i))
                    for i, s in enumerate(srcs)]
            rows["all, side by side"].append(min(timed(cmds) for _ in range(args.repeat)))
    for name, times in rows.items():
        label = name if name.startswith("all") else "`%s`" % name
        print("| %s | " % label + " | ".join("%.3f" % t for t in times) + " |")


if __name__ == "__main__":
    main()
