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

// The walker's states, one row each: TELVANE_EXPR_STATE(State, handler).
// Each row's comment shows where the state stands, with `^` at the cursor,
// and the frames it may push.
#define TELVANE_EXPR_STATES(TELVANE_EXPR_STATE)                                \
    /* Where an operand, or a prefix before one, begins: `^-x`, `1 + ^f()`,    \
       `if ^c {}`. Pushes If, While, Match and For (`^if c {}`), and Plain     \
       for a jump's operand in a head (`if ^return S {} {}`). */               \
    TELVANE_EXPR_STATE(Operand, operand)                                       \
    /* After a path, where `{` may open a struct literal: `S^ { x: 1 }`,       \
       `a::b^ + 1`. Pushes nothing. */                                         \
    TELVANE_EXPR_STATE(AfterPath, after_path)                                  \
    /* After an operand: an operator, a postfix, a head's body or the end:     \
       `x^ + 1`, `f()^?`, `if c ^{}`. Pushes nothing; closes frames. */        \
    TELVANE_EXPR_STATE(AfterOperand, after_operand)

enum class ExprState : uint8_t {
#define TELVANE_EXPR_STATE_NAME(State, handler) State,
    TELVANE_EXPR_STATES(TELVANE_EXPR_STATE_NAME)
#undef TELVANE_EXPR_STATE_NAME
    // The expression is whole: the last state, with no handler.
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

// The words that begin operands other than paths, one row each:
// TELVANE_OPERAND_WORD(Word, "word"), in the groups keyword_or_path() tells
// apart. A plain loop over a table costs less to compile than a comparison
// for each.
#define TELVANE_OPERAND_WORDS(TELVANE_OPERAND_WORD)                            \
    /* Heads and patterns: `if`, `while`, `match`, `for .. in`, `let`. */      \
    TELVANE_OPERAND_WORD(If, "if")                                             \
    TELVANE_OPERAND_WORD(Match, "match")                                       \
    TELVANE_OPERAND_WORD(While, "while")                                       \
    TELVANE_OPERAND_WORD(For, "for")                                           \
    TELVANE_OPERAND_WORD(Let, "let")                                           \
    /* Blocks: the block is the operand that follows. */                       \
    TELVANE_OPERAND_WORD(Loop, "loop")                                         \
    TELVANE_OPERAND_WORD(Unsafe, "unsafe")                                     \
    TELVANE_OPERAND_WORD(Try, "try")                                           \
    TELVANE_OPERAND_WORD(Gen, "gen")                                           \
    /* Before a block or a closure, names otherwise. */                        \
    TELVANE_OPERAND_WORD(Async, "async")                                       \
    TELVANE_OPERAND_WORD(Move, "move")                                         \
    TELVANE_OPERAND_WORD(Static, "static")                                     \
    TELVANE_OPERAND_WORD(Const, "const")                                       \
    /* Jumps, with an operand or without. */                                   \
    TELVANE_OPERAND_WORD(Return, "return")                                     \
    TELVANE_OPERAND_WORD(Yield, "yield")                                       \
    TELVANE_OPERAND_WORD(Become, "become")                                     \
    TELVANE_OPERAND_WORD(Do, "do")                                             \
    TELVANE_OPERAND_WORD(Break, "break")                                       \
    TELVANE_OPERAND_WORD(Continue, "continue")                                 \
    /* Literals. */                                                            \
    TELVANE_OPERAND_WORD(True, "true")                                         \
    TELVANE_OPERAND_WORD(False, "false")                                       \
    /* `builtin # offset_of(..)`; a name otherwise. */                         \
    TELVANE_OPERAND_WORD(Builtin, "builtin")

enum class OperandWord : uint8_t {
#define TELVANE_OPERAND_WORD_NAME(Word, text) Word,
    TELVANE_OPERAND_WORDS(TELVANE_OPERAND_WORD_NAME)
#undef TELVANE_OPERAND_WORD_NAME
    // Any other word: a path, or no operand.
    Other,
};

#define TELVANE_OPERAND_WORD_TEXT(Word, text) text,
constexpr Text kOperandWords[] = {
    TELVANE_OPERAND_WORDS(TELVANE_OPERAND_WORD_TEXT)};
#undef TELVANE_OPERAND_WORD_TEXT
#undef TELVANE_OPERAND_WORDS
static_assert(sizeof kOperandWords / sizeof kOperandWords[0] ==
                  static_cast<size_t>(OperandWord::Other),
              "one text for each operand word but Other");

TELVANE_NOINLINE OperandWord operand_word(Text w) {
    uint8_t i = 0;
    for (Text k : kOperandWords) {
        if (k.size() == w.size() && k[0] == w[0] && k == w)
            break;
        ++i;
    }
    return static_cast<OperandWord>(i);
}

class ExprWalker : public Cursor {
public:
    explicit ExprWalker(const Cursor &at) : Cursor(at) {}

