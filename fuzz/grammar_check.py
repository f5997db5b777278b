"""Generated declarations against the compiler itself.

Acceptance: every declaration goes to rustc's parser through a checking
macro (`chk! { ITEM }`, matching `$i:item` and expanding to nothing), many
declarations per rustc run, each in its own module, and to this crate's
parser through telvane-viewer. A declaration is accepted by rustc when no
error other than a feature gate (E0658, or the one for negative bounds,
which has no code; both are checked only after the derives have run)
points into its lines: the parser takes unstable syntax
and records where it was, even inside an item a macro drops, so stable
rustc judges the syntax of unstable forms too. Errors that point nowhere, or a
run that stops before the refused sentinel at its end, make the batch be
split and run again. A declaration rustc refuses still reaches a derive
(the compiler recovers and expands), but the build fails on rustc's own
error whatever the derive answers; only the other disagreement fails here.

Expansion: a sample of the declarations both accept, compiled by nightly
rustc with the derive applied (-Zunpretty=expanded, which stops after
expansion, so generated code that would not type-check still prints); the
impl it prints must equal, token for token, what telvane-viewer prints for
the same declaration, and a derive failure must carry the same message.

Fragments: for declarations built by macro_rules!, a probe derive
(grammar_probe.rs) reports the tokens the compiler hands it; they must be
the tokens of the text given to telvane-viewer, invisible groups included.

Each worker process generates its share of the cases and runs both
parsers on them, a case's edition given to rustc, so that a large run
spreads over the cores. --dump writes every disagreement, with what the
generator put in the declaration, for sorting by cause.

  python3 fuzz/grammar_check.py --viewer build/gcc/telvane-viewer \\
      --derive-lib target/.../libtelvane_derive.so [N] [--seed S] \\
      [--jobs J] [--dump FILE]
"""

import argparse
import concurrent.futures as cf
import json
import multiprocessing as mp
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grammar_gen  # noqa: E402

PARSE_FAILURE = "called `Result::unwrap()` on an `Err` value: ParseError"
CHK = "macro_rules! chk { ($i:item) => {}; }\n"


# ---- our side

def viewer(exe, derive, text):
    """(status, stdout, stderr) of telvane-viewer on `text`."""
    p = subprocess.run([exe, "--derive", derive], input=text.encode(),
                       capture_output=True)
    return p.returncode, p.stdout.decode(), p.stderr.decode().rstrip("\n")


def ours_accepts(exe, case):
    status, _, err = viewer(exe, "EncodeLabelValue", case.viewer_text())
    if status == 0:
        return True, ""
    if status == 1 and not err.startswith(PARSE_FAILURE):
        return True, ""
    return False, err


# ---- rustc's side

def error_lines(diag):
    """Source lines the error points at: its primary spans and, for spans
    inside a macro's expansion, the call sites."""
    lines = []
    for sp in diag.get("spans", []):
        if not sp.get("is_primary"):
            continue
        while sp is not None:
            lines.append(sp["line_start"])
            exp = sp.get("expansion")
            sp = exp["span"] if exp else None
    return lines


def rustc_batch(rustc, cases, workdir, tag, extra_args=(), wrap=None,
                prelude=CHK, sentinel=False):
    """Runs rustc over `cases` (all of one edition) in one file; returns
    (per-case list of error diagnostics, unattributed diagnostics,
    stdout)."""
    wrap = wrap or (lambda c: (lambda t: "chk! { " + t + " }"))
    parts = [prelude]
    line = prelude.count("\n") + 1
    ranges = []
    for i, c in enumerate(cases):
        text = c.rustc_text(wrap(c), f"d{i}")
        n = text.count("\n")
        ranges.append((line, line + n - 1))
        parts.append(text)
        line += n
    if sentinel:
        # Refused for sure: when its error is missing, rustc stopped early
        # and what came before it is unknown.
        parts.append("mod sentinel {\nchk! { struct }\n}\n")
        ranges.append((line, line + 2))
    path = os.path.join(workdir, f"{tag}.rs")
    with open(path, "w") as f:
        f.write("".join(parts))
    edition = cases[0].edition if cases else "2021"
    cmd = [rustc, "--edition", edition, "--crate-type", "lib",
           "--error-format=json", "--crate-name", f"g_{tag}",
           "-o", os.path.join(workdir, f"{tag}.out"), *extra_args, path]
    p = subprocess.run(cmd, capture_output=True, cwd=workdir)
    per = [[] for _ in ranges]
    stray = []
    for raw in p.stderr.decode(errors="replace").splitlines():
        try:
            d = json.loads(raw)
        except ValueError:
            stray.append({"message": raw})
            continue
        if d.get("level") not in ("error", "error: internal compiler error"):
            continue
        if d.get("message", "").startswith("aborting due to"):
            continue
        hit = None
        for ln in error_lines(d):
            for i, (a, b) in enumerate(ranges):
                if a <= ln <= b:
                    hit = i
                    break
            if hit is not None:
                break
        if hit is None:
            stray.append(d)
        else:
            per[hit].append(d)
    out = p.stdout.decode(errors="replace")
    if "-Zunpretty=expanded" in extra_args:
        # With -o the printed crate goes to that file.
        try:
            with open(os.path.join(workdir, f"{tag}.out"),
                      encoding="utf-8", errors="replace") as f:
                out = f.read()
        except OSError:
            out = ""
    return per, stray, out


