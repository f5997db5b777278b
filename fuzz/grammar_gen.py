"""Random struct, enum and union declarations drawn from Rust's item grammar.

Deterministic from a seed: Case(seed, i) is the i-th declaration of a run.
Most are valid; a share are near-misses (one token dropped, duplicated or
swapped with its neighbour, or a place left wrong on purpose: a struct
literal at the top of an if head, a let chain before 2024). A share are
built by a generated macro_rules! whose fragments ($t:ty, $e:expr, ...)
arrive at a derive wrapped in invisible groups; those are written for the
viewer as U+27E6 ... U+27E7, the lexer's notation for them. A share are
2024-edition code (let chains, gen blocks).

Discriminants and default field values are built so that every expression
form meets every place an operand can take: each form (literal, path,
block, if, match, loop, closure, jump, range, cast, method call, ...)
takes its operands through slots, and a chain of places (left or right of
each binary operator, operand of a unary one, of `as`, `?`, `.await`, a
receiver, a callee, the head of if/while/match/for, a let pattern or
value in a chain, a match arm or guard, a block's tail, ...) is built
around a random form. An operand weaker than its place is put in
parentheses, as rustc's precedence wants. Patterns have a grammar of their
own, built the same way. Unstable syntax that stable rustc's parser takes
(unsafe binder types, attributes on where predicates, defaults on unnamed
fields, try and gen blocks, box and never patterns) comes at a low rate.

Each case gives:
  rustc_text(wrap, name)  the source for rustc, in a module `name`; `wrap`
                          puts the item's own text where it goes (inside a
                          checking macro, after a derive attribute)
  viewer_text()           the tokens a derive is handed, for telvane-viewer
  kind                    "struct", "enum" or "union"
  edition                 "2021" or "2024"
  mutation                the near-miss made, or None
  covered                 the (place, form, bare) triples it holds
  tags                    what the parser walks in it: a `{` group at the
                          top of a block form's head and the form that put
                          it there, the forms outside any group
                          ("shown: ..."), the unstable forms
"""

import random

GROUP_OPEN, GROUP_CLOSE = "\u27e6", "\u27e7"
DELIMS = set("()[]{}")

# Names for types, fields, variants, parameters and path segments. Words
# that are keywords only in some places (union, auto, default, macro_rules,
# safe, raw) and raw identifiers are names everywhere.
NAMES = ["a", "b", "c", "x", "y", "T", "U", "V", "Foo", "Bar", "Item",
         "union", "auto", "default", "macro_rules", "safe", "raw", "r#type",
         "r#fn", "r#match", "r#abc", "\u00e9t\u00e9", "_x", "x1", "Output"]
# `macro_rules` at the start of a statement begins a macro definition.
EXPR_NAMES = [n for n in NAMES if n != "macro_rules"] + [
    "u8", "i32", "usize", "String", "Vec", "Option", "Box", "T", "U", "Foo",
    "Self", "HashMap", "Rc", "str", "Result", "Cell"]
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


# How strongly an expression's top operator binds, weakest first, as
# rustc's parser ranks them: a closure or a jump takes in all that
# follows; an operand weaker than its place goes in parentheses.
(OPEN, ASSIGN, RANGE, OR, AND, CMP, BOR, BXOR, BAND, SHIFT, ADD, MUL, AS,
 PREFIX, POSTFIX) = range(1, 16)
BINARY = {"||": OR, "&&": AND, "|": BOR, "^": BXOR, "&": BAND, "<<": SHIFT,
          ">>": SHIFT, "+": ADD, "-": ADD, "*": MUL, "/": MUL, "%": MUL}
BINARY.update({op: CMP for op in ["==", "!=", "<", ">", "<=", ">="]})
RANGE_OPS = ["..", "..="]
ASSIGN_OPS = ["=", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=",
              ">>="]
BINARY.update({op: ASSIGN for op in ASSIGN_OPS})
BINARY_OPS = list(BINARY)

# Expression forms, with how often a random expression takes each.
FORM_WEIGHTS = {
    "lit": 14, "path": 10, "qpath": 2, "underscore": 0.3, "paren": 3,
    "tuple": 2, "array": 2, "repeat": 1, "macro": 2, "struct": 3,
    "block": 3, "unsafe": 1, "const_block": 1, "async": 1, "labeled": 0.7,
    "try_block": 0.3, "gen_block": 0.3, "if": 3, "if_let": 1.5, "loop": 1,
    "while": 1, "while_let": 0.7, "for": 1, "match": 2.5, "closure": 2.5,
    "jump": 2, "unary": 3, "binary": 8, "range": 2, "cast": 2,
    "method": 3, "field": 2, "await": 1, "try": 1, "index": 1.5,
    "call": 2, "attributed": 0.3}
FORMS = list(FORM_WEIGHTS)
FORM_WEIGHTS = list(FORM_WEIGHTS.values())

# Places an operand can take: the form around it and its slot.
POSITIONS = {
    "binary left": ("binary", "left"), "binary right": ("binary", "right"),
    "range start": ("range", "lo"), "range end": ("range", "hi"),
    "unary": ("unary", "operand"), "as": ("cast", "operand"),
    "method receiver": ("method", "recv"), "method argument":
    ("method", "arg"), "field receiver": ("field", "recv"),
    "await": ("await", "recv"), "try": ("try", "recv"),
    "indexed": ("index", "base"), "index": ("index", "index"),
    "callee": ("call", "callee"), "call argument": ("call", "arg"),
    "if condition": ("if", "cond"), "else-if condition": ("if", "elif_"),
    "if-let value": ("if", "let_value"), "if let chain": ("if", "chain"),
    "if body": ("if", "body"), "while condition": ("while", "cond"),
    "while-let value": ("while", "let_value"),
    "while let chain": ("while", "chain"),
    "match scrutinee": ("match", "scrutinee"),
    "match arm body": ("match", "body"), "match guard": ("match", "guard"),
    "for iterator": ("for", "iter"), "for body": ("for", "body"),
    "loop body": ("loop", "body"), "parentheses": ("paren", "inner"),
    "tuple element": ("tuple", "elem"), "array element": ("array", "elem"),
    "repeat value": ("repeat", "value"),
    "repeat length": ("repeat", "length"),
    "field value": ("struct", "value"), "struct base": ("struct", "base"),
    "block tail": ("block", "tail"), "statement": ("block", "stmt"),
    "let statement value": ("block", "let"),
    "unsafe block": ("unsafe", "tail"), "const block":
    ("const_block", "tail"), "async block": ("async", "tail"),
    "labeled block": ("labeled", "tail"), "closure body":
    ("closure", "body"), "jump value": ("jump", "value"),
    "attributed": ("attributed", "operand")}
