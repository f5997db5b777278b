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

enum class TypeState : uint8_t {
    Start,        // where a type, bound or generic argument begins
    Segment,      // after `::`
    AfterSegment, // after a path segment: `::`, `<..>`, `(..)` or `!` may go on
    AfterSugar,   // after `Fn(..)`: `-> R` or more path may follow
    AfterFnArgs,  // after `fn(..)`: `-> R` may follow
    AfterAngle,   // after `<..>`: more path may follow
    After,        // a whole type, bound or generic argument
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
        for (TypeState s = TypeState::Start; s != TypeState::Done;)
            s = step(s);
        return since(begin);
    }

private:
    // One member function per state, called through this table, in the
    // order of TypeState.
    TypeState step(TypeState s) {
        using State = TypeState (TypeWalker::*)();
        static constexpr State kStates[] = {
            &TypeWalker::start,         &TypeWalker::segment_after_colons,
            &TypeWalker::after_segment, &TypeWalker::after_sugar,
            &TypeWalker::after_fn_args, &TypeWalker::after_angle,
            &TypeWalker::after};
        return (this->*kStates[static_cast<uint8_t>(s)])();
    }

    TypeState start();
    TypeState start_group();
    TypeState start_punct(char c);
    TypeState start_word(Text w);
    TypeState segment_after_colons();
    TypeState after_segment();
    TypeState after_sugar();
    TypeState after_fn_args();
    TypeState after_angle();
    TypeState after();
    TypeState after_argument();
    TypeState open(TypeFrame f);
    TypeState close_angle();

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

// Whether the token at i, right after `dyn`, can begin a bound (a path,
// lifetime, `?`, `~`, `(`, `for<..>` or a macro fragment). When it
// cannot, `dyn` is a 2015-edition type of that name, or one with no
// bounds (`<dyn as Tr>::X`, refused after parsing). `::` and `<` are
// taken as continuing such a path: stepping over `dyn ::a::Tr` as a
// path or as a bound covers the same tokens.
bool TypeWalker::starts_dyn_bound(TokenIndex i) const {
    if (i >= end_)
        return false;
    const telvane_token &tk = in_.at(i);
    if (tk.kind == TELVANE_IDENT)
        return !in_.is_ident(i, "as");
    if (tk.kind == TELVANE_OPEN)
        return tk.delimiter == TELVANE_PAREN || tk.delimiter == TELVANE_NONE ||
               const_modifier_at(i); // `dyn [const] Tr`
    return in_.is_punct(i, '\'') || in_.is_punct(i, '?') ||
           in_.is_punct(i, '~');
}

// Whether no bound follows in a bound list: `T: A +,`, `dyn A + {`.
bool TypeWalker::bounds_end() const {
    return at_end() || punct(',') || punct('>') || punct('=') || punct(';') ||
           single_colon() || group(TELVANE_BRACE);
}

TypeState TypeWalker::open(TypeFrame f) {
    open_.push(f);
    return TypeState::Start;
}

// At `>`: the innermost `<` closes. After a binder's, the type it binds
// follows; after generic arguments, the path may go on.
TypeState TypeWalker::close_angle() {
    bump();
    TypeFrame f = open_.top();
    open_.pop();
    if (f == TypeFrame::Angle)
        return TypeState::AfterAngle;
    return context_ == TypeContext::Binder && open_.empty() ? TypeState::Done
                                                            : TypeState::Start;
}

TypeState TypeWalker::start() {
    if (at_end())
        expected("type");
    TokenIndex t = peek();
    if (const_modifier_at(t)) {
        bump(3); // the bound modifier `[const]`
        return TypeState::Start;
    }
    switch (in_.kind(t)) {
    case TELVANE_OPEN: return start_group();
    case TELVANE_LITERAL: // a const argument
        if (!argument())
            expected("type");
        bump();
        return TypeState::After;
    case TELVANE_PUNCT: return start_punct(static_cast<char>(in_.at(t).value));
    default: return start_word(in_.text(t));
    }
}

// A tuple, array or slice, a parenthesised type, or a block as a const
// argument.
TypeState TypeWalker::start_group() {
    if (group(TELVANE_BRACE) && !argument())
        expected("type");
    skip_group();
    return TypeState::After;
}

TypeState TypeWalker::start_punct(char c) {
    switch (c) {
    case '&':
        bump();
        if (lifetime())
            bump(2);
        if (ident("mut"))
            bump();
        return TypeState::Start;
    case '*':
        bump();
        if (!ident("const") && !ident("mut"))
            expected("`const` or `mut`");
        bump();
        return TypeState::Start;
    case '\'': expect_lifetime(); return TypeState::After;
    case '<': // a qualified path, `<T as Tr>::X`
        bump();
        return open(TypeFrame::Angle);
    case '!': // the never type
        bump();
        return TypeState::After;
    case '?':
    case '~': // `?Sized`, `~const Tr`
        bump();
        return TypeState::Start;
    case '#': // an attribute on a binder's parameter
        if (open_.empty() || open_.top() != TypeFrame::Binder ||
            !in_.is_open(peek() + 1, TELVANE_BRACKET))
            break;
        bump();
        skip_group();
        return TypeState::Start;
    case '-': // a negative const argument
        if (!argument())
            break;
        bump();
        return TypeState::Start;
    case '>': // `<>` or `<A,>`
        if (!argument())
            break;
        return close_angle();
    default:
        if (op(':', ':')) {
            bump(2);
            return TypeState::Segment;
        }
    }
    expected("type");
}

