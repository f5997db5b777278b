// The parser's type walker. It steps over one type without building
// anything: a state machine whose states are the member functions below,
// each reading at most a few tokens and naming the state that follows.
// What is open (generic arguments, a binder's parameters, the return type
// of `Fn(..)`) goes on an explicit stack, and groups are jumped over by
// their partner index, so no depth of nesting costs stack.
#include "parse/parser_impl.h"
#include "parse/walk_stack.h"

namespace telvane::parsing {

namespace {

// The walker's states, one row each: TELVANE_TYPE_STATE(State, handler).
// Each row's comment shows where the state stands, with `^` at the cursor,
// and the frames it may push.
#define TELVANE_TYPE_STATES(TELVANE_TYPE_STATE)                                \
    /* Where a type, bound or generic argument begins: `^&'a T`,               \
       `Vec<^T>`, `T: ^?Sized`. Pushes Angle (`^<T as Tr>::X`) and Binder      \
       (`^for<'a> fn(&'a u8)`). */                                             \
    TELVANE_TYPE_STATE(Start, start)                                           \
    /* Where a bound begins, which `!` may negate: `T: ^!Send`,                \
       `dyn ^!Unpin`, `A + ^!B`, `Item: ^!Tr`. Pushes nothing. */              \
    TELVANE_TYPE_STATE(Bound, bound)                                           \
    /* After `::`: `a::^b`, `Vec::^<u8>`, `Fn::^(A)`. Pushes Angle. */         \
    TELVANE_TYPE_STATE(AfterColons, after_colons)                              \
    /* After a path segment, where `::`, `<..>`, `(..)` or `!` may go on:      \
       `Vec^<u8>`, `a^::b`, `Fn^(A)`, `m^!()`. Pushes Angle. */                \
    TELVANE_TYPE_STATE(AfterSegment, after_segment)                            \
    /* After `Fn(..)`, where `-> R` or more path may follow: `Fn(A)^ -> B`,    \
       `A(B)^::C`. Pushes Return. */                                           \
    TELVANE_TYPE_STATE(AfterSugar, after_sugar)                                \
    /* After `fn(..)`, where `-> R` may follow: `fn(A)^ -> B`. Pushes          \
       nothing. */                                                             \
    TELVANE_TYPE_STATE(AfterFnArgs, after_fn_args)                             \
    /* After `<..>`, where more path may follow: `Vec<u8>^::new`. Pushes       \
       nothing. */                                                             \
    TELVANE_TYPE_STATE(AfterAngle, after_angle)                                \
    /* After a whole type, bound or generic argument: `T^ + Send`,             \
       `Vec<A^, B>`, `Fn() -> R^::X`. Pushes nothing; closes frames. */        \
    TELVANE_TYPE_STATE(After, after)

enum class TypeState : uint8_t {
#define TELVANE_TYPE_STATE_NAME(State, handler) State,
    TELVANE_TYPE_STATES(TELVANE_TYPE_STATE_NAME)
#undef TELVANE_TYPE_STATE_NAME
    // The type is whole: the last state, with no handler.
    Done,
};

enum class TypeFrame : uint8_t {
    Angle,  // `<` of generic arguments or of a qualified path
    Binder, // `<` of `for<..>` or `unsafe<..>`: a type follows its `>`
    Return, // `Fn(..) -> R`: `::` after R goes on with the path
};

class TypeWalker : public Cursor {
public:
    TypeWalker(const Cursor &at, TypeContext context)
        : Cursor(at), context_(context) {}

    TokenRange walk() {
        TokenIndex begin = peek();
        TypeState s = context_ == TypeContext::BoundList ? TypeState::Bound
                                                         : TypeState::Start;
        while (s != TypeState::Done)
            s = step(s);
        return since(begin);
    }

private:
    // One member function per state, called through this table.
    TypeState step(TypeState s) {
        using Handler = TypeState (TypeWalker::*)();
#define TELVANE_TYPE_STATE_ENTRY(State, handler) &TypeWalker::handler,
        static constexpr Handler kHandlers[] = {
            TELVANE_TYPE_STATES(TELVANE_TYPE_STATE_ENTRY)};
#undef TELVANE_TYPE_STATE_ENTRY
        static_assert(sizeof kHandlers / sizeof kHandlers[0] ==
                          static_cast<size_t>(TypeState::Done),
                      "one handler for each state but Done");
        TELVANE_CHECK(s < TypeState::Done);
        return (this->*kHandlers[static_cast<uint8_t>(s)])();
    }

#define TELVANE_TYPE_STATE_HANDLER(State, handler) TypeState handler();
    TELVANE_TYPE_STATES(TELVANE_TYPE_STATE_HANDLER)
#undef TELVANE_TYPE_STATE_HANDLER
    TypeState start_group();
    TypeState start_punct(char c);
    TypeState start_word(Text w);
    TypeState after_argument();
    TypeState open(TypeFrame f);
    TypeState close_angle();
    // Records the parse failure; the walk ends.
    TypeState fail(Text what) {
        expected(what);
        return TypeState::Done;
    }