POSITION_NAMES = list(POSITIONS)

PAT_WEIGHTS = {
    "wild": 4, "rest": 0.5, "lit": 4, "ident": 6, "binding": 1.5,
    "path": 3, "tuple": 2, "paren": 1, "tuple_struct": 3, "slice": 1.5,
    "struct": 2.5, "or": 2, "range": 2, "ref": 1.5, "macro": 0.5,
    "box": 0.2, "never": 0.1}
PAT_FORMS = list(PAT_WEIGHTS)
PAT_WEIGHTS = list(PAT_WEIGHTS.values())
PAT_POSITIONS = {
    "tuple element": ("tuple", "elem"), "tuple-struct element":
    ("tuple_struct", "elem"), "slice element": ("slice", "elem"),
    "struct field": ("struct", "field"), "or choice": ("or", "choice"),
    "reference": ("ref", "sub"), "after @": ("binding", "sub"),
    "parenthesised": ("paren", "inner"), "box": ("box", "sub")}
PAT_POSITION_NAMES = list(PAT_POSITIONS)
# Where an or-pattern needs parentheses, and where `..` may stand.
PAT_NO_ALT = {"let statement", "closure parameter", "reference", "after @",
              "box"}
# Where rustc asks whether an operand follows, and `_` does not count.
NO_UNDERSCORE = {"range end", "jump value", "if condition",
                 "else-if condition", "while condition", "if let value",
                 "while let value", "if let chain operand",
                 "while let chain operand", "match scrutinee",
                 "for iterator", "struct base", "match guard"}
PAT_REST_OK = {"tuple element", "tuple-struct element", "slice element"}


class Ex:
    """An expression: its tokens, its form's name, how strongly its top
    operator binds, what it ends in that limits what may follow (`tails`),
    and `lead`: "bl" when it is a block-like form (which ends a statement
    or a match arm by itself), "mac" for a braced macro call (a statement
    by itself, but not a match arm), "danger" when it begins with one of
    them and goes on."""

    __slots__ = ("t", "form", "prec", "tails", "lead", "label", "braces",
                 "hazards", "shown")

    def __init__(self, t, form, prec=POSTFIX, tails=frozenset(), lead=None,
                 label=False, top=(), brace=None, hazards=(), detail=None):
        self.t = t
        self.form = form
        self.prec = prec
        self.tails = frozenset(tails)
        self.lead = lead
        self.label = label  # begins with a label (`'l: loop {}`)
        # What a walker that skips groups sees of it, from the operands
        # outside any group (`top`): the forms that put a `{` group there,
        # the block-form heads with one in them, and the forms themselves.
        self.braces = {brace} if brace else set()
        self.hazards = set(hazards)
        self.shown = {detail or form}
        for c in top:
            self.braces |= c.braces
            self.hazards |= c.hazards
            self.shown |= c.shown


def paren(e):
    return Ex(["("] + e.t + [")"], e.form)


def clash(e, follow):
    """Whether `follow` cannot come right after `e`: after an open range
    (`x..`) or a jump with no operand nothing goes; after a range no other
    range or assignment; after `as u8` no `<` or `<<` (generic arguments,
    though `<=` and `<<=` go); a jump's
    operand would take in the body of an if/while/match/for."""
    t = e.tails
    if not t or follow is None:
        return False
    if follow == "{":
        return "jump" in t
    if t & {"range open", "bare jump", "opaque"}:
        return True
    if follow in RANGE_OPS or follow in ASSIGN_OPS:
        return "range" in t
    if follow in ("<", "<<"):
        return "cast" in t
    return False


class Pat:
    __slots__ = ("t", "form", "alt", "range", "rest", "braces", "hazards")

    def __init__(self, t, form, alt=False, range=False, rest=False, top=(),
                 brace=None):
        self.t = t
        self.form = form
        self.alt = alt  # an or-pattern at its top
        self.range = range
        self.rest = rest
        self.braces = {brace} if brace else set()
        for c in top:
            self.braces |= c.braces
        self.hazards = set()


def top_brace(tokens):
    """Whether a `{` group stands in `tokens` outside any other group; the
    parser looks through the invisible groups of fragments."""
    depth = 0
    for t in flatten(tokens):
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
        elif t == "{":
            if depth == 0:
                return True
            depth += 1
    return False


def const_block(tokens):
    """The brace source for a `{ N }` const argument in a path or type
    outside any group (`x::<{ 1 }>`), or None."""
    return "const argument block" if top_brace(tokens) else None