TypeState TypeWalker::start_word(Text w) {
    TokenIndex t = peek();
    // Modifiers before the type or bound: `dyn` before a bound (else it
    // is a 2015-edition type name, taken as a path below), `const` and
    // `async` before a bound (`T: const Tr`, `F: async Fn()`), `unsafe`
    // and `extern "C"` before `fn`.
    if ((w == "dyn" && starts_dyn_bound(t + 1)) || w == "const" ||
        (w == "unsafe" &&
         (in_.is_ident(t + 1, "fn") || in_.is_ident(t + 1, "extern"))) ||
        (w == "async" &&
         (in_.is_ident(t + 1) || in_.is_open(t + 1, TELVANE_NONE)))) {
        bump();
        return TypeState::Start;
    }
    if (w == "extern") {
        bump();
        if (literal())
            bump();
        return TypeState::Start;
    }
    if (w == "for" || (w == "unsafe" && in_.is_punct(t + 1, '<'))) {
        // A binder, `for<'a>`; an unsafe binder type, `unsafe<'a> T`.
        bump();
        if (!punct('<'))
            expected("`<`");
        bump();
        return open(TypeFrame::Binder);
    }
    if (w == "impl") {
        bump();
        // With no bounds it is refused only after parsing.
        return bounds_end() ? TypeState::After : TypeState::Start;
    }
    if (w == "fn") {
        bump();
        if (!group(TELVANE_PAREN))
            expected("`(`");
        skip_group();
        return TypeState::AfterFnArgs;
    }
    if ((w == "true" || w == "false") && argument()) {
        bump(); // a const argument, as a literal is
        return TypeState::After;
    }
    // `use<'a, T>`, the bound that names what `impl` captures.
    if (!is_segment(w) && !(w == "use" && in_.is_punct(t + 1, '<')))
        expected("type");
    bump();
    return TypeState::AfterSegment;
}

TypeState TypeWalker::segment_after_colons() {
    if (punct('<')) { // `::<`
        bump();
        return open(TypeFrame::Angle);
    }
    if (group(TELVANE_PAREN)) { // `Fn::(A)`
        skip_group();
        return TypeState::AfterSugar;
    }
    if (!segment())
        expected("path segment");
    bump();
    return TypeState::AfterSegment;
}

TypeState TypeWalker::after_segment() {
    if (op(':', ':')) {
        bump(2);
        return TypeState::Segment;
    }
    if (arguments_follow() && path_takes_arguments()) {
        bump();
        return open(TypeFrame::Angle);
    }
    if (group(TELVANE_PAREN) && path_takes_arguments()) { // `Fn(A) -> B`
        skip_group();
        return TypeState::AfterSugar;
    }
    if (punct('!') && !op('!', '=')) { // a type macro
        bump();
        if (!any_group())
            expected("`(`, `[` or `{`");
        skip_group();
        return TypeState::After;
    }
    return TypeState::After;
}

TypeState TypeWalker::after_sugar() {
    if (op('-', '>')) {
        bump(2);
        return open(TypeFrame::Return);
    }
    if (op(':', ':')) { // `A(B)::C`
        bump(2);
        return TypeState::Segment;
    }
    return TypeState::After;
}

// A function pointer's return type is the rest of the type.
TypeState TypeWalker::after_fn_args() {
    if (!op('-', '>'))
        return TypeState::After;
    bump(2);
    return TypeState::Start;
}

TypeState TypeWalker::after_angle() {
    if (!op(':', ':'))
        return TypeState::After;
    bump(2);
    return TypeState::Segment;
}

TypeState TypeWalker::after() {
    if (open_.empty()) {
        if (context_ != TypeContext::Bounds || !punct('+'))
            return TypeState::Done;
        bump();
        // A bound list may end in `+`: `T: A +,`, `dyn A + {`.
        return bounds_end() ? TypeState::Done : TypeState::Start;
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
        bump();
        // `A<Item: B +>`: a bound list may end in `+`.
        if (punct(',') || punct('>') || ident("as"))
            return TypeState::After;
        return TypeState::Start;
    }
    // `A<B, C>`, `A<Item = B>`, `A<Item: B>`, `<A as B>`
    if (punct(',') || punct('=') || ident("as")) {
        bump();
        return TypeState::Start;
    }
    if (single_colon()) {
        bump();
        // `A<Item: , B>`: the bounds may be empty.
        return punct(',') || punct('>') ? TypeState::After : TypeState::Start;
    }
    expected("`,` or `>`");
}

} // namespace

TokenRange walk_type(Cursor &at, TypeContext context) {
    TypeWalker w(at, context);
    TokenRange r = w.walk();
    at.reset(w.mark());
    return r;
}

} // namespace telvane::parsing
