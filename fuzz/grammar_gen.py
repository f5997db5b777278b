"""Random struct, enum and union declarations drawn from Rust's item grammar.

Deterministic from a seed: Case(seed, i) is the i-th declaration of a run.
Most are valid; a share are near-misses (one token dropped, duplicated or
swapped with its neighbour). A share are built by a generated macro_rules!
whose fragments ($t:ty, $e:expr, ...) arrive at a derive wrapped in
invisible groups; those are written for the viewer as U+27E6 ... U+27E7,
the lexer's notation for them.

Each case gives:
  rustc_text(wrap, name)  the source for rustc, in a module `name`; `wrap`
                          puts the item's own text where it goes (inside a
                          checking macro, after a derive attribute)
  viewer_text()           the tokens a derive is handed, for telvane-expand
  kind                    "struct", "enum" or "union"
  mutation                the near-miss made, or None
"""

import random

OPEN, CLOSE = "\u27e6", "\u27e7"
DELIMS = set("()[]{}")

# Names for types, fields, variants, parameters and path segments. Words
# that are keywords only in some places (union, auto, default, macro_rules,
# safe, raw) and raw identifiers are names everywhere.
NAMES = ["a", "b", "c", "x", "y", "T", "U", "V", "Foo", "Bar", "Item",
         "union", "auto", "default", "macro_rules", "safe", "raw", "r#type",
         "r#fn", "r#match", "r#abc", "\u00e9t\u00e9", "_x", "x1", "Output"]
TYPE_NAMES = ["u8", "i32", "usize", "String", "Vec", "Option", "Box", "T",
              "U", "Foo", "Self", "HashMap", "Rc", "str", "Result", "Cell"]
LIFETIMES = ["'a", "'b", "'static", "'_", "'r#x"]
KEYWORDS = ["as", "async", "await", "break", "const", "continue", "crate",
            "dyn", "else", "enum", "extern", "false", "fn", "for", "if",
            "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub",
            "ref", "return", "self", "Self", "static", "struct", "super",
            "trait", "true", "type", "unsafe", "use", "where", "while",
            "yield", "try", "box", "macro"]
PUNCTS = ["+", "-", "*", "/", "%", "^", "!", "&", "|", "&&", "||", "<<",
          ">>", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=",
          "=", "==", "!=", ">", "<", ">=", "<=", "@", ".", "..", "...",
          "..=", ",", ";", ":", "::", "->", "=>", "<-", "#", "$", "?", "~"]
INTS = ["0", "1", "7", "42", "0x1f", "0o7", "0b101", "1_000", "3u8", "9i64",
        "255usize", "1isize", "0u128"]
LITERALS = INTS + ["1.5", "1e3", "2.5f32", "'c'", "'\\n'", "'\\u{1F600}'",
                   '"s"', '"\\"q\\""', 'r"raw"', 'r#"r"aw"#', "b'a'",
                   'b"by"', 'br"x"', 'c"cs"', '"multi\\\n  line"']


class Frag:
    """A macro_rules! fragment: `kind` as its matcher, `tokens` as passed."""

    # Fragment kinds a derive receives inside an invisible group.
    WRAPPED = {"ty", "expr", "literal", "path", "meta", "block", "lifetime",
               "vis", "pat_param", "stmt"}

    def __init__(self, kind, tokens):
        self.kind = kind
        self.tokens = tokens
        self.inner = False  # inside another fragment
        self.glued = []

    def flat(self):
        out = []
        for t in self.tokens:
            out += t.flat() if isinstance(t, Frag) else [t]
        return out

    def text(self, sub):
        """The fragment's tokens, each inner fragment as sub(inner)."""
        return tokens_text([sub(t) if isinstance(t, Frag) else t
                            for t in self.tokens], self.glued)