# Feature gates that carry no code of their own: checked after expansion
# as E0658 is, on syntax the parser took.
GATES = ("negative bounds are not supported",)


def gate(diag):
    return ((diag.get("code") or {}).get("code") == "E0658" or
            diag.get("message") in GATES)


def rustc_verdicts(rustc, cases, workdir, tag):
    """Per case: (accepted, first error message)."""
    per, stray, _ = rustc_batch(rustc, cases, workdir, tag,
                                ["--emit", "metadata"], sentinel=True)
    stopped = not per.pop()
    if stopped and len(cases) == 1:
        # This declaration makes rustc stop at once: refused.
        stray.append({"message": "rustc stopped early"})
    if (stray or stopped) and len(cases) > 1:
        mid = len(cases) // 2
        return (rustc_verdicts(rustc, cases[:mid], workdir, tag + "a") +
                rustc_verdicts(rustc, cases[mid:], workdir, tag + "b"))
    if stray:
        per[0] += stray
    out = []
    for errs in per:
        errs = [e for e in errs if not gate(e)]
        out.append((not errs, errs[0]["message"] if errs else ""))
    return out


# ---- token comparison of expansions

TOKEN = re.compile(r'''\s*(?:
    (?P<str>"(?:[^"\\]|\\.)*")
  | (?P<ident>(?:r\#)?[^\W\d]\w*)
  | (?P<num>\d[\w.]*)
  | (?P<punct>\S))''', re.X | re.S)


def tokens(text):
    out = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            break
        out.append(m.group(m.lastgroup))
        pos = m.end()
    return out


KEYWORDS = set("""as break const continue crate else enum extern false fn for
if impl in let loop match mod move mut pub ref return self Self static struct
super trait true type unsafe use where while async await dyn abstract become
box do final macro override priv typeof unsized virtual yield try gen
_""".split())


def unescape(lit):
    """A string literal's value: the printer escapes what the source did
    not (`"\\u{e9}"` for `"é"`)."""
    body = lit[1:-1]
    out = []
    i = 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\",
              "'": "'", '"': '"'}
    while i < len(body):
        ch = body[i]
        if ch != "\\":
            out.append(ch)
            i += 1
            continue
        nxt = body[i + 1]
        if nxt == "u":
            end = body.index("}", i)
            out.append(chr(int(body[i + 3:end], 16)))
            i = end + 1
        elif nxt == "x":
            out.append(chr(int(body[i + 2:i + 4], 16)))
            i += 4
        else:
            out.append(simple.get(nxt, nxt))
            i += 2
    return '"' + "".join(out) + '"'


def comparable(toks):
    """Spelling the printer may change without changing the token: string
    escapes, and `r#` on a name that is not a keyword (the compiler's
    printer drops it; it is the same identifier)."""
    out = []
    for t in toks:
        if t.startswith('"'):
            t = unescape(t)
        elif t.startswith("r#") and t[2:] not in KEYWORDS:
            t = t[2:]
        out.append(t)
    return out


SOURCE_TOKEN = re.compile(r'''\s*(?:
    (?P<str>(?:br|cr|r)(?P<h>\#*)".*?"(?P=h) | (?:b|c)?"(?:[^"\\]|\\.)*")
  | (?P<char>b?'(?:[^'\\]|\\u\{[0-9A-Fa-f]+\}|\\.)')
  | (?P<life>'(?:r\#)?\w+)
  | (?P<num>\d\w*(?:\.\d+(?:e\d+)?\w*)?)
  | (?P<ident>(?:r\#)?[^\W\d]\w*)
  | (?P<punct>\S))''', re.X | re.S)


