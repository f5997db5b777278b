// The parser's expression walker, for discriminants and default field
// values. It steps over an expression without building anything: a state
// machine whose states are the member functions below. What is open (the
// value itself, the head of an `if`, `while`, `match` or `for`, the operand
// of a jump inside a head) goes on an explicit stack, and groups are jumped
// over by their partner index, so no depth of nesting costs stack. Types
// inside expressions go to the type walker (types.cpp).
//
// A head is an expression in which a struct literal may not stand bare, so
// that the first `{` after a whole operand there is the body: in
// `if x == S { 1 } else { 2 }` it is the body's, while a block-like operand
// (`if { c } { 1 } else { 2 }`, `match f() { _ => 1 } < N`) is whole where
// an operand begins, and operators may follow it.
#include "parse/parser_impl.h"
#include "parse/walk_stack.h"

namespace telvane::parsing {

namespace {

enum class ExprState : uint8_t {
    Operand,   // where an operand, or an operator before one, begins
    AfterPath, // after a path: `{` there may open a struct literal
    Operator,  // after an operand: an operator, a postfix, or the end
    Done,
};

enum class ExprFrame : uint8_t {
    // An expression without restriction: the value itself, or the operand
    // of `return`, `break` or `yield` inside a head, which the compiler
    // parses as a whole expression of its own (`if return S {} {}`).
    Plain,
    // The heads: no struct literal stands bare in them. `let` may stand in
    // the heads of `if` and `while`.
    If,
    While,
    Match,
    For, // the expression after `in`
};

enum class PatternEnd : uint8_t { Let, For };

class ExprWalker : public Cursor {
public:
    explicit ExprWalker(const Cursor &at) : Cursor(at) {}

    TokenRange walk() {
        TokenIndex begin = peek();
        open_.push(ExprFrame::Plain);
        for (ExprState s = ExprState::Operand; s != ExprState::Done;)
            s = step(s);
        return since(begin);
    }

private:
    // One member function per state, called through this table, in the
    // order of ExprState.
    ExprState step(ExprState s) {
        using State = ExprState (ExprWalker::*)();
        static constexpr State kStates[] = {&ExprWalker::operand,
                                            &ExprWalker::after_path,
                                            &ExprWalker::after_operand};
        return (this->*kStates[static_cast<uint8_t>(s)])();
    }

    ExprState operand();
    ExprState prefix(char c);
    ExprState keyword_or_path(Text w);
    ExprState path();
    ExprState head(ExprFrame f);
    ExprState jump_operand(bool is_break);
    ExprState after_path();
    ExprState after_operand();
    ExprState after_punct(char c);
    ExprState body();
    ExprState end();

    bool restricted() const { return open_.top() != ExprFrame::Plain; }
    bool let_allowed() const {
        return open_.top() == ExprFrame::If || open_.top() == ExprFrame::While;
    }
    bool operator_token();
    bool can_begin_operand() const;
    bool range_end_follows() const {
        return can_begin_operand() && !(restricted() && group(TELVANE_BRACE));
    }
    bool closure_or_block_follows(TokenIndex i) const;
    bool let_equals() const;
    void closure_head();
    void pattern(PatternEnd end);
    void type(TypeContext context) { walk_type(*this, context); }