class Gen:
    def __init__(self, rng, macro):
        self.r = rng
        self.macro = macro  # may put fragments in
        self.frags = []
        self.fns = 0  # items in blocks get names of their own

    def chance(self, p):
        return self.r.random() < p

    def pick(self, xs):
        return self.r.choice(xs)

    def frag(self, kind, tokens, p=0.25):
        """`tokens`, or a fragment of them when building a macro case."""
        if self.macro and self.chance(p):
            return [self.new_frag(kind, tokens)]
        return tokens

    def new_frag(self, kind, tokens):
        # One level of nesting is kept (`Vec<$t>` built by one macro and
        # passed on as a `ty` to the next gives a group inside a group);
        # deeper fragments are taken back into their tokens.
        flat = []
        for t in tokens:
            if isinstance(t, Frag):
                self.frags.remove(t)
                flat += t.flat()
            else:
                flat.append(t)
        f = Frag(kind, tokens if all(
            not any(isinstance(u, Frag) for u in t.tokens)
            for t in tokens if isinstance(t, Frag)) else flat)
        for t in f.tokens:
            if isinstance(t, Frag):
                t.inner = True
                self.frags.append(t)
        self.frags.append(f)
        return f

    def sep(self, items, sep=",", trailing=0.3):
        out = []
        for i, it in enumerate(items):
            if i:
                out.append(sep)
            out += it
        if items and self.chance(trailing):
            out.append(sep)
        return out

    def name(self):
        if self.macro and self.chance(0.1):
            return [self.new_frag("ident", [self.pick(NAMES)])]
        return [self.pick(NAMES)]

    def lifetime(self):
        return self.frag("lifetime", [self.pick(LIFETIMES)], 0.2)

    # ---- token trees (attribute arguments, macro calls)

    def tts(self, d, n=None):
        out = []
        for _ in range(self.r.randint(0, 5) if n is None else n):
            k = self.r.random()
            if k < 0.2 and d > 0:
                o, c = self.pick([("(", ")"), ("[", "]"), ("{", "}")])
                out += [o] + self.tts(d - 1) + [c]
            elif k < 0.4:
                out.append(self.pick(NAMES + TYPE_NAMES))
            elif k < 0.5:
                out.append(self.pick(KEYWORDS))
            elif k < 0.65:
                out.append(self.pick(LITERALS))
            elif k < 0.72:
                out.append(self.pick(LIFETIMES))
            else:
                # `$` would start a metavariable in a macro's template.
                p = self.pick(PUNCTS)
                out.append("#" if p == "$" and self.macro else p)
        return out

    # ---- attributes

    def attr_path(self):
        p = [":: "] if self.chance(0.1) else []
        # Not `cfg` or `cfg_attr`: the compiler evaluates them before any
        # derive runs, and a malformed one stops the build there.
        first = self.pick(NAMES + ["crate", "self", "super", "doc", "allow",
                                   "repr", "serde", "a"])
        segs = [[first]] + [[self.pick(NAMES)]
                            for _ in range(self.r.randint(0, 2))]
        return p + self.sep(segs, "::", 0)

    def attr(self, d):
        k = self.r.random()
        if k < 0.08:
            return ["/// doc " + self.pick(["text", "`x`", '"q"', "\\"]) +
                    "\n"]
        if k < 0.12:
            return ["/** block doc */"]
        if k < 0.15:  # the derive's own helper attribute
            return ["#", "[", "telvane", "(",
                    self.pick(["flatten", "flatten", "skip"]), ")", "]"]
        path = self.attr_path()
        a = self.r.random()
        if a < 0.3:
            args = []
        elif a < 0.75:
            o, c = self.pick([("(", ")"), ("(", ")"), ("[", "]"),
                              ("{", "}")])
            args = [o] + self.tts(d) + [c]
        else:
            args = ["="] + self.expr(d)
        inner = path + args
        if self.chance(0.1):
            inner = ["unsafe", "("] + inner + [")"]
        if self.macro and self.chance(0.2):
            inner = [self.new_frag("meta", inner)]
        return ["#", "["] + inner + ["]"]

    def attrs(self, d, p=0.3):
        out = []
        while self.chance(p):
            out += self.attr(d)
        return out

    # ---- visibility

    def vis(self, p=0.4):
        if not self.chance(p):
            v = []
        else:
            k = self.r.random()
            if k < 0.4:
                v = ["pub"]
            elif k < 0.7:
                v = ["pub", "(", self.pick(["crate", "self", "super"]), ")"]
            else:
                path = self.sep([[self.pick(["crate", "self", "super", "a"])]]
                                + [[self.pick(["super", "a", "b"])]
                                   for _ in range(self.r.randint(0, 2))],
                                "::", 0)
                v = ["pub", "(", "in"] + path + [")"]
        if self.macro and self.chance(0.25):
            return [self.new_frag("vis", v)]
        return v

    # ---- paths and types

    def generic_args(self, d):
        args = []
        for _ in range(self.r.randint(0, 3)):
            k = self.r.random()
            if k < 0.15:
                args.append(self.lifetime())
            elif k < 0.55:
                args.append(self.ty(d - 1))
            elif k < 0.7:
                args.append(self.const_arg(d - 1))
            elif k < 0.85:
                g = []
                if self.chance(0.2):
                    g = ["<"] + self.sep([self.lifetime()], ",", 0) + [">"]
                args.append([self.pick(["Item", "Output", "Target"])] + g +
                            ["="] + self.ty(d - 1))
            else:
                args.append([self.pick(["Item", "Output"])] + [":"] +
                            self.bounds(d - 1))
        return ["<"] + self.sep(args) + [">"]

    def segment(self, d, first=False):
        pool = TYPE_NAMES + NAMES
        if first:
            pool = pool + ["crate", "super", "Self"]
        seg = [self.pick(pool)]
        if d > 0:
            k = self.r.random()
            if k < 0.3:
                if self.chance(0.15):
                    seg.append("::")
                seg += self.generic_args(d)
            elif k < 0.36:
                seg += self.paren_args(d)
        return seg

    def paren_args(self, d):
        out = ["("] + self.sep([self.ty(d - 1)
                                for _ in range(self.r.randint(0, 2))]) + [")"]
        if self.chance(0.5):
            out += ["->"] + self.ty(d - 1, False)
        return out

    def type_path(self, d):
        segs = [self.segment(d, True)] + [self.segment(d)
                                          for _ in range(self.r.randint(0, 2))]
        p = ["::"] if self.chance(0.08) else []
        return self.frag("path", p + self.sep(segs, "::", 0), 0.15)

    def qualified(self, d):
        out = ["<"] + self.ty(d - 1)
        if self.chance(0.8):
            out += ["as"] + self.type_path(d - 1)
        out += [">", "::", self.pick(["Item", "Output", "X"])]
        if self.chance(0.3):
            out += ["::", self.pick(["Y", "Z"])]
        return out

    def for_binder(self):
        return ["for", "<"] + self.sep([[self.pick(["'a", "'b", "'c"])]
                                        for _ in range(self.r.randint(0, 2))
                                        ]) + [">"]

    def bound(self, d):
        k = self.r.random()
        if k < 0.2:
            return self.lifetime()
        if self.chance(0.08):
            return ["("] + self.type_path(d) + [")"]
        # `?` takes no binder: `for<'a> ?Tr` is refused.
        if self.chance(0.15):
            return ["?"] + self.type_path(d)
        out = self.for_binder() if self.chance(0.25) else []
        if self.chance(0.06):  # modifiers: `async Fn()`, `const Tr`
            out += self.pick([["async"], ["const"], ["[", "const", "]"],
                              ["~", "const"]])
        return out + self.type_path(d)

    def bounds(self, d, allow_empty=False):
        n = self.r.randint(0 if allow_empty else 1, 3)
        out = self.sep([self.bound(d) for _ in range(n)], "+", 0.1)
        return out

    def fn_ptr(self, d):
        out = []
        if self.chance(0.2):
            out += self.for_binder()
        if self.chance(0.2):
            out.append("unsafe")
        if self.chance(0.2):
            out.append("extern")
            if self.chance(0.7):
                out.append(self.pick(['"C"', '"Rust"', '"system"']))
        params = []
        for _ in range(self.r.randint(0, 3)):
            p = self.attrs(d - 1, 0.1)
            if self.chance(0.3):
                p += [self.pick(["x", "_", "r#y"]), ":"]
            params.append(p + self.ty(d - 1))
        if self.chance(0.1):
            params.append(["..."])
        out += ["fn", "("] + self.sep(params, ",", 0.15) + [")"]
        if self.chance(0.4):
            out += ["->"] + self.ty(d - 1, False)
        return out

    def ty(self, d, plus=True):
        """A type; without `plus` where a `+` list would be ambiguous
        (behind `&`, `*`, `->`, `as`)."""
        k = self.r.random()
        if d <= 0 or k < 0.3:
            t = [self.pick(TYPE_NAMES)] if self.chance(0.7) else \
                self.type_path(0)
        elif k < 0.45:
            t = self.type_path(d)
        elif k < 0.5:
            t = ["&"]
            if self.chance(0.5):
                t += self.lifetime()
            if self.chance(0.3):
                t.append("mut")
            t += self.ty(d - 1, False)
        elif k < 0.53:
            t = ["*", self.pick(["const", "mut"])] + self.ty(d - 1, False)
        elif k < 0.6:
            t = ["["] + self.ty(d - 1) + [";"] + self.expr(d - 1) + ["]"]
        elif k < 0.62:
            t = ["["] + self.ty(d - 1) + ["]"]
        elif k < 0.67:
            n = self.r.randint(0, 3)
            items = [self.ty(d - 1) for _ in range(n)]
            t = ["("] + self.sep(items, ",", 0.3 if n != 1 else 1) + [")"]
        elif k < 0.69:
            t = ["("] + self.ty(d - 1) + [")"]
        elif k < 0.7:
            t = ["!"]
        elif k < 0.71:
            t = ["_"]
        elif k < 0.76:
            t = self.fn_ptr(d)
        elif k < 0.81:
            t = self.qualified(d)
        elif k < 0.88:
            t = ["dyn"] + (self.bounds(d - 1) if plus else self.bound(d - 1))
        elif k < 0.92:
            t = ["impl"] + (self.bounds(d - 1) if plus else self.bound(d - 1))
        elif k < 0.95:
            o, c = self.pick([("(", ")"), ("[", "]"), ("{", "}")])
            t = [self.pick(["m", "a::m", "ty"]), "!", o] + self.tts(d - 1) + [c]
        elif plus:
            t = self.type_path(d) + ["+"] + self.bounds(d - 1)
        else:
            t = self.type_path(d)
        return self.frag("ty", t, 0.2)

    # ---- expressions

    def const_arg(self, d):
        k = self.r.random()
        if k < 0.3:
            a = ["{"] + self.expr(d) + ["}"]
        elif k < 0.55:
            a = [self.pick(INTS + ["true", "false", "'c'", '"s"'])]
        elif k < 0.65:
            a = ["-", self.pick(INTS)]
        else:
            a = [self.pick(["N", "M"])]
        return a

    def block(self, d):
        return self.frag("block", self.block_tokens(d), 0.15)

    def block_tokens(self, d):
        stmts = []
        for _ in range(self.r.randint(0, 2)):
            k = self.r.random()
            if k < 0.4:
                stmts += ["let", self.pick(["x", "_", "mut y"])]
                if self.chance(0.3):
                    stmts += [":"] + self.ty(d - 1)
                stmts += ["="] + self.expr(d - 1) + [";"]
            elif k < 0.8:
                stmts += self.stmt_expr(d - 1) + [";"]
            elif k < 0.9:
                self.fns += 1
                stmts += ["struct", f"Q{self.fns}", ";"]
            else:
                self.fns += 1
                stmts += ["fn", f"f{self.fns}", "(", ")", "{", "}"]
        tail = self.stmt_expr(d - 1) if self.chance(0.8) else []
        return ["{"] + stmts + tail + ["}"]

    def stmt_expr(self, d):
        # At the start of a statement a block-like expression ends the
        # statement (`for x in y {} != 0` is two), so those go in parens.
        e = self.expr(d)
        if e and isinstance(e[0], str) and e[0] in (
                "if", "match", "loop", "while", "for", "unsafe", "{", "async",
                "const", "'l"):
            return ["("] + e + [")"]
        return e

    def pat(self, d):
        k = self.r.random()
        if k < 0.3 or d <= 0:
            return [self.pick(["_", "x", "1", "'c'", "true", "A::B"])]
        if k < 0.5:
            return [self.pick(["Some", "Ok", "S"]), "("] + self.pat(d - 1) + \
                [")"]
        if k < 0.65:
            return self.pat(d - 1) + ["|"] + self.pat(d - 1)
        if k < 0.8:
            return [self.pick(INTS[:4]), self.pick(["..=", ".."]),
                    self.pick(INTS[:4])]
        return ["("] + self.sep([self.pat(d - 1), self.pat(d - 1)]) + [")"]

    def atom(self, d):
        k = self.r.random()
        if d <= 0 or k < 0.3:
            return [self.pick(LITERALS + ["true", "false", "N", "x"])]
        if k < 0.38:
            p = self.sep([[self.pick(NAMES + TYPE_NAMES)]
                          for _ in range(self.r.randint(1, 3))], "::", 0)
            if self.chance(0.3):
                p += ["::"] + self.generic_args(d - 1)
            return p
        if k < 0.42:
            return self.qualified(d)
        if k < 0.47:
            return ["("] + self.expr(d - 1) + [")"]
        if k < 0.5:
            return ["("] + self.sep([self.expr(d - 1)
                                     for _ in range(self.r.randint(0, 3))],
                                    ",", 0.5) + [")"]
        if k < 0.54:
            if self.chance(0.5):
                return ["["] + self.expr(d - 1) + [";"] + self.expr(d - 1) + \
                    ["]"]
            return ["["] + self.sep([self.expr(d - 1)
                                     for _ in range(self.r.randint(0, 3))]) + \
                ["]"]
        if k < 0.6:
            pre = self.pick([[], [], ["unsafe"], ["const"], ["async"],
                             ["async", "move"], ["'l", ":"]])
            # Only a bare block may be a `$b:block` fragment.
            return pre + (self.block(d) if not pre else
                          self.block_tokens(d))
        if k < 0.64:
            out = ["if"] + self.cond(d) + self.block(d)
            while self.chance(0.4):
                out += ["else", "if"] + self.cond(d) + self.block(d)
            if self.chance(0.6):
                out += ["else"] + self.block(d)
            return out
        if k < 0.67:
            arms = []
            for _ in range(self.r.randint(0, 3)):
                arm = self.pat(d - 1)
                if self.chance(0.2):
                    arm += ["if"] + self.expr(d - 1)
                arm += ["=>"]
                arms.append(arm + (self.block(d - 1) if self.chance(0.3)
                                   else self.expr(d - 1)))
            return ["match"] + self.cond(d, False) + ["{"] + self.sep(arms) + \
                ["}"]
        if k < 0.69:
            return ["loop"] + self.block(d)
        if k < 0.71:
            return ["while"] + self.cond(d) + self.block(d)
        if k < 0.73:
            return ["for", self.pick(["x", "_"]), "in"] + self.cond(d, False) + \
                self.block(d)
        if k < 0.8:
            out = self.pick([[], ["move"], ["async"], ["async", "move"]])
            params = []
            for _ in range(self.r.randint(0, 2)):
                p = self.pat(0)
                if self.chance(0.3):
                    p += [":"] + self.ty(d - 1)
                params.append(p)
            out += (["||"] if not params and self.chance(0.5) else
                    ["|"] + self.sep(params, ",", 0.1) + ["|"])
            if self.chance(0.3):
                # A `$b:block` cannot be the body here.
                return out + ["->"] + self.ty(d - 1) + self.block_tokens(d - 1)
            return out + self.expr(d - 1)
        if k < 0.84:
            o, c = self.pick([("(", ")"), ("[", "]"), ("{", "}")])
            return [self.pick(["m", "a::m"]), "!", o] + \
                self.tts(d - 1) + [c]
        if k < 0.88:
            fields = []
            for _ in range(self.r.randint(0, 2)):
                f = [self.pick(["x", "y", "0"])]
                if f[0] == "0" or self.chance(0.8):  # `x` alone is shorthand
                    f += [":"] + self.expr(d - 1)
                fields.append(f)
            base = self.chance(0.2)
            out = [self.pick(["S", "a::S", "Self"]), "{"] + \
                self.sep(fields, ",", 0 if base else 0.3)
            if base:
                out += ([","] if fields else []) + [".."] + self.expr(d - 1)
            return out + ["}"]
        if k < 0.92:
            return [self.pick(["return", "break", "continue", "yield"])] + \
                (self.expr(d - 1) if self.chance(0.5) else [])
        if k < 0.95:
            op = self.pick(["-", "!", "*", "&", "&&"])
            return [op] + (["mut"] if op[0] == "&" and self.chance(0.1)
                           else []) + self.atom(d - 1)
        return self.pick([["..", self.pick(INTS)], [".."]])

    def cond(self, d, let=True):
        # Conditions and scrutinees: no struct literal at their top.
        k = self.r.random()
        if k < 0.2 and let:
            return ["let"] + self.pat(d - 1) + ["="] + \
                [self.pick(["x", "f", "1"])]
        return [self.pick(["x", "c", "true", "1"])] + \
            (["<", "2"] if self.chance(0.3) else [])

    def postfix(self, e, d):
        for _ in range(self.r.randint(0, 2)):
            k = self.r.random()
            if k < 0.25:
                e = e + ["."] + [self.pick(["x", "0", "r#f", "len"])]
            elif k < 0.5:
                m = [".", self.pick(["f", "map", "r#type"])]
                if self.chance(0.2):
                    m += ["::"] + self.generic_args(d - 1)
                e = e + m + ["("] + self.sep([self.expr(d - 1)
                                             for _ in range(
                                                 self.r.randint(0, 2))]) + [")"]
            elif k < 0.7:
                e = e + ["("] + self.sep([self.expr(d - 1)
                                          for _ in range(self.r.randint(0, 2))]
                                         ) + [")"]
            elif k < 0.85:
                e = e + ["["] + self.expr(d - 1) + ["]"]
            else:
                e = e + ["?"]
        return e

    def expr(self, d):
        a = self.atom(d)
        # A range without a start, a jump or a closure takes in all that
        # follows: nothing is put after them.
        if a[0] in ("..", "return", "break", "continue", "yield", "|",
                    "||", "move") or a[:2] in (["async", "|"],
                                                ["async", "||"],
                                                ["async", "move"]):
            return self.frag("expr", a, 0.15)
        e = self.postfix(a, d)
        compared = False
        while d > 0 and self.chance(0.3):
            if self.chance(0.15):
                e = e + ["as"] + [self.pick(["u8", "isize", "i64", "T"])]
                continue
            op = self.pick(["+", "-", "*", "/", "%", "&", "|", "^", "<<",
                            ">>", "==", "!=", "<", ">", "<=", ">=", "&&",
                            "||", "..", "..="])
            if op in ("==", "!=", "<", ">", "<=", ">="):
                if compared:
                    continue
                compared = True
            rhs = self.atom(d - 1)
            if rhs[0] == "..":
                continue
            e = e + [op] + self.postfix(rhs, d - 1)
            if op in ("..", "..="):
                break
        return self.frag("expr", e, 0.15)

    # ---- generics and where clauses

    def generics(self, d):
        params = []
        for _ in range(self.r.randint(0, 4)):
            p = self.attrs(d - 1, 0.1)
            k = self.r.random()
            if k < 0.3:
                p += self.lifetime()
                if self.chance(0.4):
                    p.append(":")
                    p += self.sep([self.lifetime()
                                   for _ in range(self.r.randint(0, 2))],
                                  "+", 0.1)
            elif k < 0.75:
                p.append(self.pick(["T", "U", "V", "K"]))
                if self.chance(0.5):
                    p.append(":")
                    p += self.bounds(d - 1, True)
                if self.chance(0.3):
                    p += ["="] + self.ty(d - 1)
            else:
                p += ["const", self.pick(["N", "M", "B"]), ":"] + \
                    [self.pick(["usize", "bool", "u8", "char", "i32"])]
                if self.chance(0.4):
                    p += ["="] + self.const_arg(d - 1)
            params.append(p)
        return ["<"] + self.sep(params) + [">"]

    def where_clause(self, d):
        preds = []
        for _ in range(self.r.randint(0, 3)):
            if self.chance(0.2):
                preds.append(self.lifetime() + [":"] + self.sep(
                    [self.lifetime() for _ in range(self.r.randint(0, 2))],
                    "+", 0.1))
            else:
                p = self.for_binder() if self.chance(0.2) else []
                preds.append(p + self.ty(d - 1) + [":"] +
                             self.bounds(d - 1, True))
        return ["where"] + self.sep(preds)

    # ---- items

    def named_fields(self, d, allow_unsafe=True):
        fields = []
        for _ in range(self.r.randint(0, 4)):
            f = self.attrs(d, 0.25) + self.vis(0.3)
            if allow_unsafe and self.chance(0.05):
                f.append("unsafe")
            f += self.name() + [":"] + self.ty(d)
            if self.chance(0.08):
                f += ["="] + self.expr(d - 1)
            fields.append(f)
        return ["{"] + self.sep(fields) + ["}"]

    def tuple_fields(self, d):
        fields = []
        for _ in range(self.r.randint(0, 4)):
            fields.append(self.attrs(d, 0.2) + self.vis(0.3) + self.ty(d))
        return ["("] + self.sep(fields) + [")"]

    def decl(self, d):
        kind = self.pick(["struct", "struct", "enum", "enum", "union"])
        out = self.attrs(d, 0.4) + self.vis(0.5) + [kind] + self.name()
        if self.chance(0.4):
            out += self.generics(d)
        where = self.where_clause(d) if self.chance(0.25) else []
        if kind == "struct":
            k = self.r.random()
            if k < 0.6:
                out += where + self.named_fields(d)
            elif k < 0.85:
                out += self.tuple_fields(d) + where + [";"]
            else:
                out += where + [";"]
        elif kind == "union":
            out += where + self.named_fields(d)
        else:
            variants = []
            for _ in range(self.r.randint(0, 4)):
                v = self.attrs(d, 0.25) + self.vis(0.05) + self.name()
                k = self.r.random()
                if k < 0.25:
                    v += self.named_fields(d - 1, False)
                elif k < 0.5:
                    v += self.tuple_fields(d - 1)
                if self.chance(0.3):
                    v += ["="] + self.expr(d)
                variants.append(v)
            out += where + ["{"] + self.sep(variants) + ["}"]
        return kind, out