    TokenRange walk() {
        TokenIndex begin = peek();
        ExprState s = push(ExprFrame::Plain);
        while (s != ExprState::Done)
            s = step(s);
        return since(begin);
    }

private:
    // One member function per state, called through this table.
    ExprState step(ExprState s) {
        using Handler = ExprState (ExprWalker::*)();
#define TELVANE_EXPR_STATE_ENTRY(State, handler) &ExprWalker::handler,
        static constexpr Handler kHandlers[] = {
            TELVANE_EXPR_STATES(TELVANE_EXPR_STATE_ENTRY)};
#undef TELVANE_EXPR_STATE_ENTRY
        static_assert(sizeof kHandlers / sizeof kHandlers[0] ==
                          static_cast<size_t>(ExprState::Done),
                      "one handler for each state but Done");
        TELVANE_CHECK(s < ExprState::Done);
        return (this->*kHandlers[static_cast<uint8_t>(s)])();
    }

#define TELVANE_EXPR_STATE_HANDLER(State, handler) ExprState handler();
    TELVANE_EXPR_STATES(TELVANE_EXPR_STATE_HANDLER)
#undef TELVANE_EXPR_STATE_HANDLER
    ExprState prefix(char c);
    ExprState keyword_or_path(Text w);
    ExprState head_word(OperandWord word, Text w);
    ExprState block_word(OperandWord word, Text w);
    ExprState modifier_word(Text w);
    ExprState jump_word(OperandWord word, Text w);
    ExprState builtin_word(Text w);
    ExprState path();
    ExprState jump_operand(bool is_break);
    ExprState after_punct(char c);
    ExprState body();
    ExprState end();

    bool restricted() const { return open_.top() != ExprFrame::Plain; }
    bool let_allowed() const {
        return open_.top() == ExprFrame::If || open_.top() == ExprFrame::While;
    }
    bool operator_token();
    bool can_begin_operand() const;
    // A head's body: a `{` where the head may end, not one inside a macro
    // fragment, which is a whole operand (`..$e`).
    bool body_follows() const {
        return restricted() && group(TELVANE_BRACE) && fragment() == kNoToken;
    }
    bool range_end_follows() const {
        return can_begin_operand() && !body_follows();
    }
    bool closure_or_block_follows(TokenIndex i) const;
    bool let_equals() const;
    bool closure_head();
    bool pattern(PatternEnd end);
    bool type(TypeContext context) {
        walk_type(*this, context);
        return !failed();
    }
    // Opens `f`; an operand follows, unless memory ran out.
    ExprState push(ExprFrame f) {
        if (open_.push(f))
            return ExprState::Operand;
        out_of_memory();
        return ExprState::Done;
    }
    // Records the parse failure; the walk ends.
    ExprState fail(Text what) {
        expected(what);
        return ExprState::Done;
        return ExprState::Done;
    }