def source_tokens(text):
    """A declaration's tokens as the compiler's proc_macro API spells them
    (a lifetime is `'` and a name); no doc comments."""
    out = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = SOURCE_TOKEN.match(text, pos)
        kind = next(k for k in ("str", "char", "life", "num", "ident",
                                "punct") if m.group(k) is not None)
        tok = m.group(kind)
        out += ["'", tok[1:]] if kind == "life" else [tok]
        pos = m.end()
    return out


def fragment_check(args, cases, workdir, tag):
    """For declarations built by macro_rules!: the tokens the compiler hands
    a derive, invisible groups included, must be those of the text given to
    telvane-viewer. Returns a list of (case, what differs)."""
    def wrap(c):
        return lambda t: f"#[derive(grammar_probe::Probe)]\n{t}"
    ext = ["-Zunpretty=expanded", "--extern",
           f"grammar_probe={args.probe_lib}"]
    per, stray, out = rustc_batch(args.nightly, cases, workdir, tag, ext,
                                  wrap, "extern crate grammar_probe;\n")
    if not out.strip() and len(cases) > 1:
        mid = len(cases) // 2
        return (fragment_check(args, cases[:mid], workdir, tag + "a") +
                fragment_check(args, cases[mid:], workdir, tag + "b"))
    starts = [(m.start(), int(m.group(1)))
              for m in re.finditer(r"^mod d(\d+) \{$", out, re.M)]
    seen = {}
    for m in re.finditer(r'const _: &str =\s*("(?:[^"\\]|\\.)*")', out,
                         re.S):
        mod = max((s for s in starts if s[0] < m.start()), default=None)
        if mod is not None:
            seen[mod[1]] = unescape(m.group(1))[1:-1].split("\x01")
    diffs = []
    for i, c in enumerate(cases):
        ours = source_tokens(c.viewer_text())
        if i not in seen:
            if not per[i]:
                diffs.append((c, "the compiler did not run the derive"))
        elif seen[i] != ours:
            k = next((k for k, (a, b) in enumerate(zip(seen[i], ours))
                      if a != b), min(len(seen[i]), len(ours)))
            diffs.append((c, f"derive input differs at token {k}: rustc "
                             f"{seen[i][k:k + 6]}, ours {ours[k:k + 6]}"))
    return diffs


def normalize_ours(toks):
    """`stringify!(x)` is expanded by the compiler to the literal "x"."""
    out = []
    i = 0
    while i < len(toks):
        if toks[i:i + 3] == ["stringify", "!", "("] and i + 4 < len(toks) \
                and toks[i + 4] == ")":
            out.append('"' + toks[i + 3] + '"')
            i += 5
        else:
            out.append(toks[i])
            i += 1
    return out


MODULE = re.compile(r"^mod d(\d+) \{$")
IMPL = re.compile(r"^    impl telvane_client::encoding::EncodeLabel(Set|Value) ")


def expanded_impls(text):
    """Module number -> list of the derive impls printed in it."""
    impls = {}
    current = None
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = MODULE.match(lines[i])
        if m:
            current = int(m.group(1))
        elif IMPL.match(lines[i]) and current is not None:
            j = i
            while lines[j] != "    }":
                j += 1
            impls.setdefault(current, []).append("\n".join(lines[i:j + 1]))
            i = j
        i += 1
    return impls


def derive_message(diag):
    for ch in diag.get("children", []):
        msg = ch.get("message", "")
        if msg.startswith("message: "):
            return msg[len("message: "):]
    return None