def glue(tokens, rng):
    """Where a token touches the one before it: closing `>` pairs sometimes
    do, so the compiler's splitting of `>>`, `>=` and `>>=` is exercised."""
    return [i > 0 and t in (">", "=", ">=", ">>", ">>=") and
            tokens[i - 1] == ">" and rng.random() < 0.5
            for i, t in enumerate(tokens)]


def tokens_text(tokens, glued):
    out = []
    for i, t in enumerate(tokens):
        if i and not glued[i]:
            out.append(" ")
        out.append(t)
    return "".join(out)


class Case:
    def __init__(self, seed, index, depth=None, near_miss_share=0.2,
                 macro_share=0.2):
        # Every case has its own stream, so case i does not depend on N.
        r = random.Random(f"{seed}:{index}")
        self.index = index
        self.macro = r.random() < macro_share
        depth = r.randint(1, 4) if depth is None else depth
        g = Gen(r, self.macro)
        self.kind, self.tokens = g.decl(depth)
        self.frags = g.frags
        self.mutation = None
        if r.random() < near_miss_share:
            self.mutation = self.mutate(r)
        self.glued = glue(self.tokens, r)
        for f in self.frags:
            f.glued = glue([t if isinstance(t, str) else "" for t in f.tokens],
                           r)

    def mutate(self, r):
        # Delimiters are left alone: one unbalanced group would make rustc
        # give up on the whole batch, and the lexers reject those anyway.
        spots = [i for i, t in enumerate(self.tokens)
                 if not isinstance(t, Frag) and t not in DELIMS]
        if not spots:
            return None
        i = r.choice(spots)
        op = r.choice(["drop", "dup", "swap"])
        t = self.tokens
        if op == "drop":
            self.tokens = t[:i] + t[i + 1:]
        elif op == "dup":
            self.tokens = t[:i + 1] + [t[i]] + t[i + 1:]
        else:
            j = i + 1
            if j >= len(t) or isinstance(t[j], Frag) or t[j] in DELIMS:
                j = i - 1
            if j < 0 or isinstance(t[j], Frag) or t[j] in DELIMS:
                self.tokens = t[:i] + t[i + 1:]
                return f"drop {t[i]!r}"
            t = list(t)
            t[i], t[j] = t[j], t[i]
            self.tokens = t
            return f"swap {t[j]!r} {t[i]!r}"
        return f"{op} {t[i]!r}"

    def _flat(self, frag_text):
        out = [frag_text(t) if isinstance(t, Frag) else t
               for t in self.tokens]
        return tokens_text(out, self.glued)

    def viewer_text(self):
        """The tokens a derive is handed for this declaration."""
        def frag(f):
            inner = f.text(frag)
            # A fragment that is just another one passed on keeps one
            # group, as the compiler does.
            if len(f.tokens) == 1 and isinstance(f.tokens[0], Frag) and \
                    f.tokens[0].kind in Frag.WRAPPED:
                return inner
            if f.kind in Frag.WRAPPED:
                return OPEN + " " + inner + " " + CLOSE
            return inner
        return self._flat(frag)

    def rustc_text(self, wrap, name):
        """Source for rustc: the item text passed through `wrap` (a
        function of the item's text), inside a module called `name`. For a
        macro case, `fwd!` takes the fragments, builds the outer ones from
        the inner ones and passes them on to `mk!`, which builds the item."""
        if not self.frags:
            return f"mod {name} {{\n{wrap(self._flat(lambda f: ''))}\n}}\n"
        outer = [f for f in self.frags if not f.inner]
        leaves = [f for f in self.frags if f.inner or
                  not any(isinstance(t, Frag) for t in f.tokens)]
        g = {id(f): f"$g{i}" for i, f in enumerate(outer)}
        p = {id(f): f"$p{i}" for i, f in enumerate(leaves)}
        body = self._flat(lambda f: g[id(f)])
        # Each fragment is followed by `,`: an empty `vis` cannot be
        # matched at the very end of the input.
        mk_matcher = "".join(f"{g[id(f)]}:{f.kind} , " for f in outer)
        fwd_matcher = "".join(f"{p[id(f)]}:{f.kind} , " for f in leaves)
        passed = "".join((p[id(f)] if id(f) in p else
                          f.text(lambda t: p[id(t)])) + " , " for f in outer)
        args = "".join(f.text(None) + " , " for f in leaves)
        return (f"mod {name} {{\n"
                f"macro_rules! mk {{ ( {mk_matcher} ) => {{\n"
                f"{wrap(body)}\n}}; }}\n"
                f"macro_rules! fwd {{ ( {fwd_matcher} ) => "
                f"{{ mk!( {passed} ); }}; }}\n"
                f"fwd!( {args} );\n}}\n")