    WalkStack<ExprFrame> open_;
};

ExprState ExprWalker::operand() {
    if (at_end())
        expected("expression");
    // A macro fragment (`$e`) is a whole operand: the compiler parsed it,
    // so no restriction applies inside it, and no struct literal's fields
    // follow it.
    TokenIndex f = fragment();
    if (f != kNoToken) {
        move_to(in_.partner(f) + 1);
        return ExprState::Operator;
    }
    TokenIndex t = peek();
    switch (in_.kind(t)) {
    case TELVANE_OPEN: // in a head too: `if { c } { 1 } else { 2 }`
        skip_group();
        return ExprState::Operator;
    case TELVANE_LITERAL: bump(); return ExprState::Operator;
    case TELVANE_PUNCT: return prefix(static_cast<char>(in_.at(t).value));
    default: return keyword_or_path(in_.text(t));
    }
}

// Punctuation where an operand begins: a prefix operator, a closure's
// parameters, a label, an attribute, or a path's start.
ExprState ExprWalker::prefix(char c) {
    TokenIndex t = peek();
    if (c == '<') { // `<T as Trait>::CONST`
        type(TypeContext::Expression);
        return ExprState::AfterPath;
    }
    if (op(':', ':')) {
        bump(2);
        return ExprState::Operand;
    }
    if (op('.', '.')) { // `..`, `..end`, `..=end`
        return operator_token() && !range_end_follows() ? ExprState::Operator
                                                        : ExprState::Operand;
    }
    if (c == '-' || c == '!' || c == '*') {
        bump();
        return ExprState::Operand;
    }
    if (c == '&') {
        bump();
        if (ident("mut")) { // `&mut x`
            bump();
        } else if (ident("raw") && (in_.is_ident(peek() + 1, "const") ||
                                    in_.is_ident(peek() + 1, "mut"))) {
            bump(2); // `&raw const x`
        }
        return ExprState::Operand;
    }
    if (c == '#' && in_.is_open(t + 1, TELVANE_BRACKET)) {
        bump(); // an attribute on the operand
        skip_group();
        return ExprState::Operand;
    }
    if (c == '|') {
        closure_head();
        return ExprState::Operand;
    }
    if (c == '\'' && in_.is_ident(t + 1) && in_.is_punct(t + 2, ':')) {
        bump(3); // a label
        return ExprState::Operand;
    }
    expected("expression");
}

// The words that begin operands other than paths, in the order of
// kOperandWords; a plain loop over a table costs less to compile than a
// comparison for each.
enum class OperandWord : uint8_t {
    If,
    Match,
    While,
    For,
    Let,
    Loop,
    Unsafe,
    Try,
    Gen,
    Async,
    Move,
    Static,
    Const,
    Return,
    Yield,
    Become,
    Do,
    Break,
    Continue,
    True,
    False,
    Other,
};

constexpr Text kOperandWords[] = {
    "if",    "match",  "while", "for",   "let",      "loop",  "unsafe",
    "try",   "gen",    "async", "move",  "static",   "const", "return",
    "yield", "become", "do",    "break", "continue", "true",  "false",
};

TELVANE_NOINLINE OperandWord operand_word(Text w) {
    uint8_t i = 0;
    for (Text k : kOperandWords) {
        if (k.size() == w.size() && k[0] == w[0] && k == w)
            break;
        ++i;
    }
    return static_cast<OperandWord>(i);
}

ExprState ExprWalker::keyword_or_path(Text w) {
    TokenIndex t = peek();
    OperandWord word = operand_word(w);
    switch (word) {
    case OperandWord::If: return head(ExprFrame::If);
    case OperandWord::Match: return head(ExprFrame::Match);
    case OperandWord::While: return head(ExprFrame::While);
    case OperandWord::For:
        if (in_.is_punct(t + 1, '<')) { // `for<'a> |x: &'a u8| x`
            type(TypeContext::Binder);
            return ExprState::Operand;
        }
        bump();
        pattern(PatternEnd::For);
        open_.push(ExprFrame::For);
        return ExprState::Operand;
    case OperandWord::Let:
        if (!let_allowed())
            break;
        bump();
        pattern(PatternEnd::Let);
        return ExprState::Operand; // the scrutinee
    // Blocks: the block is the operand that follows. `try { }`, `gen { }`
    // and `gen move { }` are blocks in the editions that reserve the words,
    // names before: as with `async`, the later reading is taken.
    case OperandWord::Try:
    case OperandWord::Gen:
        if (in_.is_open(t + 1, TELVANE_BRACE) ||
            (word == OperandWord::Gen && in_.is_ident(t + 1, "move"))) {
            bump();
            return ExprState::Operand;
        }
        return path();
    case OperandWord::Loop:
    case OperandWord::Unsafe:
        bump();
        if (!group(TELVANE_BRACE))
            expected("`{`");
        return ExprState::Operand;
    // `async { }`, `const { }`, `move |x| x`, `async move || 1`,
    // `async gen { }`; otherwise `async` is a name.
    case OperandWord::Async:
    case OperandWord::Move:
    case OperandWord::Static:
    case OperandWord::Const:
        if (!closure_or_block_follows(t + 1))
            return path();
        bump();
        return ExprState::Operand;
    case OperandWord::Return:
    case OperandWord::Yield:
    case OperandWord::Become: bump(); return jump_operand(false);
    case OperandWord::Do:
        if (!in_.is_ident(t + 1, "yeet"))
            break;
        bump(2);
        return jump_operand(false);
    case OperandWord::Break:
    case OperandWord::Continue:
        bump();
        if (lifetime())
            bump(2);
        // `continue` takes no operand: `continue << 1`.
        return word == OperandWord::Break ? jump_operand(true)
                                          : ExprState::Operator;
    case OperandWord::True:
    case OperandWord::False: bump(); return ExprState::AfterPath;
    case OperandWord::Other: return path();
    }
    expected("expression");
}

ExprState ExprWalker::path() {
    if (!segment())
        expected("expression");
    bump();
    return ExprState::AfterPath;
}

// `if`, `while` or `match`: the head that follows ends at its body's `{`.
ExprState ExprWalker::head(ExprFrame f) {
    bump();
    open_.push(f);
    return ExprState::Operand;
}

// After `return`, `yield`, `become`, `do yeet` or `break`: an operand, or
// none. In a head `{` after `break` is the head's body, while `return`
// takes it as a block.
ExprState ExprWalker::jump_operand(bool is_break) {
    if (!can_begin_operand() ||
        (is_break && restricted() && group(TELVANE_BRACE)))
        return ExprState::Operator;
    if (restricted())
        open_.push(ExprFrame::Plain);
    return ExprState::Operand;
}

ExprState ExprWalker::after_path() {
    // `S { x: 1 }.x`: a struct literal, where one may stand.
    if (group(TELVANE_BRACE) && !restricted()) {
        skip_group();
        return ExprState::Operator;
    }
    return after_operand();
}

ExprState ExprWalker::after_operand() {
    if (at_end())
        return end();
    TokenIndex t = peek();
    switch (in_.kind(t)) {
    case TELVANE_PUNCT: return after_punct(static_cast<char>(in_.at(t).value));
    case TELVANE_OPEN:
        if (group(TELVANE_BRACE)) // a head's body, or the end
            return restricted() ? body() : end();
        skip_group(); // a call or an index
        return ExprState::Operator;
    case TELVANE_IDENT:
        if (in_.text(t) != "as")
            return end();
        bump();
        type(TypeContext::Single);
        return ExprState::Operator;
    default: return end();
    }
}

ExprState ExprWalker::after_punct(char c) {
    if (c == ',' || c == ';' || c == '\'' || c == '#' || c == '$' || c == '@')
        return end();
    if (op(':', ':')) {
        bump(2);
        if (punct('<')) { // turbofish
            type(TypeContext::Expression);
        } else if (group(TELVANE_PAREN)) {
            skip_group(); // `Fn::()`, refused after parsing
        } else {
            if (!segment())
                expected("path segment");
            bump();
        }
        return ExprState::AfterPath;
    }
    if (c == '.' && !op('.', '.')) {
        bump();
        if (ident("match") && in_.is_open(peek() + 1, TELVANE_BRACE)) {
            bump(); // `x.match { .. }`
            skip_group();
            return ExprState::Operator;
        }
        if (!ident() && !literal())
            expected("field or method name");
        bump();
        return ExprState::Operator;
    }
    if (c == '?') {
        bump();
        return ExprState::Operator;
    }
    if (c == '!' && !op('!', '=')) { // a macro call
        bump();
        if (!any_group())
            expected("`(`, `[` or `{`");
        skip_group();
        return ExprState::Operator;
    }
    // A binary operator; `start..` may end here.
    return operator_token() && !range_end_follows() ? ExprState::Operator
                                                    : ExprState::Operand;
}

// At a head's `{`: its body, with `else` after an `if`'s.
ExprState ExprWalker::body() {
    skip_group();
    if (open_.top() == ExprFrame::If && ident("else")) {
        bump();
        if (ident("if")) { // a new head in the same frame
            bump();
            return ExprState::Operand;
        }
        if (!group(TELVANE_BRACE))
            expected("`if` or `{`");
        skip_group();
    }
    open_.pop();
    return ExprState::Operator;
}

// Where the innermost open expression cannot go on: a head wants its
// body; the value, or a jump's operand, is whole.
ExprState ExprWalker::end() {
    if (restricted())
        expected("`{`");
    open_.pop();
    return open_.empty() ? ExprState::Done : ExprState::Operator;
}

// Consumes punctuation up to the end of one operator (`<<=`, `..`).
// `,` and `;` end an expression even right after an operator (`1..,`).
// Returns whether the operator is `..`, which needs no operand after it.
bool ExprWalker::operator_token() {
    TokenIndex first = peek();
    TokenIndex t = first;
    while (t + 1 < end_ && in_.is_joint(t) &&
           in_.kind(t + 1) == TELVANE_PUNCT && !in_.is_punct(t + 1, '\'') &&
           !in_.is_punct(t + 1, ',') && !in_.is_punct(t + 1, ';'))
        ++t;
    move_to(t + 1);
    return t == first + 1 && in_.is_punct(first, '.') && in_.is_punct(t, '.');
}

// Whether the next token can begin an operand, for what may stand
// without one: `..`, `return`, `break`.
bool ExprWalker::can_begin_operand() const {
    if (at_end())
        return false;
    TokenIndex t = peek();
    switch (in_.kind(t)) {
    case TELVANE_LITERAL:
    case TELVANE_OPEN: return true;
    case TELVANE_IDENT: return in_.text(t) != "as";
    case TELVANE_PUNCT: {
        char c = static_cast<char>(in_.at(t).value);
        // Not `!=`, `-=`, `<=`, `<<=` ...: those are operators after an
        // operand that was left out.
        if (in_.is_joint(t) && in_.is_punct(t + 1, '='))
            return false;
        if (op('<', '<') && in_.is_joint(t + 1) && in_.is_punct(t + 2, '='))
            return false;
        return c == '-' || c == '!' || c == '*' || c == '&' || c == '|' ||
               c == '<' || c == '\'' || c == '#' || op(':', ':') ||
               op('.', '.');
    }
    default: return false;
    }
}

// Whether a closure's `|`, `move`, `gen` or a block follows `async`,
// `move`, `static`, `const` or `gen`, which otherwise are names or items.
bool ExprWalker::closure_or_block_follows(TokenIndex i) const {
    return i < end_ && (in_.is_punct(i, '|') || in_.is_open(i, TELVANE_BRACE) ||
                        in_.is_open(i, TELVANE_NONE) ||
                        in_.is_ident(i, "move") || in_.is_ident(i, "gen"));
}

// The `=` of `let PAT =`: not a part of `..=` in the pattern, nor `==`
// or `=>`.
bool ExprWalker::let_equals() const {
    TokenIndex t = peek();
    return punct('=') &&
           !(in_.kind(t - 1) == TELVANE_PUNCT && in_.is_joint(t - 1)) &&
           !op('=', '=') && !op('=', '>');
}

// A closure's parameters and return type: what is left is its body,
// the operand that follows, so closures nest without recursion. With
// a return type the body is a block.
void ExprWalker::closure_head() {
    if (op('|', '|')) {
        bump(2);
    } else {
        bump();
        while (!punct('|')) {
            if (at_end())
                expected("`|`");
            if (any_group())
                skip_group();
            else
                bump();
        }
        bump();
    }
    if (op('-', '>')) {
        bump(2);
        type(TypeContext::Bounds);
        if (!group(TELVANE_BRACE))
            expected("`{`");
    }
}

// Steps over a pattern and the `=` of `let` or the `in` of `for` after
// it, which stand in a pattern only inside groups. A path in it may take
// generic arguments (`S::<T> { a }`), walked as in an expression.
void ExprWalker::pattern(PatternEnd end) {
    TokenIndex begin = peek();
    for (;;) {
        if (end == PatternEnd::For ? ident("in") : let_equals()) {
            if (peek() == begin)
                expected("pattern");
            bump();
            return;
        }
        if (at_end())
            expected(end == PatternEnd::For ? Text("`in`") : Text("`=`"));
        if (punct('<'))
            type(TypeContext::Expression);
        else if (any_group())
            skip_group();
        else
            bump();
    }
}

} // namespace

TokenRange walk_expression(Cursor &at) {
    ExprWalker w(at);
    TokenRange r = w.walk();
    at.reset(w.mark());
    return r;
}

} // namespace telvane::parsing