    // Inside `<..>`: where a generic argument (or a binder's parameter)
    // stands, which may be a literal, a block or `true`.
    bool argument() const {
        return !open_.empty() && open_.top() != TypeFrame::Return;
    }
    // Where `<` and `(` after a segment are the path's own: not at the
    // top of a path in an expression.
    bool path_takes_arguments() const {
        return context_ != TypeContext::Expression || !open_.empty();
    }
    // `<` opening generic arguments after a segment: not the operators
    // `<=` and `<<=` (`x as T <<= 1`).
    bool arguments_follow() const {
        return punct('<') && !op('<', '=') &&
               !(op('<', '<') && in_.is_joint(peek() + 1) &&
                 in_.is_punct(peek() + 2, '='));
    }
    bool const_modifier_at(TokenIndex i) const;
    bool negated_at(TokenIndex i) const;
    bool starts_dyn_bound(TokenIndex i) const;
    bool bounds_end() const;

    TypeContext context_;
    WalkStack<TypeFrame> open_;
};

// The bound modifier `[const]` at token i.
bool TypeWalker::const_modifier_at(TokenIndex i) const {
    return i < end_ && in_.is_open(i, TELVANE_BRACKET) &&
           in_.partner(i) == i + 2 && in_.is_ident(i + 1, "const");
}

// A negative bound at token i: `!` and a trait's path (`!Send`, `!::a::Tr`,
// `!$path`); a lifetime, `?`, `(` or a modifier after `!` is refused.
bool TypeWalker::negated_at(TokenIndex i) const {
    if (i + 1 >= end_ || !in_.is_punct(i, '!'))
        return false;
    TokenIndex t = i + 1;
    return (in_.kind(t) == TELVANE_IDENT && is_segment(in_.text(t))) ||
           in_.is_open(t, TELVANE_NONE) ||
           (in_.is_punct(t, ':') && in_.is_joint(t) && t + 1 < end_ &&
            in_.is_punct(t + 1, ':'));
}

// Whether the token at i, right after `dyn`, can begin a bound (a path,
// lifetime, `?`, `~`, `(`, `for<..>`, a negative bound or a macro
// fragment). When it cannot, `dyn` is a 2015-edition type of that name,
// or one with no bounds (`<dyn as Tr>::X`, refused after parsing). `::`
// and `<` are taken as continuing such a path: stepping over
// `dyn ::a::Tr` as a path or as a bound covers the same tokens.
bool TypeWalker::starts_dyn_bound(TokenIndex i) const {
    if (i >= end_)
        return false;
    const telvane_token &tk = in_.at(i);
    if (tk.kind == TELVANE_IDENT)
        return !in_.is_ident(i, "as");
    if (tk.kind == TELVANE_OPEN)
        return in_.delimiter(i) == TELVANE_PAREN ||
               in_.delimiter(i) == TELVANE_NONE ||
               const_modifier_at(i); // `dyn [const] Tr`
    return in_.is_punct(i, '\'') || in_.is_punct(i, '?') ||
           in_.is_punct(i, '~') || negated_at(i);
}

// Whether no bound follows in a bound list: `T: A +,`, `dyn A + {`.
bool TypeWalker::bounds_end() const {
    return at_end() || punct(',') || punct('>') || punct('=') || punct(';') ||
           single_colon() || group(TELVANE_BRACE);
}

TypeState TypeWalker::open(TypeFrame f) {
    if (!open_.push(f)) {
        out_of_memory();
        return TypeState::Done;
    }
    return TypeState::Start;
}

// At `>`: the innermost `<` closes. After a binder's, the type it binds
// follows; after generic arguments, the path may go on.
TypeState TypeWalker::close_angle() {
    consume('>');
    TypeFrame f = open_.top();
    open_.pop();
    if (f == TypeFrame::Angle)
        return TypeState::AfterAngle;
    return context_ == TypeContext::Binder && open_.empty() ? TypeState::Done
                                                            : TypeState::Start;
}

TypeState TypeWalker::start() {
    if (at_end())
        return fail("type");
    TokenIndex t = peek();
    if (const_modifier_at(t)) {
        skip_group(); // the bound modifier `[const]`
        return TypeState::Start;
    }
    switch (in_.kind(t)) {
    case TELVANE_OPEN: return start_group();
    case TELVANE_LITERAL: // a const argument
        if (!argument())
            return fail("type");
        bump();
        return TypeState::After;
    case TELVANE_PUNCT: return start_punct(static_cast<char>(in_.at(t).value));
    default: return start_word(in_.text(t));
    }
}

// Where a bound begins: a negative one is a trait's path after `!`.
TypeState TypeWalker::bound() {
    if (!negated_at(peek()))
        return TypeState::Start;
    consume('!');
    if (op(':', ':')) {
        consume_op(':', ':');
        return TypeState::AfterColons;
    }
    if (!segment())
        return fail("path segment");
    bump();
    return TypeState::AfterSegment;
}

// A tuple, array or slice, a parenthesised type, or a block as a const
// argument.
TypeState TypeWalker::start_group() {
    if (group(TELVANE_BRACE) && !argument())
        return fail("type");
    skip_group();
    return TypeState::After;
}

TypeState TypeWalker::start_punct(char c) {
    switch (c) {
    case '&':
        consume('&');
        if (lifetime())
            bump(2);
        if (ident("pin") && (in_.is_ident(peek() + 1, "const") ||
                             in_.is_ident(peek() + 1, "mut")))
            bump(2); // a pinned reference, `&pin mut T`
        else if (ident("mut"))
            bump();
        return TypeState::Start;
    case '*':
        consume('*');
        if (!ident("const") && !ident("mut"))
            return fail("`const` or `mut`");
        bump();
        return TypeState::Start;
    case '\'': return expect_lifetime() ? TypeState::After : TypeState::Done;
    case '<': // a qualified path, `<T as Tr>::X`
        consume('<');
        return open(TypeFrame::Angle);
    case '!': // the never type
        consume('!');
        return TypeState::After;
    case '?':
    case '~': // `?Sized`, `~const Tr`
        consume(c);
        return TypeState::Start;
    case '#': // an attribute on a binder's parameter
        if (open_.empty() || open_.top() != TypeFrame::Binder ||
            !in_.is_open(peek() + 1, TELVANE_BRACKET))
            break;
        consume('#');
        skip_group();
        return TypeState::Start;
    case '-': // a negative const argument
        if (!argument())
            break;
        consume('-');
        return TypeState::Start;
    case '>': // `<>` or `<A,>`
        if (!argument())
            break;
        return close_angle();
    default:
        if (op(':', ':')) {
            consume_op(':', ':');
            return TypeState::AfterColons;
        }
    }
    return fail("type");
}

TypeState TypeWalker::start_word(Text w) {
    TokenIndex t = peek();
    // Modifiers before the type or bound: `dyn` before a bound (else it
    // is a 2015-edition type name, taken as a path below), `const` and
    // `async` before a bound (`T: const Tr`, `F: async Fn()`), `unsafe`,
    // `safe` and `extern "C"` before `fn`.
    if (w == "dyn" && starts_dyn_bound(t + 1)) {
        consume(w);
        return TypeState::Bound;
    }
    if (w == "const" ||
        ((w == "unsafe" || w == "safe") &&
         (in_.is_ident(t + 1, "fn") || in_.is_ident(t + 1, "extern"))) ||
        (w == "async" &&
         (in_.is_ident(t + 1) || in_.is_open(t + 1, TELVANE_NONE)))) {
        consume(w);
        return TypeState::Start;
    }
    if (w == "extern") {
        consume(w);
        if (literal())
            bump();
        return TypeState::Start;
    }
    if (w == "for" || (w == "unsafe" && in_.is_punct(t + 1, '<'))) {
        // A binder, `for<'a>`; an unsafe binder type, `unsafe<'a> T`.
        consume(w);
        if (!punct('<'))
            return fail("`<`");
        consume('<');
        return open(TypeFrame::Binder);
    }
    if (w == "impl") {
        consume(w);
        // With no bounds it is refused only after parsing.
        return bounds_end() ? TypeState::After : TypeState::Bound;
    }
    if (w == "fn") {
        consume(w);
        if (!group(TELVANE_PAREN))
            return fail("`(`");
        skip_group();
        return TypeState::AfterFnArgs;
    }
    if ((w == "true" || w == "false") && argument()) {
        consume(w); // a const argument, as a literal is
        return TypeState::After;
    }
    if (w == "_") { // the inferred type, no path: `x as _ << 1` shifts
        consume(w);
        return TypeState::After;
    }
    // `use<'a, T>`, the bound that names what `impl` captures.
    if (!is_segment(w) && !(w == "use" && in_.is_punct(t + 1, '<')))
        return fail("type");
    bump();
    return TypeState::AfterSegment;
}

TypeState TypeWalker::after_colons() {
    if (punct('<')) { // `::<`
        consume('<');
        return open(TypeFrame::Angle);
    }
    if (group(TELVANE_PAREN)) { // `Fn::(A)`
        skip_group();
        return TypeState::AfterSugar;
    }
    if (!segment())
        return fail("path segment");
    bump();
    return TypeState::AfterSegment;
}

TypeState TypeWalker::after_segment() {
    if (op(':', ':')) {
        consume_op(':', ':');
        return TypeState::AfterColons;
    }
    if (arguments_follow() && path_takes_arguments()) {
        consume('<');
        return open(TypeFrame::Angle);
    }
    if (group(TELVANE_PAREN) && path_takes_arguments()) { // `Fn(A) -> B`
        skip_group();
        return TypeState::AfterSugar;
    }
    if (punct('!') && !op('!', '=')) { // a type macro
        consume('!');
        if (!any_group())
            return fail("`(`, `[` or `{`");
        skip_group();
        return TypeState::After;
    }
    return TypeState::After;
}

TypeState TypeWalker::after_sugar() {
    if (op('-', '>')) {
        consume_op('-', '>');
        return open(TypeFrame::Return);
    }
    if (op(':', ':')) { // `A(B)::C`
        consume_op(':', ':');
        return TypeState::AfterColons;
    }
    return TypeState::After;
}

// A function pointer's return type is the rest of the type.
TypeState TypeWalker::after_fn_args() {
    if (!op('-', '>'))
        return TypeState::After;
    consume_op('-', '>');
    return TypeState::Start;
}

TypeState TypeWalker::after_angle() {
    if (!op(':', ':'))
        return TypeState::After;
    consume_op(':', ':');
    return TypeState::AfterColons;
}

TypeState TypeWalker::after() {
    if (open_.empty()) {
        if ((context_ != TypeContext::Bounds &&
             context_ != TypeContext::BoundList) ||
            !punct('+'))
            return TypeState::Done;
        consume('+');
        // A bound list may end in `+`: `T: A +,`, `dyn A + {`.
        return bounds_end() ? TypeState::Done : TypeState::Bound;
    }
    if (open_.top() != TypeFrame::Return)
        return after_argument();
    // After `Fn(A) -> [B]`, `::` goes on with the path `Fn(A)` began, as
    // after generic arguments.
    open_.pop();
    return after_angle();
}

// After a generic argument or parameter, or a part of one.
TypeState TypeWalker::after_argument() {
    if (punct('>'))
        return close_angle();
    if (punct('+')) {
        consume('+');
        // `A<Item: B +>`: a bound list may end in `+`.
        if (punct(',') || punct('>') || ident("as"))
            return TypeState::After;
        return TypeState::Bound;
    }
    // `A<B, C>`, `A<Item = B>`, `A<Item: B>`, `<A as B>`
    if (punct(',') || punct('=') || ident("as")) {
        bump();
        return TypeState::Start;
    }
    if (single_colon()) {
        consume(':');
        // `A<Item: , B>`: the bounds may be empty.
        return punct(',') || punct('>') ? TypeState::After : TypeState::Bound;
    }
    return fail("`,` or `>`");
}

} // namespace

#undef TELVANE_TYPE_STATES

TokenRange walk_type(Cursor &at, TypeContext context) {
    TypeWalker w(at, context);
    TokenRange r = w.walk();
    at.reset(w.mark());
    return r;
}

} // namespace telvane::parsing