    WalkStack<ExprFrame> open_;
};

ExprState ExprWalker::operand() {
    if (at_end())
        return fail("expression");
    // A macro fragment (`$e`) is a whole operand: the compiler parsed it,
    // so no restriction applies inside it, and no struct literal's fields
    // follow it.
    TokenIndex f = fragment();
    if (f != kNoToken) {
        move_to(in_.partner(f) + 1);
        return ExprState::AfterOperand;
    }
    TokenIndex t = peek();
    switch (in_.kind(t)) {
    case TELVANE_OPEN: // in a head too: `if { c } { 1 } else { 2 }`
        skip_group();
        return ExprState::AfterOperand;
    case TELVANE_LITERAL: bump(); return ExprState::AfterOperand;
    case TELVANE_PUNCT: return prefix(static_cast<char>(in_.at(t).value));
    default: return keyword_or_path(in_.text(t));
    }
}

// Punctuation where an operand begins: a prefix operator, a closure's
// parameters, a label, an attribute, or a path's start.
ExprState ExprWalker::prefix(char c) {
    TokenIndex t = peek();
    if (c == '<') // `<T as Trait>::CONST`
        return type(TypeContext::Expression) ? ExprState::AfterPath
                                             : ExprState::Done;
    if (op(':', ':')) {
        consume_op(':', ':');
        return ExprState::Operand;
    }
    if (op('.', '.')) { // `..`, `..end`, `..=end`
        return operator_token() && !range_end_follows()
                   ? ExprState::AfterOperand
                   : ExprState::Operand;
    }
    if (c == '-' || c == '!' || c == '*') {
        consume(c);
        return ExprState::Operand;
    }
    if (c == '&') {
        consume('&');
        if (ident("mut")) { // `&mut x`
            consume("mut");
        } else if ((ident("raw") || ident("pin")) &&
                   (in_.is_ident(peek() + 1, "const") ||
                    in_.is_ident(peek() + 1, "mut"))) {
            bump(2); // `&raw const x`, `&pin mut x`
        }
        return ExprState::Operand;
    }
    if (c == '#' && in_.is_open(t + 1, TELVANE_BRACKET)) {
        consume('#'); // an attribute on the operand
        skip_group();
        return ExprState::Operand;
    }
    if (c == '|')
        return closure_head() ? ExprState::Operand : ExprState::Done;
    if (c == '\'' && in_.is_ident(t + 1) && in_.is_punct(t + 2, ':')) {
        if (!expect_lifetime()) // a label
            return ExprState::Done;
        consume(':');
        return ExprState::Operand;
    }
    return fail("expression");
}

// A word where an operand begins: one of the operand words, by its group,
// or a path.
ExprState ExprWalker::keyword_or_path(Text w) {
    OperandWord word = operand_word(w);
    switch (word) {
    case OperandWord::If:
    case OperandWord::Match:
    case OperandWord::While:
    case OperandWord::For:
    case OperandWord::Let: return head_word(word, w);
    case OperandWord::Loop:
    case OperandWord::Unsafe:
    case OperandWord::Try:
    case OperandWord::Gen: return block_word(word, w);
    case OperandWord::Async:
    case OperandWord::Move:
    case OperandWord::Static:
    case OperandWord::Const: return modifier_word(w);
    case OperandWord::Return:
    case OperandWord::Yield:
    case OperandWord::Become:
    case OperandWord::Do:
    case OperandWord::Break:
    case OperandWord::Continue: return jump_word(word, w);
    case OperandWord::True:
    case OperandWord::False: consume(w); return ExprState::AfterPath;
    case OperandWord::Builtin: return builtin_word(w);
    case OperandWord::Other: break;
    }
    return path();
}

// `if`, `while` or `match`: the head that follows ends at its body's `{`.
// `for PAT in` and `let PAT =`: the expression after them is the operand.
ExprState ExprWalker::head_word(OperandWord word, Text w) {
    if (word == OperandWord::For && in_.is_punct(peek() + 1, '<'))
        // `for<'a> |x: &'a u8| x`
        return type(TypeContext::Binder) ? ExprState::Operand : ExprState::Done;
    if (word == OperandWord::Let && !let_allowed())
        return fail("expression");
    consume(w);
    switch (word) {
    case OperandWord::If: return push(ExprFrame::If);
    case OperandWord::Match: return push(ExprFrame::Match);
    case OperandWord::While: return push(ExprFrame::While);
    case OperandWord::For:
        return pattern(PatternEnd::For) ? push(ExprFrame::For)
                                        : ExprState::Done;
    default: // `let`: the scrutinee follows
        return pattern(PatternEnd::Let) ? ExprState::Operand : ExprState::Done;
    }
}

// Blocks: the block is the operand that follows. `try { }`, `gen { }` and
// `gen move { }` are blocks in the editions that reserve the words, names
// before: as with `async`, the later reading is taken.
ExprState ExprWalker::block_word(OperandWord word, Text w) {
    TokenIndex t = peek();
    if (word == OperandWord::Loop || word == OperandWord::Unsafe) {
        consume(w);
        if (!group(TELVANE_BRACE))
            return fail("`{`");
        return ExprState::Operand;
    }
    if (!in_.is_open(t + 1, TELVANE_BRACE) &&
        !(word == OperandWord::Gen && in_.is_ident(t + 1, "move")))
        return path();
    consume(w);
    return ExprState::Operand;
}

// `async { }`, `const { }`, `move |x| x`, `async move || 1`,
// `async gen { }`; otherwise `async` is a name.
ExprState ExprWalker::modifier_word(Text w) {
    if (!closure_or_block_follows(peek() + 1))
        return path();
    consume(w);
    return ExprState::Operand;
}

// `return`, `yield`, `become`, `do yeet`, `break` and `continue`, with a
// label for the last two.
ExprState ExprWalker::jump_word(OperandWord word, Text w) {
    if (word == OperandWord::Do) {
        if (!in_.is_ident(peek() + 1, "yeet"))
            return fail("expression");
        consume(w);
        consume("yeet");
        return jump_operand(false);
    }
    consume(w);
    if (word != OperandWord::Break && word != OperandWord::Continue)
        return jump_operand(false);
    if (lifetime())
        bump(2);
    // `continue` takes no operand: `continue << 1`.
    return word == OperandWord::Break ? jump_operand(true)
                                      : ExprState::AfterOperand;
}

// `builtin # name(..)`, a construct of the compiler's own: the parser
// takes the two it knows in an expression.
ExprState ExprWalker::builtin_word(Text w) {
    if (!in_.is_punct(peek() + 1, '#'))
        return path();
    consume(w);
    consume('#');
    if (!ident("offset_of") && !ident("type_ascribe"))
        return fail("`offset_of` or `type_ascribe`");
    bump();
    if (!group(TELVANE_PAREN))
        return fail("`(`");
    skip_group();
    return ExprState::AfterOperand;
}

ExprState ExprWalker::path() {
    if (!segment())
        return fail("expression");
    bump();
    return ExprState::AfterPath;
}

// After `return`, `yield`, `become`, `do yeet` or `break`: an operand, or
// none. In a head `{` after `break` is the head's body, while `return`
// takes it as a block.
ExprState ExprWalker::jump_operand(bool is_break) {
    if (!can_begin_operand() || (is_break && body_follows()))
        return ExprState::AfterOperand;
    if (restricted())
        return push(ExprFrame::Plain);
    return ExprState::Operand;
}

ExprState ExprWalker::after_path() {
    // `S { x: 1 }.x`: a struct literal, where one may stand.
    if (group(TELVANE_BRACE) && !restricted()) {
        skip_group();
        return ExprState::AfterOperand;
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
        return ExprState::AfterOperand;
    case TELVANE_IDENT:
        if (in_.text(t) != "as")
            return end();
        consume("as");
        return type(TypeContext::Single) ? ExprState::AfterOperand
                                         : ExprState::Done;
    default: return end();
    }
}

ExprState ExprWalker::after_punct(char c) {
    if (c == ',' || c == ';' || c == '\'' || c == '#' || c == '$' || c == '@')
        return end();
    if (op(':', ':')) {
        consume_op(':', ':');
        if (punct('<')) { // turbofish
            if (!type(TypeContext::Expression))
                return ExprState::Done;
        } else if (group(TELVANE_PAREN)) {
            skip_group(); // `Fn::()`, refused after parsing
        } else {
            if (!segment())
                return fail("path segment");
            bump();
        }
        return ExprState::AfterPath;
    }
    if (c == '.' && !op('.', '.')) {
        consume('.');
        if (ident("match") && in_.is_open(peek() + 1, TELVANE_BRACE)) {
            consume("match"); // `x.match { .. }`
            skip_group();
            return ExprState::AfterOperand;
        }
        if (!ident() && !literal())
            return fail("field or method name");
        bump();
        return ExprState::AfterOperand;
    }
    if (c == '?') {
        consume('?');
        return ExprState::AfterOperand;
    }
    if (c == '!' && !op('!', '=')) { // a macro call
        consume('!');
        if (!any_group())
            return fail("`(`, `[` or `{`");
        skip_group();
        return ExprState::AfterOperand;
    }
    // A binary operator; `start..` may end here.
    return operator_token() && !range_end_follows() ? ExprState::AfterOperand
                                                    : ExprState::Operand;
}

// At a head's `{`: its body, with `else` after an `if`'s.
ExprState ExprWalker::body() {
    skip_group();
    if (open_.top() == ExprFrame::If && ident("else")) {
        consume("else");
        if (ident("if")) { // a new head in the same frame
            consume("if");
            return ExprState::Operand;
        }
        if (!group(TELVANE_BRACE))
            return fail("`if` or `{`");
        skip_group();
    }
    open_.pop();
    return ExprState::AfterOperand;
}

// Where the innermost open expression cannot go on: a head wants its
// body; the value, or a jump's operand, is whole.
ExprState ExprWalker::end() {
    if (restricted())
        return fail("`{`");
    open_.pop();
    return open_.empty() ? ExprState::Done : ExprState::AfterOperand;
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
bool ExprWalker::closure_head() {
    if (op('|', '|')) {
        consume_op('|', '|');
    } else {
        consume('|');
        while (!punct('|')) {
            if (at_end())
                return expected("`|`");
            if (any_group())
                skip_group();
            else
                bump();
        }
        consume('|');
    }
    if (op('-', '>')) {
        consume_op('-', '>');
        if (!type(TypeContext::Bounds))
            return false;
        if (!group(TELVANE_BRACE))
            return expected("`{`");
    }
    return true;
}

// Steps over a pattern and the `=` of `let` or the `in` of `for` after
// it, which stand in a pattern only inside groups. A path in it may take
// generic arguments (`S::<T> { a }`), walked as in an expression.
bool ExprWalker::pattern(PatternEnd end) {
    TokenIndex begin = peek();
    for (;;) {
        if (end == PatternEnd::For ? ident("in") : let_equals()) {
            if (peek() == begin)
                return expected("pattern");
            bump();
            return true;
        }
        if (at_end())
            return expected(end == PatternEnd::For ? Text("`in`")
                                                   : Text("`=`"));
        if (punct('<')) {
            if (!type(TypeContext::Expression))
                return false;
        } else if (any_group()) {
            skip_group();
        } else {
            bump();
        }
    }
}

} // namespace

#undef TELVANE_EXPR_STATES

TokenRange walk_expression(Cursor &at) {
    ExprWalker w(at);
    TokenRange r = w.walk();
    at.reset(w.mark());
    return r;
}

} // namespace telvane::parsing
