// A parser for the item declarations a derive is handed. The compiler has
// already parsed the item, so this is not a validator of Rust: it locates
// every part of the declaration, consumes every token, and rejects input
// that cannot be a declaration with a message naming what it expected.
//
// Types and expressions are stepped over by small state machines that count
// angle brackets and jump over whole groups by their partner index, so no
// depth of nesting costs stack.
#include "parser.h"

#include "failure.h"

#include <string>

namespace telvane {

namespace {

// Strict and reserved keywords of the 2018 and later editions, and `_`.
constexpr std::string_view kKeywords[] = {
    "_",     "abstract", "as",       "async",  "await",   "become", "box",
    "break", "const",    "continue", "crate",  "do",      "dyn",    "else",
    "enum",  "extern",   "false",    "final",  "fn",      "for",    "if",
    "impl",  "in",       "let",      "loop",   "macro",   "match",  "mod",
    "move",  "mut",      "override", "priv",   "pub",     "ref",    "return",
    "Self",  "self",     "static",   "struct", "super",   "trait",  "true",
    "try",   "type",     "typeof",   "unsafe", "unsized", "use",    "virtual",
    "where", "while",    "yield",
};

// Keywords that may start or continue a path in a type.
bool is_path_keyword(std::string_view w) {
    return w == "self" || w == "Self" || w == "super" || w == "crate" ||
           w == "_";
}

// Keywords from the 2018 edition on only: a 2015-edition crate may name
// things with them (`struct S { dyn: u8 }`), and the compiler hands such
// a name to a derive as a plain identifier. A later edition's item cannot
// reach a derive with them as names, so taking them as names accepts
// nothing the compiler has not already accepted.
bool is_2015_identifier(std::string_view w) {
    return w == "async" || w == "await" || w == "dyn" || w == "try";
}

// A word that can name a type, field, variant, parameter or path segment.
bool is_name(std::string_view w) {
    return !is_keyword(w) || is_2015_identifier(w);
}

// Rust's Debug rendering of a string's contents.
void append_debug_escaped(std::string &out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\u{";
                if (c >= 0x10)
                    out += hex[c >> 4];
                out += hex[c & 15];
                out += '}';
            } else {
                out += ch;
            }
        }
    }
}

// Long texts (a megabyte identifier) are cut in messages, at a UTF-8
// character boundary.
std::string_view clip(std::string_view s) {
    constexpr size_t kMax = 60;
    if (s.size() <= kMax)
        return s;
    size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
        --n;
    return s.substr(0, n);
}

const char *open_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return "`(`";
    case TELVANE_BRACE: return "`{`";
    case TELVANE_BRACKET: return "`[`";
    default: return "a macro fragment";
    }
}

const char *close_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return "`)`";
    case TELVANE_BRACE: return "`}`";
    case TELVANE_BRACKET: return "`]`";
    default: return "the end of a macro fragment";
    }
}

#if defined(_MSC_VER)
#define TELVANE_NOINLINE __declspec(noinline)
#else
#define TELVANE_NOINLINE __attribute__((noinline))
#endif

// A position in one token range: the whole input, or one group's inside.
// Invisible groups are transparent to peek(); the type and expression
// walkers step over them as a unit instead.
class Cursor {
public:
    Cursor(const Input &in, uint32_t pos, uint32_t end)
        : in_(in), pos_(pos), end_(end) {}

    // Out of line: inlined at its hundred call sites it doubled the
    // parser's code and compile time, for no measurable speed.
    TELVANE_NOINLINE uint32_t peek() {
        while (pos_ < end_) {
            const telvane_token &t = in_.at(pos_);
            if ((t.kind == TELVANE_OPEN || t.kind == TELVANE_CLOSE) &&
                t.delimiter == TELVANE_NONE)
                ++pos_;
            else
                break;
        }
        return pos_;
    }
    bool at_end() { return peek() >= end_; }

