// The parser's type walker: a small state machine that counts angle
// brackets and jumps over whole groups by their partner index, so no depth
// of nesting costs stack. It only steps over tokens; the declarations
// around types are parsed in parser.cpp and parser_generics.cpp.
#include "parse/parser_impl.h"

namespace telvane::parsing {

// Whether the token at i, right after `dyn`, can begin a bound (a path,
// lifetime, `?`, `~`, `(`, `for<..>` or a macro fragment). When it
// cannot, `dyn` is a 2015-edition type of that name. `::` and `<` are
// taken as continuing such a path: stepping over `dyn ::a::Tr` as a
// path or as a bound covers the same tokens.
// The bound modifier `[const]` at token i.
bool Parser::const_modifier_at(uint32_t i) const {
    return i < end_ && in_.is_open(i, TELVANE_BRACKET) &&
           in_.partner(i) == i + 2 && in_.is_ident(i + 1, "const");
}

bool Parser::starts_dyn_bound(uint32_t i) const {
    if (i >= end_)
        return false;
    const telvane_token &tk = in_.at(i);
    if (tk.kind == TELVANE_IDENT)
        return true;
    if (tk.kind == TELVANE_OPEN)
        return tk.delimiter == TELVANE_PAREN || tk.delimiter == TELVANE_NONE ||
               const_modifier_at(i); // `dyn [const] Tr`
    return in_.is_punct(i, '\'') || in_.is_punct(i, '?') ||
           in_.is_punct(i, '~');
}

// Whether no bound follows in a bound list: `T: A +,`, `dyn A + {`.
bool Parser::bounds_end() {
    return at_end() || punct(',') || punct('>') || punct('=') || punct(';') ||
           single_colon() || group(TELVANE_BRACE);
}

// Steps over one type (with `plus`, a `+`-joined list of bounds). Stops
// at the first token at angle depth 0 that cannot continue it. A path
// in an expression (`<T>::X < 3`) takes generic arguments only after
// `::`, and `(` after it is a call.
Range Parser::type(bool plus, bool in_expression) {
    enum class S { Type, Segment, AfterSegment, AfterFn, AfterAngle, After };
    Range r;
    r.begin = peek();
    uint32_t depth = 0;      // open `<` of generic arguments or qualified paths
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
            if (const_modifier_at(t)) {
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
                } else if (c == '?' || c == '~' || (c == '-' && depth > 0)) {
                    bump();
                } else if (c == '>' && depth > 0) { // `<>` or `<A,>`
                    bump();
                    --depth;
                    s = S::AfterAngle;
                } else {
                    expected("type");
                }
            } else {
                Text w = in_.text(t);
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
                           (w == "unsafe" && (in_.is_ident(t + 1, "fn") ||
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
                } else if (!is_segment(w)) {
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
            } else if (segment()) {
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

} // namespace telvane::parsing