def expansion_check(args, cases, workdir, tag):
    """Returns a list of (case, what differs)."""
    def wrap(c):
        return lambda t: f"#[derive(telvane_derive::{c.derive})]\n{t}"
    prelude = "extern crate telvane_derive;\n"
    ext = ["-Zunpretty=expanded",
           "--extern", f"telvane_derive={args.derive_lib}"]
    if args.client_lib:
        ext += ["--extern", f"telvane_client={args.client_lib}"]
    per, stray, out = rustc_batch(args.nightly, cases, workdir, tag, ext,
                                  wrap, prelude)
    if not out.strip():
        # An error before expansion finished stopped the whole run: find
        # the declaration that causes it.
        if len(cases) > 1:
            mid = len(cases) // 2
            return (expansion_check(args, cases[:mid], workdir, tag + "a") +
                    expansion_check(args, cases[mid:], workdir, tag + "b"))
        errs = [d["message"] for d in per[0] + stray]
        if "proc-macro derive panicked" in errs:
            return [(cases[0], f"rustc printed no expansion: {errs}")]
        # Another macro in the declaration failed (a generated `m!(..)`
        # in an expression) and the compiler printed nothing at all.
        cases[0].unprintable = errs
        return []
    impls = expanded_impls(out)
    diffs = []
    for i, c in enumerate(cases):
        status, printed, err = viewer(args.viewer, c.derive,
                                      c.viewer_text())
        panics = [derive_message(d) for d in per[i]
                  if d["message"] == "proc-macro derive panicked"]
        got = impls.get(i, [])
        others = [d["message"] for d in per[i]
                  if d["message"] != "proc-macro derive panicked"]
        if not got and not panics and others and status in (0, 1):
            # The compiler refused the item before the derive ran: the
            # nightly that expands is stricter in places than the stable
            # whose parser judged acceptance (`<dyn A + as Tr>::X`).
            c.refused = others
            continue
        if status == 0:
            want = normalize_ours(tokens(printed))
            if panics or len(got) != 1:
                diffs.append((c, f"viewer expands, rustc: {panics or got}"))
            elif comparable(tokens(got[0])) != comparable(want):
                diffs.append((c, "tokens differ:\n  rustc:  " +
                              " ".join(tokens(got[0])) + "\n  viewer: " +
                              " ".join(want)))
        elif status == 1:
            if panics != [err] or got:
                diffs.append((c, f"viewer fails with {err!r}, rustc: "
                                 f"{panics or got}"))
        else:
            diffs.append((c, f"viewer exit {status}: {err}"))
    return diffs


# ---- driver

def describe(c):
    return (f"case {c.index} ({c.kind}, {c.edition}"
            f"{', macro' if c.frags else ''}"
            f"{', near-miss: ' + c.mutation if c.mutation else ''})")


def by_edition(cases, size):
    """`cases` in runs of at most `size`, each of one edition."""
    chunks = []
    for ed in sorted({c.edition for c in cases}):
        same = [c for c in cases if c.edition == ed]
        chunks += [same[i:i + size] for i in range(0, len(same), size)]
    return chunks


def in_batches(args, check, cases, workdir, prefix):
    """What `check` reports for `cases`, run --batch at a time side by side,
    each batch in files of its own."""
    found = []
    with cf.ThreadPoolExecutor(args.jobs) as pool:
        for d in pool.map(lambda b: check(args, b[1], workdir,
                                          f"{prefix}{b[0]}"),
                          enumerate(by_edition(cases, args.batch))):
            found += d
    return found


def acceptance(job):
    """One worker's share: cases start..stop generated, judged by both
    parsers. Returns counts, the indices both accept, and the
    disagreements in full."""
    args, start, stop, workdir = job
    cases = [grammar_gen.Case(args.seed, i) for i in range(start, stop)]
    ours = [ours_accepts(args.viewer, c) for c in cases]
    theirs = {}
    for k, chunk in enumerate(by_edition(cases, len(cases))):
        for c, v in zip(chunk, rustc_verdicts(args.rustc, chunk, workdir,
                                              f"a{start}_{k}")):
            theirs[c.index] = v
    out = {"n": len(cases), "near": 0, "macro": 0, "neither": 0,
           "both": [], "frag_ok": [], "we_reject": [], "we_accept": [],
           "covered": set(), "tags": {}}
    for c, (o, oerr) in zip(cases, ours):
        t, terr = theirs[c.index]
        out["near"] += bool(c.mutation)
        out["macro"] += bool(c.frags)
        out["covered"] |= c.covered
        text = c.viewer_text()
        rec = {"seed": args.seed, "index": c.index, "kind": c.kind,
               "edition": c.edition, "macro": bool(c.frags),
               "mutation": c.mutation, "describe": describe(c),
               "text": text, "tags": sorted(c.tags)}
        if t:
            # Per tag: declarations rustc accepts, and of them ours refuses.
            for tag in c.tags:
                n = out["tags"].setdefault(tag, [0, 0])
                n[0] += 1
                n[1] += not o
        if o and t:
            out["both"].append(c.index)
            if c.frags and "///" not in text and "/**" not in text:
                out["frag_ok"].append(c.index)
        elif not o and not t:
            out["neither"] += 1
        elif t:
            out["we_reject"].append(dict(rec, ours=oerr))
        else:
            out["we_accept"].append(dict(rec, rustc=terr))
    return out