    bool punct(char c) {
        uint32_t t = peek();
        return t < end_ && in_.is_punct(t, c);
    }
    // A two-character operator: the first Joint, the second adjacent.
    bool op(char a, char b) {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, a) && in_.is_joint(t) &&
               in_.is_punct(t + 1, b);
    }
    // `:` that is not the start of `::`.
    bool single_colon() { return punct(':') && !op(':', ':'); }
    bool ident() {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t);
    }
    bool ident(std::string_view w) {
        uint32_t t = peek();
        return t < end_ && in_.is_ident(t, w);
    }
    bool group(uint8_t delimiter) {
        uint32_t t = peek();
        return t < end_ && in_.is_open(t, delimiter);
    }
    bool any_group() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_OPEN &&
               in_.at(t).delimiter != TELVANE_NONE;
    }
    bool literal() {
        uint32_t t = peek();
        return t < end_ && in_.kind(t) == TELVANE_LITERAL;
    }
    bool lifetime() {
        uint32_t t = peek();
        return t + 1 < end_ && in_.is_punct(t, '\'') && in_.is_ident(t + 1);
    }

    void bump(uint32_t n = 1) {
        peek();
        pos_ += n;
    }
    // Steps over the group at the cursor; returns its OPEN index.
    uint32_t skip_group() {
        uint32_t open = peek();
        pos_ = in_.partner(open) + 1;
        return open;
    }

    [[noreturn]] void expected(std::string_view what) {
        std::string m = "called `Result::unwrap()` on an `Err` value: "
                        "ParseError { expected: \"";
        append_debug_escaped(m, what);
        m += "\", found: \"";
        append_debug_escaped(m, found());
        m += "\" }";
        fail(std::move(m));
    }

    void expect_punct(char c, std::string_view what) {
        if (!punct(c))
            expected(what);
        bump();
    }

    // A non-keyword identifier; returns its index.
    uint32_t expect_ident(std::string_view what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || is_keyword(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    // An identifier that is_name() takes; returns its index.
    uint32_t expect_name(std::string_view what) {
        uint32_t t = peek();
        if (t >= end_ || !in_.is_ident(t) || !is_name(in_.text(t)))
            expected(what);
        ++pos_;
        return t;
    }

    void expect_end(std::string_view what) {
        if (!at_end())
            expected(what);
    }

protected:
    std::string found() {
        uint32_t t = peek();
        if (t >= end_) {
            if (end_ >= in_.size())
                return "end of input";
            return close_text(in_.at(end_).delimiter);
        }
        const telvane_token &tk = in_.at(t);
        std::string s;
        switch (tk.kind) {
        case TELVANE_IDENT:
            s = is_keyword(in_.text(t)) ? "keyword `" : "identifier `";
            s += clip(in_.text(t));
            s += '`';
            break;
        case TELVANE_LITERAL:
            s = "literal `";
            s += clip(in_.text(t));
            s += '`';
            break;
        case TELVANE_PUNCT:
            s = "`";
            s += static_cast<char>(tk.value);
            s += '`';
            break;
        case TELVANE_OPEN: s = open_text(tk.delimiter); break;
        default: s = close_text(tk.delimiter);
        }
        return s;
    }

    const Input &in_;
    uint32_t pos_;
    uint32_t end_;
};

class Parser : public Cursor {
public:
    Parser(const Input &in, TypeDecl &d, uint32_t pos, uint32_t end)
        : Cursor(in, pos, end), d_(d) {}

    void declaration() {
        d_.outer_attributes = attributes();
        d_.visibility = visibility();
        if (ident("struct")) {
            d_.kind = BodyKind::Struct;
        } else if (ident("enum")) {
            d_.kind = BodyKind::Enum;
        } else if (ident("union") && in_.is_ident(peek() + 1)) {
            d_.kind = BodyKind::Union;
        } else {
            expected("`struct`, `enum` or `union`");
        }
        bump();
        d_.name = expect_name("type name");
        if (punct('<'))
            d_.generics = generics();
        if (ident("where"))
            d_.where_clause = where_clause();

        switch (d_.kind) {
        case BodyKind::Struct:
            if (group(TELVANE_BRACE)) {
                d_.shape = FieldShape::Named;
                named_fields(skip_group(), d_.fields);
            } else if (group(TELVANE_PAREN) && d_.where_clause.empty()) {
                d_.shape = FieldShape::Unnamed;
                tuple_fields(skip_group(), d_.fields);
                if (ident("where"))
                    d_.where_clause = where_clause();
                expect_punct(';', "`;` or `where`");
            } else if (punct(';')) {
                d_.shape = FieldShape::Unit;
                bump();
            } else {
                expected(d_.where_clause.empty() ? "`{`, `(` or `;`"
                                                 : "`{` or `;`");
            }
            break;
        case BodyKind::Enum:
            if (!group(TELVANE_BRACE))
                expected("`{`");
            variants(skip_group());
            break;
        case BodyKind::Union:
            if (!group(TELVANE_BRACE))
                expected("`{`");
            d_.shape = FieldShape::Named;
            named_fields(skip_group(), d_.fields);
            break;
        }
        expect_end("end of input");
    }

private:
    // Outer attributes, appended to the pool; returns their range there.
    Range attributes() {
        Range r;
        r.begin = static_cast<uint32_t>(d_.attributes.size());
        while (punct('#')) {
            bump();
            if (!group(TELVANE_BRACKET))
                expected("`[`");
            uint32_t open = skip_group();
            d_.attributes.push_back(attribute(open));
        }
        r.end = static_cast<uint32_t>(d_.attributes.size());
        return r;
    }

    AttrDecl attribute(uint32_t bracket) {
        AttrDecl a;
        a.bracket = bracket;
        Cursor c(in_, bracket + 1, in_.partner(bracket));
        a.path.begin = c.peek();
        if (c.op(':', ':')) {
            a.leading_colons = true;
            c.bump(2);
        }
        for (;;) {
            if (!c.ident())
                c.expected("attribute path");
            c.bump();
            ++a.segments;
            if (!c.op(':', ':'))
                break;
            c.bump(2);
        }
        a.path.end = c.peek();
        if (c.at_end()) {
            a.args = AttrArgs::None;
        } else if (c.any_group()) {
            a.args = AttrArgs::Delimited;
            a.group = c.skip_group();
            c.expect_end("`]`");
        } else if (c.punct('=')) {
            a.args = AttrArgs::NameValue;
            c.bump();
            a.value.begin = c.peek();
            if (c.at_end())
                c.expected("attribute value");
            a.value.end = in_.partner(bracket);
        } else {
            c.expected("`(`, `[`, `{`, `=` or `]`");
        }
        return a;
    }

    Range visibility() {
        Range r;
        r.begin = peek();
        if (ident("pub")) {
            bump();
            if (group(TELVANE_PAREN)) {
                uint32_t open = peek();
                uint32_t first = open + 1;
                uint32_t close = in_.partner(open);
                bool restricted =
                    (first + 1 == close && (in_.is_ident(first, "crate") ||
                                            in_.is_ident(first, "self") ||
                                            in_.is_ident(first, "super"))) ||
                    (first < close && in_.is_ident(first, "in"));
                // Otherwise the group is a tuple field's type: `pub (A, B)`.
                if (restricted)
                    skip_group();
            }
        }
        r.end = pos_;
        return r;
    }

    void named_fields(uint32_t open, std::vector<FieldDecl> &out) {
        // A field takes at least 3 tokens and a comma, so this is enough;
        // a pool shared by variants grows as usual past its first list.
        if (out.empty())
            out.reserve((in_.partner(open) - open) / 4);
        Parser p(in_, d_, open + 1, in_.partner(open));
        while (!p.at_end()) {
            FieldDecl f;
            f.attributes = p.attributes();
            f.visibility = p.visibility();
            if (p.ident("unsafe")) // an unsafe field
                p.bump();
            f.name = p.expect_name("field name");
            p.expect_punct(':', "`:`");
            f.type = p.type(true);
            if (p.punct('=')) { // a default field value
                p.bump();
                p.expression();
            }
            out.push_back(f);
            if (p.at_end())
                break;
            p.expect_punct(',', "`,` or `}`");
        }
    }

    void tuple_fields(uint32_t open, std::vector<FieldDecl> &out) {
        Parser p(in_, d_, open + 1, in_.partner(open));
        while (!p.at_end()) {
            FieldDecl f;
            f.attributes = p.attributes();
            f.visibility = p.visibility();
            f.type = p.type(true);
            out.push_back(f);
            if (p.at_end())
                break;
            p.expect_punct(',', "`,` or `)`");
        }
    }

    void variants(uint32_t open) {
        // A variant takes at least one token and a comma.
        d_.variants.reserve((in_.partner(open) - open) / 2);
        Parser p(in_, d_, open + 1, in_.partner(open));
        while (!p.at_end()) {
            VariantDecl v;
            v.attributes = p.attributes();
            p.visibility(); // accepted here, rejected later by the compiler
            v.name = p.expect_name("variant name");
            v.fields.begin = static_cast<uint32_t>(d_.variant_fields.size());
            if (p.group(TELVANE_BRACE)) {
                v.shape = FieldShape::Named;
                p.named_fields(p.skip_group(), d_.variant_fields);
            } else if (p.group(TELVANE_PAREN)) {
                v.shape = FieldShape::Unnamed;
                p.tuple_fields(p.skip_group(), d_.variant_fields);
            }
            v.fields.end = static_cast<uint32_t>(d_.variant_fields.size());
            if (p.punct('=')) {
                p.bump();
                v.discriminant = p.expression();
            }
            d_.variants.push_back(v);
            if (p.at_end())
                break;
            p.expect_punct(',', "`,` or `}`");
        }
    }

    void lifetime_token() {
        if (!lifetime())
            expected("lifetime");
        bump(2);
    }

    Range generics() {
        Range r;
        r.begin = peek();
        bump(); // `<`
        for (;;) {
            attributes();
            if (punct('>'))
                break;
            if (lifetime()) {
                bump(2);
                if (single_colon()) {
                    bump();
                    while (lifetime()) {
                        bump(2);
                        if (!punct('+'))
                            break;
                        bump();
                    }
                }
            } else if (ident("const")) {
                bump();
                expect_name("const parameter name");
                expect_punct(':', "`:`");
                type(false);
                if (punct('=')) {
                    bump();
                    const_argument();
                }
            } else {
                expect_name("generic parameter");
                if (single_colon()) {
                    bump();
                    if (!punct(',') && !punct('>') && !punct('='))
                        type(true);
                }
                if (punct('=')) {
                    bump();
                    type(true); // `T = dyn A + B`
                }
            }
            if (punct('>'))
                break;
            expect_punct(',', "`,` or `>`");
        }
        bump(); // `>`
        r.end = pos_;
        return r;
    }

    void const_argument() {
        if (group(TELVANE_BRACE)) {
            skip_group();
        } else if (literal() || ident("true") || ident("false")) {
            bump();
        } else if (punct('-')) {
            bump();
            if (!literal())
                expected("literal");
            bump();
        } else {
            expect_name("const argument");
        }
    }

    // `for<'a, 'b>`; the compiler's parser takes any generic parameters
    // there (`for<T: Tr>`, refused only later).
    void lifetime_binder() {
        bump(); // `for`
        if (!punct('<'))
            expected("`<`");
        generics();
    }

    bool at_where_end() {
        return at_end() || group(TELVANE_BRACE) || punct(';');
    }

    Range where_clause() {
        Range r;
        r.begin = peek();
        bump(); // `where`
        while (!at_where_end()) {
            if (ident("for"))
                lifetime_binder();
            uint32_t start = pos_;
            if (lifetime())
                bump(2);
            // Not `'a:`: a type, `dyn A + B` and `'a + Tr` too.
            if (pos_ == start || !single_colon()) {
                pos_ = start;
                type(true);
            }
            if (!single_colon())
                expected("`:`");
            bump();
            if (!at_where_end() && !punct(','))
                type(true);
            if (!punct(','))
                break;
            bump();
        }
        r.end = pos_;
        return r;
    }

    // Whether the token at i, right after `dyn`, can begin a bound (a path,
    // lifetime, `?`, `~`, `(`, `for<..>` or a macro fragment). When it
    // cannot, `dyn` is a 2015-edition type of that name. `::` and `<` are
    // taken as continuing such a path: stepping over `dyn ::a::Tr` as a
    // path or as a bound covers the same tokens.
    bool starts_dyn_bound(uint32_t i) const {
        if (i >= end_)
            return false;
        const telvane_token &tk = in_.at(i);
        if (tk.kind == TELVANE_IDENT)
            return true;
        if (tk.kind == TELVANE_OPEN)
            return tk.delimiter == TELVANE_PAREN ||
                   tk.delimiter == TELVANE_NONE ||
                   (tk.delimiter == TELVANE_BRACKET &&
                    in_.partner(i) == i + 2 &&
                    in_.is_ident(i + 1, "const")); // `dyn [const] Tr`
        return in_.is_punct(i, '\'') || in_.is_punct(i, '?') ||
               in_.is_punct(i, '~');
    }

    // Whether no bound follows in a bound list: `T: A +,`, `dyn A + {`.
    bool bounds_end() {
        return at_end() || punct(',') || punct('>') || punct('=') ||
               punct(';') || single_colon() || group(TELVANE_BRACE);
    }

    // Steps over one type (with `plus`, a `+`-joined list of bounds). Stops
    // at the first token at angle depth 0 that cannot continue it. A path
    // in an expression (`<T>::X < 3`) takes generic arguments only after
    // `::`, and `(` after it is a call.
    Range type(bool plus, bool in_expression = false) {
        enum class S {
            Type,
            Segment,
            AfterSegment,
            AfterFn,
            AfterAngle,
            After
        };
        Range r;
        r.begin = peek();
        uint32_t depth = 0; // open `<` of generic arguments or qualified paths
        bool fn_pointer = false; // the last `(...)` is a `fn` type's
        bool arrow = false;      // the type is the return type of `Fn(..)`
        // At this depth a `Fn(..) -> R` return type is being read: once R
        // is complete, `::` goes on with the path `Fn(..)` began.
        uint32_t sugar_depth = UINT32_MAX;
        S s = S::Type;
        for (;;) {
            switch (s) {
            case S::Type: {
                bool returns = arrow;
                arrow = false;
                uint32_t t = peek();
                if (t >= end_)
                    expected("type");
                const telvane_token &tk = in_.at(t);
                if (tk.kind == TELVANE_OPEN &&
                    tk.delimiter == TELVANE_BRACKET &&
                    in_.partner(t) == t + 2 && in_.is_ident(t + 1, "const")) {
                    bump(3); // the bound modifier `[const]`
                } else if (tk.kind == TELVANE_OPEN) {
                    // A block is a const argument, valid only inside `<>`.
                    if (tk.delimiter == TELVANE_BRACE && depth == 0)
                        expected("type");
                    bool fragment = tk.delimiter == TELVANE_NONE;
                    pos_ = in_.partner(t) + 1;
                    // After `Fn(A) -> [B]`, `::` goes on with the path
                    // `Fn(A)` began.
                    s = fragment  ? S::AfterSegment
                        : returns ? S::AfterAngle
                                  : S::After;
                } else if (tk.kind == TELVANE_LITERAL) {
                    if (depth == 0)
                        expected("type");
                    bump();
                    s = S::After;
                } else if (tk.kind == TELVANE_PUNCT) {
                    char c = static_cast<char>(tk.value);
                    if (c == '&') {
                        bump();
                        if (lifetime())
                            bump(2);
                        if (ident("mut"))
                            bump();
                    } else if (c == '*') {
                        bump();
                        if (!ident("const") && !ident("mut"))
                            expected("`const` or `mut`");
                        bump();
                    } else if (c == '\'') {
                        lifetime_token();
                        s = S::After;
                    } else if (c == '<') {
                        bump();
                        ++depth;
                    } else if (op(':', ':')) {
                        bump(2);
                        s = S::Segment;
                    } else if (c == '!') {
                        bump();
                        s = S::After;
                    } else if (c == '?' || c == '~' ||
                               (c == '-' && depth > 0)) {
                        bump();
                    } else if (c == '>' && depth > 0) { // `<>` or `<A,>`
                        bump();
                        --depth;
                        s = S::AfterAngle;
                    } else {
                        expected("type");
                    }
                } else {
                    std::string_view w = in_.text(t);
                    // A `dyn` no bound follows is a 2015-edition type
                    // name, taken as a path below.
                    // `const` and `async` before a bound are its modifiers
                    // (`T: const Tr`, `F: async Fn()`).
                    if (w == "impl") {
                        bump();
                        if (bounds_end()) // no bounds: refused after parsing
                            s = S::After;
                    } else if ((w == "dyn" && starts_dyn_bound(t + 1)) ||
                               w == "const" ||
                               (w == "unsafe" &&
                                (in_.is_ident(t + 1, "fn") ||
                                 in_.is_ident(t + 1, "extern"))) ||
                               (w == "async" &&
                                (in_.is_ident(t + 1) ||
                                 in_.is_open(t + 1, TELVANE_NONE)))) {
                        bump();
                    } else if (w == "extern") {
                        bump();
                        if (literal())
                            bump();
                    } else if (w == "for") {
                        lifetime_binder();
                    } else if (w == "fn") {
                        bump();
                        if (!group(TELVANE_PAREN))
                            expected("`(`");
                        skip_group();
                        fn_pointer = true;
                        s = S::AfterFn;
                    } else if ((w == "true" || w == "false") && depth > 0) {
                        bump(); // a const argument, as a literal is
                        s = S::After;
                    } else if (!is_name(w) && !is_path_keyword(w)) {
                        expected("type");
                    } else {
                        bump();
                        s = S::AfterSegment;
                    }
                }
                break;
            }
            case S::Segment: {
                uint32_t t = peek();
                if (t < end_ && in_.is_punct(t, '<')) { // `::<`
                    bump();
                    ++depth;
                    s = S::Type;
                } else if (t < end_ && in_.is_open(t, TELVANE_PAREN)) {
                    skip_group(); // `Fn::(A)`
                    fn_pointer = false;
                    s = S::AfterFn;
                } else if (t < end_ && in_.is_ident(t) &&
                           (is_name(in_.text(t)) ||
                            is_path_keyword(in_.text(t)))) {
                    bump();
                    s = S::AfterSegment;
                } else {
                    expected("path segment");
                }
                break;
            }
            case S::AfterSegment:
                if (op(':', ':')) {
                    bump(2);
                    s = S::Segment;
                } else if (punct('<') && !op('<', '=') && // not `<=`
                           !(in_expression && depth == 0)) {
                    bump();
                    ++depth;
                    s = S::Type;
                } else if (group(TELVANE_PAREN) &&
                           !(in_expression && depth == 0)) { // `Fn(A) -> B`
                    skip_group();
                    fn_pointer = false;
                    s = S::AfterFn;
                } else if (punct('!') && !op('!', '=')) { // a type macro
                    bump();
                    if (!any_group())
                        expected("`(`, `[` or `{`");
                    skip_group();
                    s = S::After;
                } else {
                    s = S::After;
                }
                break;
            case S::AfterFn:
                if (op('-', '>')) {
                    bump(2);
                    arrow = !fn_pointer;
                    if (arrow)
                        sugar_depth = depth;
                    s = S::Type;
                } else if (op(':', ':') && !fn_pointer) { // `A(B)::C`
                    bump(2);
                    s = S::Segment;
                } else {
                    s = S::After;
                }
                break;
            case S::AfterAngle:
                if (op(':', ':')) {
                    bump(2);
                    s = S::Segment;
                } else {
                    s = S::After;
                }
                break;
            case S::After:
                if (depth == sugar_depth && op(':', ':')) {
                    bump(2);
                    sugar_depth = UINT32_MAX;
                    s = S::Segment;
                } else if (depth > 0) {
                    if (punct('>')) {
                        bump();
                        --depth;
                        s = S::AfterAngle;
                    } else if (punct('+')) {
                        bump();
                        // `A<Item: B +>`: a bound list may end in `+`.
                        if (!punct(',') && !punct('>') && !ident("as"))
                            s = S::Type;
                    } else if (punct(',') || punct('=') || single_colon() ||
                               ident("as")) {
                        bump();
                        s = S::Type;
                    } else {
                        expected("`,` or `>`");
                    }
                } else if (plus && punct('+')) {
                    bump();
                    // A bound list may end in `+`: `T: A +,`, `dyn A + {`.
                    if (bounds_end()) {
                        r.end = pos_;
                        return r;
                    }
                    s = S::Type;
                } else {
                    r.end = pos_;
                    return r;
                }
                break;
            }
        }
    }

    // Consumes punctuation up to the end of one operator (`<<=`, `..`).
    // `,` and `;` end an expression even right after an operator (`1..,`).
    // Returns whether the operator is `..`, which needs no operand after it.
    bool operator_token() {
        uint32_t first = peek();
        uint32_t t = first;
        while (t + 1 < end_ && in_.is_joint(t) &&
               in_.kind(t + 1) == TELVANE_PUNCT && !in_.is_punct(t + 1, '\'') &&
               !in_.is_punct(t + 1, ',') && !in_.is_punct(t + 1, ';'))
            ++t;
        pos_ = t + 1;
        return t == first + 1 && in_.is_punct(first, '.') &&
               in_.is_punct(t, '.');
    }

    bool at_expression_end() { return at_end() || punct(',') || punct(';'); }

    // Forms that end with a block: `if c { } else { }`, `match x { }`,
    // `loop { }`, `unsafe { }`, `const { }`.
    void block_form() {
        for (;;) {
            while (!group(TELVANE_BRACE)) {
                if (at_end())
                    expected("`{`");
                if (in_.kind(peek()) == TELVANE_OPEN)
                    skip_group();
                else
                    bump();
            }
            skip_group();
            if (!ident("else"))
                return;
            bump();
            if (!ident("if") && !group(TELVANE_BRACE))
                expected("`if` or `{`");
        }
    }

    // Whether a closure's `|`, `move` or a block follows `async`, `move` or
    // `static`, which otherwise are names (a 2015-edition `async`).
    bool closure_or_block_follows(uint32_t i) const {
        return i < end_ &&
               (in_.is_punct(i, '|') || in_.is_open(i, TELVANE_BRACE) ||
                in_.is_open(i, TELVANE_NONE) || in_.is_ident(i, "move"));
    }

    // Whether the next token can begin an operand, for what may stand
    // without one: `..`, `return`, `break`.
    bool operand_follows() {
        uint32_t t = peek();
        if (t >= end_)
            return false;
        switch (in_.kind(t)) {
        case TELVANE_LITERAL:
        case TELVANE_OPEN: return true;
        case TELVANE_IDENT: return in_.text(t) != "as";
        case TELVANE_PUNCT: {
            char c = static_cast<char>(in_.at(t).value);
            // Not `!=`, `-=`, `<=` ...: those are operators after an operand
            // that was left out.
            if (in_.is_joint(t) && in_.is_punct(t + 1, '='))
                return false;
            return c == '-' || c == '!' || c == '*' || c == '&' || c == '|' ||
                   c == '<' || c == '\'' || c == '#' || op(':', ':') ||
                   op('.', '.');
        }
        default: return false;
        }
    }

    // A closure's parameters and return type: what is left is its body,
    // the operand that follows, so closures nest without recursion. With
    // a return type the body is a block.
    void closure_head() {
        if (op('|', '|')) {
            bump(2);
        } else {
            bump();
            while (!punct('|')) {
                if (at_end())
                    expected("`|`");
                if (in_.kind(peek()) == TELVANE_OPEN)
                    skip_group();
                else
                    bump();
            }
            bump();
        }
        if (op('-', '>')) {
            bump(2);
            type(true);
            if (!group(TELVANE_BRACE))
                expected("`{`");
        }
    }

    // Steps over one expression; stops at `,` or at the first token that
    // cannot continue it.
    Range expression() {
        Range r;
        r.begin = peek();
        bool operand = true; // expecting an operand, else an operator
        // The last operand is a path, so that `{` after it opens a struct
        // literal (`S { x: 1 }.x`) rather than ending the expression.
        bool path = false;
        for (;;) {
            uint32_t t = peek();
            bool after_path = path;
            path = false;
            if (operand) {
                if (t >= end_)
                    expected("expression");
                const telvane_token &tk = in_.at(t);
                operand = false;
                if (tk.kind == TELVANE_OPEN || tk.kind == TELVANE_LITERAL) {
                    if (tk.kind == TELVANE_OPEN)
                        skip_group();
                    else
                        bump();
                } else if (tk.kind == TELVANE_PUNCT) {
                    char c = static_cast<char>(tk.value);
                    if (c == '<') { // `<T as Trait>::CONST`
                        type(false, true);
                    } else if (op(':', ':')) {
                        bump(2);
                        operand = true;
                    } else if (op('.', '.')) { // `..` or `..end`
                        operand = !(operator_token() && !operand_follows());
                    } else if (c == '-' || c == '!' || c == '*' || c == '&') {
                        bump();
                        if (c == '&' && ident("mut")) // `&mut x`
                            bump();
                        operand = true;
                    } else if (c == '#' &&
                               in_.is_open(t + 1, TELVANE_BRACKET)) {
                        bump(); // an attribute on the operand
                        skip_group();
                        operand = true;
                    } else if (c == '|') {
                        closure_head();
                        operand = true;
                    } else if (c == '\'' && in_.is_ident(t + 1) &&
                               in_.is_punct(t + 2, ':')) { // a label
                        bump(3);
                        operand = true;
                    } else {
                        expected("expression");
                    }
                } else {
                    std::string_view w = in_.text(t);
                    if (w == "if" || w == "match" || w == "loop" ||
                        w == "while" || w == "unsafe" || w == "const" ||
                        w == "for") {
                        block_form();
                    } else if (w == "break" || w == "return" || w == "yield" ||
                               w == "continue" || w == "become") {
                        bump(); // then a label, an operand or neither
                        if (w == "break" || w == "continue")
                            if (lifetime())
                                bump(2);
                        // `continue` takes no operand: `continue << 1`.
                        operand = w != "continue" && operand_follows();
                    } else if ((w == "async" || w == "move" || w == "static") &&
                               closure_or_block_follows(t + 1)) {
                        // `async { }`, `move |x| x`, `async move || 1`
                        bump();
                        operand = true;
                    } else if (is_name(w) || is_path_keyword(w) ||
                               w == "true" || w == "false") {
                        bump();
                        path = true;
                    } else {
                        expected("expression");
                    }
                }
                continue;
            }
            if (t >= end_) {
                r.end = pos_;
                return r;
            }
            const telvane_token &tk = in_.at(t);
            if (tk.kind == TELVANE_PUNCT) {
                char c = static_cast<char>(tk.value);
                if (c == ',' || c == ';') {
                    r.end = pos_;
                    return r;
                }
                if (op(':', ':')) {
                    bump(2);
                    if (punct('<')) {
                        type(false); // turbofish
                    } else {
                        uint32_t seg = peek();
                        if (seg >= end_ || !in_.is_ident(seg) ||
                            !(is_name(in_.text(seg)) ||
                              is_path_keyword(in_.text(seg))))
                            expected("path segment");
                        bump();
                    }
                    path = true;
                } else if (c == '.' && !op('.', '.')) {
                    bump();
                    if (!ident() && !literal())
                        expected("field or method name");
                    bump();
                } else if (c == '?') {
                    bump();
                } else if (c == '!' && !op('!', '=')) { // a macro call
                    bump();
                    if (!any_group())
                        expected("`(`, `[` or `{`");
                    skip_group();
                } else if (c == '\'' || c == '#' || c == '$' || c == '@') {
                    r.end = pos_;
                    return r;
                } else {
                    // `start..` ends here; any other operator wants an operand.
                    operand = !(operator_token() && at_expression_end());
                }
            } else if (tk.kind == TELVANE_IDENT && in_.text(t) == "as") {
                bump();
                type(false);
            } else if (tk.kind == TELVANE_OPEN &&
                       (tk.delimiter == TELVANE_PAREN ||
                        tk.delimiter == TELVANE_BRACKET ||
                        (tk.delimiter == TELVANE_BRACE && after_path))) {
                skip_group(); // a call, an index or a struct literal's fields
            } else {
                r.end = pos_;
                return r;
            }
        }
    }

    TypeDecl &d_;
};

} // namespace