def flatten(tokens):
    out = []
    for t in tokens:
        out += t.flat() if isinstance(t, Frag) else [t]
    return out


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
    def __init__(self, rng, macro, edition="2021"):
        self.r = rng
        self.macro = macro  # may put fragments in
        self.edition = edition
        self.frags = []
        self.fns = 0  # items in blocks get names of their own
        self.slips = []  # places left wrong on purpose
        self.covered = set()  # (place, form, bare) met
        self.tags = set()  # what the declaration holds, for grouping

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

    def plain_attr(self):
        """An attribute where a doc comment would not do."""
        return ["#", "["] + self.attr_path() + self.pick(
            [[], ["(", "x", ")"], ["=", "1"]]) + ["]"]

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
        # A negative bound (unstable): no binder or modifier either.
        if self.chance(0.01):
            self.tags.add("negative bound")
            return ["!"] + self.type_path(d)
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
        elif self.chance(0.01):
            # `safe fn()`: refused only after parsing.
            self.tags.add("safe fn pointer")
            out.append("safe")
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
        if d > 0 and self.chance(0.004):
            # An unsafe binder (unstable; rustc's parser takes it).
            self.tags.add("unsafe binder type")
            t = ["unsafe", "<"] + self.sep(
                [[self.pick(["'a", "'b"])]
                 for _ in range(self.r.randint(0, 2))], ",", 0.1) + [">"]
            return t + self.ty(d - 1, False)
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
            if self.chance(0.01):
                # A pinned reference (unstable).
                self.tags.add("pinned reference")
                t += ["pin", self.pick(["const", "mut"])]
            elif self.chance(0.3):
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
    #
    # Every expression is built as an Ex: its tokens and what a place around
    # it needs to know (how strongly its top operator binds, what may not
    # follow it, whether it begins with a block-like form). Each form takes
    # its operands through `slots`; a slot left empty is filled at random,
    # a filled one is a function of the no-struct-literal flag that makes
    # the operand. That is how any form is put in any place (`placed`).

    def const_arg(self, d):
        k = self.r.random()
        if k < 0.3:
            a = ["{"] + self.tail_expr(d + 1) + ["}"]
        elif k < 0.55:
            a = [self.pick(INTS + ["true", "false", "'c'", '"s"'])]
        elif k < 0.65:
            a = ["-", self.pick(INTS)]
        else:
            a = [self.pick(["N", "M"])]
        return a

    def expr(self, d):
        """An expression's tokens, for places outside expressions (array
        lengths, const arguments, attribute values)."""
        return self.ex(d).t

    def expr_top(self, d):
        """A discriminant or a default field value: most are one form put
        in a chain of places, so that every form meets every place."""
        d = max(d, 1)
        if self.chance(0.65):
            e = self.placed(d)
        else:
            e = self.ex(d)
        e = self.fit(e, OPEN, None, "top")
        # The parser walks these tokens outside groups.
        self.tags |= e.hazards
        self.tags |= {"shown: " + f for f in e.shown}
        return e.t

    def placed(self, d):
        form = self.pick(FORMS)
        inner = max(0, d - 1) if self.chance(0.5) else self.r.randint(0, d)
        make = (lambda f, dd: lambda ns: self.form(f, dd, ns))(form, inner)
        for _ in range(1 if self.chance(0.55) else self.r.randint(2, 3)):
            pos = self.pick(POSITION_NAMES)
            make = (lambda p, m: lambda ns: self.place(p, m, d, ns))(pos,
                                                                     make)
        return make(False)

    def place(self, pos, make, d, ns):
        form, slot = POSITIONS[pos]
        return self.form(form, max(1, d - 1), ns, **{slot: make})

    def head_hz(self, kind, part, x):
        """The hazards of a block form's head part `x`: its own, and a `{`
        group at its top, which a walker taking the first `{` after `if`
        for the body would take wrongly."""
        hz = set(x.hazards)
        if top_brace(x.t):
            hz |= {f"{s} in {kind} {part}" for s in (x.braces or {"?"})}
        return hz

    def slip(self, what, p=0.03):
        """Now and then a place is left wrong on purpose: a near-miss."""
        if self.chance(p):
            self.slips.append(what)
            return True
        return False

    def fit(self, e, need, follow, pos, open_ok=False):
        """`e` where an operand binding at least `need` goes, followed by
        `follow` (an operator, "{" for a block form's body, None when a
        delimiter or nothing follows); in parentheses where it has to be."""
        # `open_ok`: a closure or a jump may stand bare here, as the last
        # operand (`a + |x| x`); with "range" a range with no start too.
        weak = e.prec < need and not (
            open_ok and not e.label and (e.prec == OPEN or open_ok == "range"
                                         and e.t[0] in RANGE_OPS))
        # `_` and `become` begin an operand only where rustc parses one
        # unasked.
        weak = weak or e.t[0] in ("_", "become") and pos in NO_UNDERSCORE
        wrap = (weak or clash(e, follow)) and not self.slip("operand " + pos)
        self.covered.add((pos, e.form, not wrap))
        return paren(e) if wrap else e

    def head(self, d, need, follow, pos, make=None):
        """An operand at the top of a block form's head: no struct literal
        there, but now and then one on purpose (`if S { x: 1 } == y {}`),
        which rustc refuses."""
        if make is None and self.slip("struct literal in a head", 0.012):
            lit = self.f_struct(d - 1, False)
            make = self.pick([
                lambda ns: lit,
                lambda ns: self.f_binary(d - 1, False, left=lambda ns: lit,
                                         op=self.pick(["==", "<", "+"])),
                lambda ns: self.f_method(d - 1, False, recv=lambda ns: lit),
                lambda ns: self.f_unary(d - 1, False, operand=lambda ns: lit)])
        return self.sub(d, True, need, follow, pos, make)

    def sub(self, d, ns, need, follow, pos, make=None, open_ok=False):
        e = make(ns) if make else self.ex(d - 1, ns)
        return self.fit(e, need, follow, pos, open_ok)

    def ex(self, d, ns=False):
        """A random expression; `ns`: no struct literal at its top (an
        if/while/match/for head, rustc's restriction)."""
        if d <= 0:
            name = "lit" if self.chance(0.6) else "path"
        else:
            name = self.r.choices(FORMS, FORM_WEIGHTS)[0]
        return self.form(name, d, ns)

    def form(self, name, d, ns, **slots):
        e = getattr(self, "f_" + name)(d, ns, **slots)
        # Not `become` (no expression to a macro matcher), nor `const` or
        # `_` before 2024; and not an expression with attributes, whose
        # fragment the compiler hands on with the `,` after it.
        if self.macro and self.chance(0.1) and not (
                isinstance(e.t[0], str) and (e.t[0] in ("become", "#") or
                                             e.t[0] in ("const", "_") and
                                             self.edition == "2021")):
            # An `$e:expr` fragment. Placed as the expression it holds: a
            # fragment inside two others is taken back into its tokens.
            return Ex([self.new_frag("expr", e.t)], e.form, e.prec, e.tails,
                      e.lead, e.label, top=[e])
        return e

    # -- atoms

    def f_lit(self, d, ns):
        if self.macro and self.chance(0.05):
            return Ex([self.new_frag("literal", [self.pick(LITERALS)])],
                      "lit")
        return Ex([self.pick(LITERALS + ["true", "false"])], "lit")

    def f_path(self, d, ns):
        k = self.r.random()
        if k < 0.15:
            p = [self.pick(["self", "Self", "crate", "super"])] + (
                ["::", self.pick(NAMES)] if self.chance(0.6) else [])
            if p[0] in ("crate", "super") and len(p) == 1:
                p += ["::", "x"]
        else:
            p = self.sep([[self.pick(EXPR_NAMES)]
                          for _ in range(self.r.randint(1, 3))], "::", 0)
            if self.chance(0.1):
                p = ["::"] + p
        if d > 0 and self.chance(0.25):
            p += ["::"] + self.generic_args(d - 1)
            if self.chance(0.3):
                p += ["::", self.pick(["new", "X", "f"])]
        return Ex(p, "path", brace=const_block(p))

    def f_qpath(self, d, ns):
        t = self.qualified(max(d, 1))
        return Ex(t, "qpath", brace=const_block(t))

    def f_underscore(self, d, ns):
        return Ex(["_"], "underscore")

    def f_paren(self, d, ns, inner=None):
        e = self.sub(d, False, OPEN, None, "paren", inner)
        return Ex(["("] + e.t + [")"], "paren")

    def f_tuple(self, d, ns, elem=None):
        n = self.r.randint(0, 3) if elem is None else self.r.randint(1, 3)
        at = self.r.randrange(n) if n else -1
        items = [self.sub(d, False, OPEN, None, "tuple element",
                          elem if i == at else None).t for i in range(n)]
        return Ex(["("] + self.sep(items, ",", 1 if n == 1 else 0.3) + [")"],
                  "tuple")

    def f_array(self, d, ns, elem=None):
        n = self.r.randint(0, 3) if elem is None else self.r.randint(1, 3)
        at = self.r.randrange(n) if n else -1
        items = [self.sub(d, False, OPEN, None, "array element",
                          elem if i == at else None).t for i in range(n)]
        return Ex(["["] + self.sep(items) + ["]"], "array")

    def f_repeat(self, d, ns, value=None, length=None):
        v = self.sub(d, False, OPEN, None, "repeat value", value)
        n = self.sub(d, False, OPEN, None, "repeat length", length)
        return Ex(["["] + v.t + [";"] + n.t + ["]"], "repeat")

    def f_macro(self, d, ns):
        if self.chance(0.05):
            # A construct of the compiler's own (unstable), called as a
            # macro is.
            self.tags.add("builtin # construct")
            if self.chance(0.5):
                args = self.ty(max(d - 1, 0)) + [",", self.pick(
                    ["a", "0", "b.c"])]
                t = ["builtin", "#", "offset_of", "("] + args + [")"]
            else:
                args = self.expr(max(d - 1, 0)) + [","] + self.ty(
                    max(d - 1, 0))
                t = ["builtin", "#", "type_ascribe", "("] + args + [")"]
            return Ex(t, "macro", detail="builtin #")
        o, c = self.pick([("(", ")"), ("[", "]"), ("{", "}")])
        t = [self.pick(["m", "a::m", "n"]), "!", o] + \
            self.tts(max(d - 1, 0)) + [c]
        return Ex(t, "macro", lead="mac" if o == "{" else None,
                  brace="braced macro call" if o == "{" else None,
                  detail="macro " + o)

    def struct_path(self, d):
        k = self.r.random()
        if k < 0.5:
            return [self.pick(["S", "Self", "Foo", "r#type", "union"])]
        if k < 0.75:
            return self.sep([[self.pick(EXPR_NAMES)]
                             for _ in range(self.r.randint(2, 3))], "::", 0)
        if k < 0.9 and d > 0:
            return ["S", "::"] + self.generic_args(d - 1)
        return self.qualified(max(d, 1))

    def f_struct(self, d, ns, value=None, base=None):
        fields = []
        n = self.r.randint(0, 3) if value is None else self.r.randint(1, 3)
        at = self.r.randrange(n) if n else -1
        for i in range(n):
            f = self.plain_attr() if self.chance(0.05) else []
            f.append(self.pick(["x", "y", "a", "0", "1", "r#type"]))
            if f[-1] in ("0", "1") or i == at or self.chance(0.7):
                f += [":"] + self.sub(d, False, OPEN, None, "field value",
                                      value if i == at else None).t
            fields.append(f)
        tail = []
        if base is not None or self.chance(0.15):
            tail = [".."] + self.sub(d, False, OPEN, None, "struct base",
                                     base).t
        elif self.chance(0.05):
            tail = [".."]  # the other fields' defaults
        path = self.struct_path(d)
        t = path + ["{"] + self.sep(fields, ",", 0 if tail else 0.3)
        if tail:
            t += ([","] if fields else []) + tail
        e = Ex(t + ["}"], "struct", brace="struct literal",
               detail="struct literal, qualified path" if path[0] == "<"
               else None)
        if ns and not self.slip("struct literal in a head", 0.1):
            return paren(e)
        return e

    # -- blocks and block forms

    def block(self, d):
        return self.frag("block", self.block_tokens(d), 0.15)

    def label(self):
        return [self.pick(["'l", "'a", "'r#x", "'outer"]), ":"]

    def stmt(self, d, make=None, pos="statement"):
        """An expression statement: a block-like form ends a statement by
        itself (`match x {} - 1` is two), so one that goes on is put in
        parentheses."""
        e = self.sub(d, False, OPEN, None, pos, make)
        if e.lead == "danger" and not self.slip("block-like statement"):
            e = paren(e)
        if e.lead in ("bl", "mac") and self.chance(0.5):
            return e.t
        return e.t + [";"]

    def block_tokens(self, d, tail=None, stmt=None, let=None):
        stmts = []
        n = self.r.randint(0, 2)
        if stmt is not None or let is not None:
            n = max(n, 1)
        at = self.r.randrange(n) if n else -1
        for i in range(n):
            k = self.r.random()
            if i == at and stmt is not None:
                k = 0.5
            elif i == at and let is not None:
                k = 0.0
            if k < 0.4:
                stmts += ["let"] + self.pat(d - 1, "let statement")
                if self.chance(0.3):
                    stmts += [":"] + self.ty(d - 1)
                if let is not None and i == at or self.chance(0.85):
                    e = self.sub(d, False, OPEN, None, "let value",
                                 let if i == at else None)
                    if self.chance(0.15):
                        # let-else: no `}` right before the `else` and no
                        # lazy boolean at the top.
                        if e.t[-1] in ("}", ) or isinstance(e.t[-1], Frag) \
                                or e.prec < CMP:
                            e = paren(e)
                        stmts += ["="] + e.t + ["else"] + \
                            self.block_tokens(d - 1)
                    else:
                        stmts += ["="] + e.t
                stmts.append(";")
            elif k < 0.8:
                stmts += self.stmt(d, stmt if i == at else None)
            elif k < 0.9:
                self.fns += 1
                stmts += ["struct", f"Q{self.fns}", ";"]
            else:
                self.fns += 1
                stmts += ["fn", f"f{self.fns}", "(", ")", "{", "}"]
        t = []
        if tail is not None or self.chance(0.8):
            t = self.tail_expr(d, tail)
        return ["{"] + stmts + t + ["}"]

    def tail_expr(self, d, make=None):
        e = self.sub(d, False, OPEN, None, "block tail", make)
        if e.lead == "danger" and not self.slip("block-like tail"):
            e = paren(e)
        return e.t

    def f_block(self, d, ns, tail=None, stmt=None, let=None):
        if tail is None and stmt is None and let is None:
            return Ex(self.block(d), "block", lead="bl", brace="block")
        return Ex(self.block_tokens(d, tail, stmt, let), "block", lead="bl",
                  brace="block")

    def f_unsafe(self, d, ns, tail=None):
        return Ex(["unsafe"] + self.block_tokens(d, tail), "unsafe",
                  lead="bl", brace="unsafe block")

    def f_const_block(self, d, ns, tail=None):
        return Ex(["const"] + self.block_tokens(d, tail), "const_block",
                  lead="bl", brace="const block")

    def f_async(self, d, ns, tail=None):
        pre = self.pick([["async"], ["async", "move"]])
        # Not block-like: a statement or a match arm goes on after it.
        return Ex(pre + self.block_tokens(d, tail), "async",
                  brace="async block", detail=" ".join(pre))

    def f_labeled(self, d, ns, tail=None):
        return Ex(self.label() + self.block_tokens(d, tail), "labeled",
                  lead="bl", label=True, brace="labeled block")

    def f_try_block(self, d, ns, tail=None):
        # Unstable; rustc's parser takes it and gates it later.
        return Ex(["try"] + self.block_tokens(d, tail), "try_block",
                  lead="bl", brace="try block")

    def f_gen_block(self, d, ns, tail=None):
        if self.edition == "2021":
            return self.f_async(d, ns, tail)
        pre = self.pick([["gen"], ["gen", "move"], ["async", "gen"]])
        return Ex(pre + self.block_tokens(d, tail), "gen_block",
                  brace="gen block", detail=" ".join(pre))

    def let_chain_ok(self):
        return self.edition == "2024" or self.slip("let chain before 2024",
                                                   0.01)

    def let_operand(self, d, last, kind, hz, value=None):
        v = self.head(d, CMP, "{" if last else "&&", kind + " let value",
                     value)
        p = self.pat_full(d - 1, "if let")
        hz |= self.head_hz(kind, "let pattern", p)
        hz |= self.head_hz(kind, "let value", v)
        return ["let"] + p.t + ["="] + v.t

    def cond(self, d, hz, focus=None, make=None, kind="if", let_p=0.3):
        """An if or while condition: an expression, a `let`, or (2024)
        a chain of them joined by `&&`. `make` goes in the place `focus`:
        "cond", "let" or "chain". Its hazards go to `hz`."""
        if focus == "chain" and not self.let_chain_ok():
            focus = "let"
        if focus == "cond" or focus is None and not self.chance(let_p):
            if focus is None and self.edition == "2024" and \
                    self.chance(0.2):
                focus = "chain"
            else:
                e = self.head(d, OPEN, "{", kind + " condition",
                             make if focus else None)
                hz |= self.head_hz(kind, "condition", e)
                return e.t
        if focus == "let" or focus is None and not (
                self.edition == "2024" and self.chance(0.3)):
            return self.let_operand(d, True, kind, hz, make)
        n = self.r.randint(2, 3)
        lets = [self.chance(0.6) for _ in range(n)]
        if not any(lets):
            lets[self.r.randrange(n)] = True
        at = self.r.randrange(n)
        out = []
        for i in range(n):
            last = i == n - 1
            if i:
                out.append("&&")
            m = make if i == at else None
            if lets[i]:
                out += self.let_operand(d, last, kind, hz, m)
            else:
                e = self.head(d, CMP, "{" if last else "&&",
                             kind + " let chain operand", m)
                hz |= self.head_hz(kind, "let chain operand", e)
                out += e.t
        return out

    def f_if(self, d, ns, cond=None, elif_=None, let_value=None,
             chain=None, body=None):
        focus, make = next(((f, m) for f, m in (
            ("cond", cond), ("let", let_value), ("chain", chain))
            if m is not None), (None, None))
        hz = set()
        t = ["if"] + self.cond(d, hz, focus, make) + \
            self.block_tokens(d - 1, body)
        n = self.r.randint(0, 2) if elif_ is None else self.r.randint(1, 2)
        at = self.r.randrange(n) if n else -1
        # Blocks after `else` are no fragments: `else $b [0]` is refused.
        for i in range(n):
            t += ["else", "if"] + self.cond(
                d, hz, "cond" if i == at else None,
                elif_ if i == at else None, "else-if") + \
                self.block_tokens(d - 1)
        if self.chance(0.6):
            t += ["else"] + self.block_tokens(d - 1)
        return Ex(t, "if", lead="bl", brace="if", hazards=hz)

    def f_if_let(self, d, ns, value=None):
        e = self.f_if(d, ns, let_value=value or (
            lambda ns: self.ex(d - 1, ns)))
        e.form = "if_let"
        return e

    def loop_label(self):
        return self.label() if self.chance(0.15) else []

    def f_loop(self, d, ns, body=None):
        lab = self.loop_label()
        return Ex(lab + ["loop"] + self.block_tokens(d - 1, body), "loop",
                  lead="bl", label=bool(lab), brace="loop")

    def f_while(self, d, ns, cond=None, let_value=None, chain=None):
        focus, make = next(((f, m) for f, m in (
            ("cond", cond), ("let", let_value), ("chain", chain))
            if m is not None), (None, None))
        lab = self.loop_label()
        hz = set()
        t = lab + ["while"] + self.cond(d, hz, focus, make, "while") + \
            self.block(d - 1)
        return Ex(t, "while", lead="bl", label=bool(lab), brace="while",
                  hazards=hz)

    def f_while_let(self, d, ns, value=None):
        e = self.f_while(d, ns, let_value=value or (
            lambda ns: self.ex(d - 1, ns)))
        e.form = "while_let"
        return e

    def f_for(self, d, ns, iter=None, body=None):
        lab = self.loop_label()
        it = self.head(d, OPEN, "{", "for iterator", iter)
        p = self.pat_full(d - 1, "for")
        if p.t[0] == "<":  # `for <` begins a binder: `for<'a> |x| x`
            p = Pat(["("] + p.t + [")"], p.form)
        hz = self.head_hz("for", "pattern", p) | \
            self.head_hz("for", "iterator", it)
        t = lab + ["for"] + p.t + ["in"] + it.t + \
            self.block_tokens(d - 1, body)
        return Ex(t, "for", lead="bl", label=bool(lab), brace="for",
                  hazards=hz)

    def f_match(self, d, ns, scrutinee=None, body=None, guard=None):
        s = self.head(d, OPEN, "{", "match scrutinee", scrutinee)
        n = self.r.randint(0, 3)
        if body is not None or guard is not None:
            n = max(n, 1)
        at = self.r.randrange(n) if n else -1
        arms = []
        for i in range(n):
            arm = ["|"] if self.chance(0.05) else []
            arm += self.pat(d - 1, "match arm")
            if i == at and guard is not None or self.chance(0.15):
                g = self.sub(d, False, OPEN, None, "match guard",
                             guard if i == at else None)
                arm += ["if"] + g.t
            e = self.sub(d, False, OPEN, None, "match arm body",
                         body if i == at else None)
            if e.lead == "danger" and not self.slip("block-like arm body"):
                e = paren(e)
            arm += ["=>"] + e.t
            # After a block-like body the comma may go.
            if i < n - 1 and not (e.lead == "bl" and self.chance(0.5)):
                arm.append(",")
            elif i == n - 1 and self.chance(0.3):
                arm.append(",")
            arms.append(arm)
        return Ex(["match"] + s.t + ["{"] + sum(arms, []) + ["}"], "match",
                  lead="bl", brace="match",
                  hazards=self.head_hz("match", "scrutinee", s))

    # -- closures and jumps

    def f_closure(self, d, ns, body=None):
        pre = self.pick([[], [], [], ["move"], ["async"], ["async", "move"],
                         ["static"], ["static", "move"]])
        params = []
        for _ in range(self.r.randint(0, 2)):
            p = (self.plain_attr() if self.chance(0.03) else []) + \
                self.pat(d - 1, "closure parameter")
            if self.chance(0.3):
                p += [":"] + self.ty(d - 1)
            params.append(p)
        t = pre + (["||"] if not params and self.chance(0.5) else
                   ["|"] + self.sep(params, ",", 0.1) + ["|"])
        detail = " ".join(["closure"] + pre)
        if self.chance(0.2):
            # With a return type the body is a block.
            t += ["->"] + self.ty(d - 1, False)
            braces = [Ex([], "", brace=const_block(t))]
            return Ex(t + self.block_tokens(d - 1, body), "closure", OPEN,
                      brace="closure body", top=braces,
                      detail=detail + " ->")
        # The body takes in all that follows it.
        b = self.sub(d, ns, OPEN, None, "closure body", body)
        return Ex(t + b.t, "closure", OPEN, b.tails, brace=const_block(t),
                  top=[b], detail=detail)

    def f_jump(self, d, ns, value=None):
        k = self.pick(["return", "break", "break", "continue", "yield",
                       "become"])
        t = [k]
        if k in ("break", "continue") and self.chance(0.3):
            t.append(self.pick(["'l", "'a"]))
        if k == "become":
            value = value or (lambda ns: self.f_call(d - 1, ns))
        if k != "continue" and (value is not None or self.chance(0.5)):
            v = self.sub(d, ns, OPEN, None, "jump value", value)
            if v.label:  # `break 'l: loop {}` reads as a labelled break
                v = paren(v)
            return Ex(t + v.t, "jump", OPEN, v.tails | {"jump"}, top=[v],
                      detail=k)
        tails = {"bare jump"}
        if k not in ("break", "continue"):
            tails.add("jump")
        return Ex(t, "jump", OPEN, frozenset(tails), detail=k)

    # -- operators

    def f_unary(self, d, ns, operand=None):
        op = self.pick([["-"], ["!"], ["*"], ["&"], ["&", "mut"], ["&&"],
                        ["&", "raw", "const"], ["&", "raw", "mut"]])
        if self.chance(0.02):
            # A pinned borrow (unstable).
            self.tags.add("pinned reference")
            op = ["&", "pin", self.pick(["const", "mut"])]
        e = self.sub(d, ns, PREFIX, None, "unary " + " ".join(op), operand,
                     open_ok="range")
        if e.label:
            e = paren(e)
        tails = e.tails | ({"opaque"} if e.prec < PREFIX else set())
        return Ex(op + e.t, "unary", PREFIX, tails, top=[e],
                  detail="unary " + " ".join(op))

    def f_binary(self, d, ns, left=None, right=None, op=None):
        op = op or self.pick(BINARY_OPS)
        p = BINARY[op]
        non_assoc = p in (CMP, RANGE, ASSIGN)
        # `a..b = c` is refused: the left of an assignment binds above a
        # range.
        lhs = self.sub(d, ns, p + 1 if p in (CMP, RANGE) else
                       RANGE + 1 if p == ASSIGN else p, op,
                       "left of " + op, left)
        rhs = self.sub(d, ns, p if p == ASSIGN else p + 1, None,
                       "right of " + op, right, open_ok="range")
        lead = "danger" if lhs.lead else None
        return Ex(lhs.t + [op] + rhs.t, "binary", p, rhs.tails, lead,
                  lhs.label, top=[lhs, rhs], detail="binary " + op)

    def f_range(self, d, ns, lo=None, hi=None):
        op = self.pick(["..", "..", "..="])
        has_lo = lo is not None or self.chance(0.6)
        has_hi = hi is not None or op == "..=" or self.chance(0.7)
        t, lead, tails, label = [], None, frozenset({"range open"}), False
        top = []
        if has_lo:
            a = self.sub(d, ns, RANGE + 1, op, "range start", lo)
            t, lead, label = a.t, "danger" if a.lead else None, a.label
            top.append(a)
        t.append(op)
        if has_hi:
            b = self.sub(d, ns, RANGE + 1, None, "range end", hi,
                         open_ok=True)
            # In a head, `..{` ends the range: the `{` is the body.
            if ns and (b.t[0] == "{" or isinstance(b.t[0], Frag) and
                       b.t[0].kind == "block") and \
                    not self.slip("block after `..` in a head"):
                b = paren(b)
            # A statement's restriction reaches past `..` to its end:
            # `..for x in y {} as u8` is refused there.
            if not has_lo and b.lead == "danger":
                lead = "danger"
            t += b.t
            tails = b.tails | {"range"}
            top.append(b)
        return Ex(t, "range", RANGE, tails, lead, label, top=top,
                  detail="range " + ("x" if has_lo else "") + op +
                  ("y" if has_hi else ""))

    def cast_ty(self, d):
        k = self.r.random()
        if k < 0.5 or d <= 0:
            return [self.pick(["u8", "i64", "usize", "T", "f32", "char"])]
        if k < 0.65:
            return self.type_path(d - 1)
        if k < 0.75:
            return ["&"] + (["mut"] if self.chance(0.3) else []) + \
                [self.pick(["u8", "str", "T"])]
        if k < 0.82:
            return ["*", self.pick(["const", "mut"]), self.pick(["u8", "T"])]
        if k < 0.9:
            return ["_"]
        return self.ty(d - 1, False)

    def f_cast(self, d, ns, operand=None):
        e = self.sub(d, ns, AS, "as", "operand of as", operand)
        t = self.cast_ty(d)
        # `x as u8 < y` starts generic arguments.
        tails = {"cast"} if isinstance(t[-1], Frag) or \
            t[-1] not in (">", ")", "]") else set()
        return Ex(e.t + ["as"] + t, "cast", AS, tails,
                  "danger" if e.lead else None, e.label, top=[e],
                  brace=const_block(t))

    def postfix(self, recv, t, name, dot):
        lead = None
        if recv.lead == "bl" and not dot or recv.lead in ("mac", "danger"):
            lead = "danger"
        return Ex(recv.t + t, name, lead=lead, label=recv.label, top=[recv],
                  brace=const_block(t))

    def args(self, d, arg):
        n = self.r.randint(0, 2) if arg is None else self.r.randint(1, 2)
        at = self.r.randrange(n) if n else -1
        return ["("] + self.sep([self.sub(d, False, OPEN, None, "argument",
                                          arg if i == at else None).t
                                 for i in range(n)], ",", 0.15) + [")"]

    def f_method(self, d, ns, recv=None, arg=None):
        r = self.sub(d, ns, POSTFIX, None, "receiver of a method", recv)
        m = [".", self.pick(["f", "map", "r#type", "len", "default"])]
        if self.chance(0.2):
            m += ["::"] + self.generic_args(d - 1)
        return self.postfix(r, m + self.args(d, arg), "method", True)

    def f_field(self, d, ns, recv=None):
        r = self.sub(d, ns, POSTFIX, None, "receiver of a field", recv)
        f = [".", self.pick(["x", "0", "1", "r#f", "len", "union"])]
        return self.postfix(r, f, "field", True)

    def f_await(self, d, ns, recv=None):
        r = self.sub(d, ns, POSTFIX, None, "operand of .await", recv)
        return self.postfix(r, [".", "await"], "await", True)

    def f_try(self, d, ns, recv=None):
        r = self.sub(d, ns, POSTFIX, None, "operand of ?", recv)
        return self.postfix(r, ["?"], "try", True)

    def f_index(self, d, ns, base=None, index=None):
        b = self.sub(d, ns, POSTFIX, None, "indexed", base)
        i = self.sub(d, False, OPEN, None, "index", index)
        return self.postfix(b, ["["] + i.t + ["]"], "index", False)

    def f_call(self, d, ns, callee=None, arg=None):
        c = self.sub(d, ns, POSTFIX, None, "callee", callee)
        if c.form == "await" and c.t[-1] == "await":  # `x.await()`
            c = paren(c)
        return self.postfix(c, self.args(d, arg), "call", False)

    def f_attributed(self, d, ns, operand=None):
        # Attributes on an expression: unstable, but parsed.
        e = self.sub(d, ns, PREFIX, None, "attributed", operand)
        return Ex(self.plain_attr() + e.t, "attributed", PREFIX, e.tails,
                  e.lead, top=[e])

    # ---- patterns
    #
    # The same scheme as expressions: each form takes its subpatterns
    # through slots, and `pat` at a place may put any form there.

    def pat(self, d, pos):
        return self.pat_full(d, pos).t

    def pat_full(self, d, pos):
        if d > 0 and self.chance(0.3):
            form = self.pick(PAT_FORMS)
            make = (lambda f: lambda: self.pform(f, d - 1))(form)
            for _ in range(self.r.randint(0, 2)):
                p = self.pick(PAT_POSITION_NAMES)
                make = (lambda p, m: lambda: self.pform(
                    PAT_POSITIONS[p][0], d, **{PAT_POSITIONS[p][1]: m}))(p,
                                                                       make)
            return self.pfit(make(), pos)
        return self.pfit(self.prand(d), pos)

    def prand(self, d):
        if d <= 0:
            form = self.pick(["ident", "ident", "wild", "lit", "path"])
        else:
            form = self.r.choices(PAT_FORMS, PAT_WEIGHTS)[0]
        return self.pform(form, d)

    def pform(self, name, d, **slots):
        p = getattr(self, "p_" + name)(d, **slots)
        # `$p:pat_param` takes no or-pattern.
        if self.macro and self.chance(0.04) and not p.rest and not p.alt \
                and name != "never":
            return Pat([self.new_frag("pat_param", p.t)], name, p.alt,
                       p.range, p.rest, top=[p])
        return p

    def psub(self, d, pos, make=None):
        return self.pfit(make() if make else self.prand(d - 1), pos)

    def pfit(self, p, pos):
        """`p` at `pos`: an or-pattern at the top of a `let` statement or a
        closure parameter, and a range behind `&`, need parentheses; `..`
        stands only among the elements of a tuple or a slice."""
        if p.rest and pos not in PAT_REST_OK and \
                not self.slip("`..` pattern at " + pos):
            self.covered.add(("pattern " + pos, p.form, False))
            return Pat(["_"], p.form)
        wrap = (p.alt and pos in PAT_NO_ALT or p.range and pos in (
            "reference", "box")) and not self.slip("pattern at " + pos)
        self.covered.add(("pattern " + pos, p.form, not wrap))
        return Pat(["("] + p.t + [")"], p.form) if wrap else p

    def p_wild(self, d):
        return Pat(["_"], "wild")

    def p_rest(self, d):
        return Pat([".."], "rest", rest=True)

    def p_lit(self, d):
        k = self.r.random()
        if k < 0.15:
            return Pat(["-", self.pick(INTS[:6])], "lit")
        return Pat([self.pick(INTS + ["'c'", '"s"', "b'a'", 'b"by"', "true",
                                      "false", "1.5", 'c"cs"', 'r"raw"'])],
                   "lit")

    def p_ident(self, d, sub=None):
        t = self.pick([[], [], ["mut"], ["ref"], ["ref", "mut"]]) + \
            [self.pick(["x", "y", "_x", "r#type", "union", "auto"])]
        return Pat(t, "ident")

    def p_binding(self, d, sub=None):
        # `x @ p`; an or-pattern after `@` takes in only its first choice,
        # which still parses.
        t = self.p_ident(d).t + ["@"]
        s = self.psub(d, "after @", sub)
        return Pat(t + s.t, "binding", alt=s.alt, range=s.range,
                   rest=s.rest, top=[s])

    def pat_path(self, d):
        k = self.r.random()
        if k < 0.4:
            return [self.pick(["A", "S", "None", "Some", "Foo"])]
        if k < 0.8:
            return self.sep([[self.pick(["A", "B", "Self", "crate", "a",
                                          "E"])]] +
                            [[self.pick(["B", "C", "X", "r#type"])]
                             for _ in range(self.r.randint(1, 2))], "::", 0)
        if k < 0.9 and d > 0:
            return ["Foo", "::"] + self.generic_args(d - 1) + ["::", "B"]
        return self.qualified(max(d, 1))

    def p_path(self, d):
        t = self.pat_path(d)
        return Pat(t, "path", brace=const_block(t))

    def elems(self, d, pos, elem, lo=0, hi=3):
        n = self.r.randint(lo, hi) if elem is None else \
            self.r.randint(max(lo, 1), hi)
        at = self.r.randrange(n) if n else -1
        items = [self.psub(d, pos, elem if i == at else None).t
                 for i in range(n)]
        # One `..` among them at most.
        if self.chance(0.25) and [".."] not in items:
            items.insert(self.r.randint(0, len(items)),
                         self.pick([[".."], ["x", "@", ".."]])
                         if pos == "slice element" else [".."])
        return items

    def p_tuple(self, d, elem=None):
        items = self.elems(d, "tuple element", elem)
        single = len(items) == 1 and items[0] != [".."]
        return Pat(["("] + self.sep(items, ",", 1 if single else 0.2) +
                   [")"], "tuple")

    def p_paren(self, d, inner=None):
        return Pat(["("] + self.psub(d, "parenthesised", inner).t + [")"],
                   "paren")

    def p_tuple_struct(self, d, elem=None):
        items = self.elems(d, "tuple-struct element", elem)
        path = self.pat_path(d)
        return Pat(path + ["("] + self.sep(items, ",", 0.2) + [")"],
                   "tuple_struct", brace=const_block(path))

    def p_slice(self, d, elem=None):
        items = self.elems(d, "slice element", elem)
        return Pat(["["] + self.sep(items, ",", 0.2) + ["]"], "slice")

    def p_struct(self, d, field=None):
        n = self.r.randint(0, 3) if field is None else self.r.randint(1, 3)
        at = self.r.randrange(n) if n else -1
        fields = []
        for i in range(n):
            f = self.plain_attr() if self.chance(0.03) else []
            if i != at and self.chance(0.4):
                f += self.pick([[], [], ["ref"], ["mut"], ["ref", "mut"],
                                ["box"]]) + [self.pick(["a", "b", "x"])]
            else:
                f += [self.pick(["a", "b", "0", "1", "r#type"]), ":"] + \
                    self.psub(d, "struct field", field if i == at
                              else None).t
            fields.append(f)
        rest = self.chance(0.3)
        t = self.pat_path(d) + ["{"] + self.sep(fields, ",",
                                               0 if rest else 0.3)
        if rest:
            t += ([","] if fields else []) + [".."]
        return Pat(t + ["}"], "struct", brace="struct pattern")

    def p_or(self, d, choice=None):
        n = self.r.randint(2, 3)
        at = self.r.randrange(n)
        items = [self.psub(d, "or choice", choice if i == at else None)
                 for i in range(n)]
        return Pat(self.sep([p.t for p in items], "|", 0), "or", alt=True,
                   top=items)

    def range_end(self):
        k = self.r.random()
        if k < 0.5:
            return [self.pick(INTS[:8])]
        if k < 0.65:
            return ["-", self.pick(INTS[:4])]
        if k < 0.8:
            return [self.pick(["'a'", "'z'", "b'a'", "b'z'"])]
        return self.pick([["A"], ["A", "::", "B"], ["N"], ["i32", "::",
                                                           "MAX"]])

    def p_range(self, d):
        k = self.r.random()
        if k < 0.45:
            t = self.range_end() + ["..="] + self.range_end()
        elif k < 0.65:
            t = self.range_end() + [".."] + self.range_end()
        elif k < 0.8:
            t = self.range_end() + [".."]
        elif k < 0.95:
            t = ["..="] + self.range_end()
        else:
            t = ["..", self.pick(INTS[:3])]
        return Pat(t, "range", range=True)

    def p_ref(self, d, sub=None):
        op = self.pick([["&"], ["&"], ["&", "mut"], ["&&"]])
        s = self.psub(d, "reference", sub)
        return Pat(op + s.t, "ref", top=[s])

    def p_macro(self, d):
        o, c = self.pick([("(", ")"), ("[", "]"), ("{", "}")])
        return Pat([self.pick(["m", "a::m", "n"]), "!", o] +
                   self.tts(0, self.r.randint(0, 3)) + [c], "macro",
                   brace="braced macro pattern" if o == "{" else None)

    def p_box(self, d, sub=None):
        # Unstable; parsed and gated later.
        s = self.psub(d, "box", sub)
        return Pat(["box"] + s.t, "box", top=[s])

    def p_never(self, d):
        return Pat(["!"], "never")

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
            # Attributes on a predicate: unstable, parsed.
            pre = self.plain_attr() if self.chance(0.03) else []
            if pre:
                self.tags.add("attribute on a where predicate")
            if self.chance(0.2):
                preds.append(pre + self.lifetime() + [":"] + self.sep(
                    [self.lifetime() for _ in range(self.r.randint(0, 2))],
                    "+", 0.1))
            elif self.chance(0.02):
                # An equality predicate: refused only after parsing.
                self.tags.add("equality predicate")
                p = self.for_binder() if self.chance(0.2) else []
                preds.append(pre + p + self.ty(d - 1) +
                             [self.pick(["==", "="])] + self.ty(d - 1))
            else:
                p = self.for_binder() if self.chance(0.2) else []
                preds.append(pre + p + self.ty(d - 1) + [":"] +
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
            if self.chance(0.2):
                f += ["="] + self.expr_top(d - 1)
            fields.append(f)
        return ["{"] + self.sep(fields) + ["}"]

    def tuple_fields(self, d):
        fields = []
        for _ in range(self.r.randint(0, 4)):
            f = self.attrs(d, 0.2) + self.vis(0.3) + self.ty(d)
            if self.chance(0.03):  # unstable, parsed
                self.tags.add("default on an unnamed field")
                f += ["="] + self.expr_top(d - 1)
            fields.append(f)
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
                if self.chance(0.45):
                    v += ["="] + self.expr_top(d)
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
                 macro_share=0.2, edition_2024_share=0.3):
        # Every case has its own stream, so case i does not depend on N.
        r = random.Random(f"{seed}:{index}")
        self.index = index
        self.macro = r.random() < macro_share
        self.edition = "2024" if r.random() < edition_2024_share else "2021"
        depth = r.randint(1, 4) if depth is None else depth
        g = Gen(r, self.macro, self.edition)
        self.kind, self.tokens = g.decl(depth)
        self.frags = g.frags
        self.covered = g.covered
        self.tags = g.tags
        self.slips = g.slips
        self.mutation = None
        if r.random() < near_miss_share:
            self.mutation = self.mutate(r)
        if self.mutation is None and self.slips:
            self.mutation = "slip: " + "; ".join(self.slips)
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
                return GROUP_OPEN + " " + inner + " " + GROUP_CLOSE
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
