"""Two builds of telvane-viewer against each other on generated declarations.

    python3 fuzz/viewer_diff.py OLD NEW [N] [--seed S] [--jobs J]

Runs both viewers with both derives on the first N declarations of
fuzz/grammar_gen.py's run S (and on the expansion cases), and reports every case
where the exit status, the printed expansion or the failure message differ.
A change meant to keep every expansion (a refactor, a parser fix that only
adds forms) is checked this way against the build before it: a parser fix
may turn refusals into expansions ("now accepted") or report a refusal
differently ("message"), but no accepted declaration may change its output
and no derive's own failure its message ("changed": the exit status is 1).
A declaration "refused now" must be one the compiler's parser refuses too
(scripts/grammar-check judges that).
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grammar_gen  # noqa: E402

DERIVES = ("EncodeLabelSet", "EncodeLabelValue")


def run(exe, derive, text):
    p = subprocess.run([exe, "--derive", derive], input=text,
                       capture_output=True)
    return p.returncode, p.stdout, p.stderr


def compare(old, new, text):
    """(kind, derive) of the first difference, or None. Kinds: "changed"
    (an expansion or a derive's own failure is not what it was), "now
    accepted" (a parse failure before, not now: a fix), "message" (a parse
    failure both times, reported differently), "refused now" (a parse
    failure now, not before)."""
    for derive in DERIVES:
        a, b = run(old, derive, text), run(new, derive, text)
        if a == b:
            continue
        refused_before = a[0] == 1 and b"ParseError" in a[2]
        refused_now = b[0] == 1 and b"ParseError" in b[2]
        if refused_before and refused_now:
            return "message", derive
        if refused_before:
            return "now accepted", derive
        if refused_now:
            return "refused now", derive
        return "changed", derive
    return None


def corpus_texts():
    d = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                     "tests", "expand")
    if not os.path.isdir(d):
        return []
    out = []
    for name in sorted(os.listdir(d)):
        if not name.endswith(".rs"):
            continue
        with open(os.path.join(d, name), "rb") as fh:
            out.append((f"cases/{name}", fh.read()))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("n", nargs="?", type=int, default=3000)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--show", type=int, default=5)
    args = ap.parse_args()

    cases = corpus_texts()
    for i in range(args.n):
        c = grammar_gen.Case(args.seed, i)
        cases.append((f"seed {args.seed} case {i}",
                      c.viewer_text().encode()))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda c: compare(args.old, args.new, c[1]),
                                cases))
    found = {"changed": [], "now accepted": [], "message": [],
             "refused now": []}
    for (name, text), r in zip(cases, results):
        if r is not None:
            found[r[0]].append((name, r[1], text))
    print(f"{len(cases)} declarations, both derives: "
          f"changed {len(found['changed'])}, "
          f"now accepted {len(found['now accepted'])}, "
          f"parse failure reported differently {len(found['message'])}, "
          f"refused now {len(found['refused now'])}")
    for kind in ("changed", "refused now", "now accepted", "message"):
        for name, derive, text in found[kind][:args.show]:
            print(f"\n{kind}: {name} ({derive})\n  "
                  f"{text.decode(errors='replace')[:400]}")
    return 1 if found["changed"] else 0


if __name__ == "__main__":
    sys.exit(main())