// A plain loop: <algorithm> would cost this unit a tenth of its compile
// time for one search.
bool is_keyword(std::string_view word) {
    for (std::string_view k : kKeywords) // NOLINT(readability-use-anyofallof)
        if (k == word)
            return true;
    return false;
}

TypeDecl parse_type_decl(const Input &in) {
    TypeDecl d;
    Parser p(in, d, 0, in.size());
    p.declaration();
    return d;
}

bool attr_path_is(const Input &in, const AttrDecl &attr,
                  std::string_view word) {
    if (attr.leading_colons || attr.segments != 1)
        return false;
    Cursor c(in, attr.path.begin, attr.path.end);
    std::string_view text = in.text(c.peek());
    // `r#telvane` names the same attribute as `telvane`.
    if (text.size() > 2 && text.substr(0, 2) == "r#")
        text.remove_prefix(2);
    return text == word;
}

uint32_t attr_single_ident(const Input &in, const AttrDecl &attr) {
    if (attr.args != AttrArgs::Delimited) {
        Cursor c(in, attr.path.end, in.partner(attr.bracket));
        c.expected("`(` and an identifier");
    }
    Cursor c(in, attr.group + 1, in.partner(attr.group));
    uint32_t ident = c.expect_ident("identifier");
    c.expect_end("end of arguments");
    return ident;
}

} // namespace telvane