def coverage(covered):
    """How many (place, form) pairs were met, of all places met times all
    forms, and how many of them with the form bare (not in
    parentheses)."""
    lines = []
    for what, forms, pick in (
            ("expression", grammar_gen.FORMS,
             lambda p: not p.startswith("pattern ")),
            ("pattern", grammar_gen.PAT_FORMS,
             lambda p: p.startswith("pattern "))):
        places = {p for p, _, _ in covered if pick(p)}
        seen = {(p, f) for p, f, _ in covered if pick(p)}
        bare = {(p, f) for p, f, b in covered if pick(p) and b}
        total = len(places) * len(forms)
        missing = sorted(set((p, f) for p in places for f in forms) - seen)
        lines.append(f"  {what}s: {len(places)} places x {len(forms)} forms"
                     f": {len(seen)} of {total} pairs met, {len(bare)} "
                     f"bare" + (f"; not met: {missing[:4]}"
                                f"{' ...' if len(missing) > 4 else ''}"
                                if missing else ""))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("n", nargs="?", type=int, default=3000)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--viewer", required=True)
    ap.add_argument("--rustc", default="rustc")
    ap.add_argument("--nightly", help="nightly rustc for the expansion check")
    ap.add_argument("--derive-lib", help="the derive built by that rustc")
    ap.add_argument("--client-lib")
    ap.add_argument("--probe-lib", help="fuzz/grammar_probe.rs, built by "
                                        "the nightly rustc")
    ap.add_argument("--sample", type=int, default=300)
    ap.add_argument("--batch", type=int, default=400)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", action="store_true",
                    help="keep the files given to rustc")
    ap.add_argument("--show", type=int, default=3,
                    help="declarations rustc refuses and ours accepts to "
                         "print in full")
    ap.add_argument("--show-refused", type=int, default=100,
                    help="declarations rustc accepts and ours refuses to "
                         "print in full")
    ap.add_argument("--show-tags", type=int, default=8,
                    help="what the refused declarations hold, lines of it")
    ap.add_argument("--dump", help="write every disagreement to this file, "
                                   "one JSON object a line")
    args = ap.parse_args()
    for name in ("viewer", "derive_lib", "client_lib", "probe_lib", "dump"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    workdir = tempfile.mkdtemp(prefix="grammar-check-")
    try:
        return check(args, workdir)
    finally:
        if args.keep:
            print(f"\nbatch files kept in {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)


def shape(why):
    return re.sub(r"`[^`]*`", "`..`", why)


def check(args, workdir):
    # Each worker process generates its cases and runs both parsers on
    # them; small runs are cut finer so that every core has a share.
    size = max(1, min(args.batch, -(-args.n // args.jobs)))
    jobs = [(args, i, min(i + size, args.n), workdir)
            for i in range(0, args.n, size)]
    both, frag_ok, we_reject, we_accept = [], [], [], []
    near = macro = neither = 0
    covered = set()
    tags = {}
    with mp.Pool(args.jobs) as pool:
        for r in pool.imap(acceptance, jobs):
            near += r["near"]
            macro += r["macro"]
            neither += r["neither"]
            both += r["both"]
            frag_ok += r["frag_ok"]
            we_reject += r["we_reject"]
            we_accept += r["we_accept"]
            covered |= r["covered"]
            for tag, (a, b) in r["tags"].items():
                n = tags.setdefault(tag, [0, 0])
                n[0] += a
                n[1] += b
    if args.dump:
        with open(args.dump, "w") as f:
            for d in we_reject:
                f.write(json.dumps(dict(d, side="rustc accepts, ours "
                                        "rejects")) + "\n")
            for d in we_accept:
                f.write(json.dumps(dict(d, side="rustc rejects, ours "
                                        "accepts")) + "\n")

    print(f"seed {args.seed}: {args.n} declarations ({near} near-misses, "
          f"{macro} through macro_rules!)")
    print(f"accepted both: {len(both)} / rejected both: {neither} / "
          f"disagreements: {len(we_reject) + len(we_accept)}")
    print(f"  rustc accepts, ours rejects: {len(we_reject)}")
    kinds = {}
    for d in we_reject:
        k = d["ours"].replace("called `Result::unwrap()` on an `Err` value: ",
                              "")
        kinds[k] = kinds.get(k, 0) + 1
    for k, n in sorted(kinds.items(), key=lambda kv: -kv[1])[:5]:
        print(f"    {n:6}  ours: {k}")
    # What the generator put in them: a brace group in a block form's
    # head, an unstable form. Of the declarations rustc accepts with it,
    # how many ours refuses.
    held = sorted(((b, a, tag) for tag, (a, b) in tags.items()
                   if b and not tag.startswith("shown: ")), reverse=True)
    for b, a, tag in held[:args.show_tags]:
        print(f"    {b:6} of {a:6} holding {tag}")
    n_near = sum(1 for d in we_accept if d["mutation"])
    print(f"  rustc rejects, ours accepts: {len(we_accept)} ({n_near} of "
          f"them near-misses); rustc reports its own parse error for these, "
          f"so the build fails whatever a derive does")
    kinds = {}
    for d in we_accept:
        k = shape(d["rustc"])
        kinds[k] = kinds.get(k, 0) + 1
    for k, n in sorted(kinds.items(), key=lambda kv: -kv[1])[:5]:
        print(f"    {n:6}  rustc: {k}")
    print("coverage:")
    for line in coverage(covered):
        print(line)
    # Refusals of what rustc accepts are shown (up to --show-refused); of
    # the others a few.
    shown = we_reject[:args.show_refused] + we_accept[:args.show]
    for d in shown:
        print(f"\n{d['describe']}: {d.get('ours', d.get('rustc'))}\n  "
              f"{d['text']}")
    if len(we_reject) > args.show_refused:
        print(f"\n... and {len(we_reject) - args.show_refused} more rustc "
              f"accepts and ours rejects (--dump FILE writes them all)")

    failed = bool(we_reject)
    if args.nightly and args.derive_lib:
        rng = random.Random(f"{args.seed}:sample")
        picked = rng.sample(both, min(args.sample, len(both)))
        sample = [grammar_gen.Case(args.seed, i) for i in picked]
        for c in sample:
            # Mostly the derive that fits the shape; a share the other one,
            # so failure messages are compared too.
            fits = {"struct": "EncodeLabelSet", "enum": "EncodeLabelValue",
                    "union": rng.choice(["EncodeLabelSet",
                                         "EncodeLabelValue"])}[c.kind]
            other = ("EncodeLabelValue" if fits == "EncodeLabelSet"
                     else "EncodeLabelSet")
            c.derive = other if rng.random() < 0.15 else fits
        diffs = in_batches(args, expansion_check, sample, workdir, "e")
        unprintable = [c for c in sample if getattr(c, "unprintable", None)]
        expanded = sum(1 for c in sample
                       if c.kind == "struct" and c.derive == "EncodeLabelSet"
                       or c.kind == "enum" and c.derive == "EncodeLabelValue")
        print(f"\nexpansion: {len(sample)} declarations through rustc "
              f"with the derive ({expanded} of the shape the derive takes)"
              f"; differences from telvane-viewer: {len(diffs)}")
        refused = [c for c in sample if getattr(c, "refused", None)]
        if refused:
            print(f"  not compared: {len(refused)}, refused by rustc before "
                  f"the derive ran: " + "; ".join(
                      f"case {c.index}: {c.refused[0]}" for c in refused[:5]))
        if unprintable:
            print(f"  not compared: {len(unprintable)}, rustc printed nothing"
                  f" for an error of its own (first: "
                  f"{unprintable[0].unprintable[:2]})")
        for c, why in diffs[:args.show]:
            print(f"\n{describe(c)} [{c.derive}]: {why}\n  "
                  f"{c.viewer_text()}")
        failed = failed or bool(diffs)
        if args.probe_lib:
            macro = [grammar_gen.Case(args.seed, i)
                     for i in frag_ok[:args.sample]]
            fdiffs = in_batches(args, fragment_check, macro, workdir, "f")
            print(f"\nfragments: {len(macro)} declarations built by "
                  f"macro_rules!; derive input different from the text "
                  f"given to telvane-viewer: {len(fdiffs)}")
            for c, why in fdiffs[:args.show]:
                print(f"\n{describe(c)}: {why}\n  {c.viewer_text()}")
            failed = failed or bool(fdiffs)
    else:
        print("\nexpansion: skipped (needs a nightly rustc and the derive "
              "built by it)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
