// A parser for the item declarations a derive is handed. The compiler has
// already parsed the item, so this is not a validator of Rust: it locates
// every part of the declaration, consumes every token, and rejects input
// that cannot be a declaration with a message naming what it expected.
//
// This unit holds the cursor, the failure message and the declarations;
// types and expressions are stepped over by the walkers of parser_walk.cpp.
#include "parser.h"

#include "failure.h"
#include "parser_impl.h"

namespace telvane {

namespace {

// Strict and reserved keywords of the 2018 and later editions, and `_`.
constexpr Text kKeywords[] = {
    "_",     "abstract", "as",       "async",  "await",   "become", "box",
    "break", "const",    "continue", "crate",  "do",      "dyn",    "else",
    "enum",  "extern",   "false",    "final",  "fn",      "for",    "if",
    "impl",  "in",       "let",      "loop",   "macro",   "match",  "mod",
    "move",  "mut",      "override", "priv",   "pub",     "ref",    "return",
    "Self",  "self",     "static",   "struct", "super",   "trait",  "true",
    "try",   "type",     "typeof",   "unsafe", "unsized", "use",    "virtual",
    "where", "while",    "yield",
};

// Rust's Debug rendering of a string's contents.
void append_debug_escaped(TextBuffer &out, Text s) {
    static const char hex[] = "0123456789abcdef";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out.append("\\u{");
                if (c >= 0x10)
                    out.append(hex[c >> 4]);
                out.append(hex[c & 15]);
                out.append('}');
            } else {
                out.append(ch);
            }
        }
    }
}

// Long texts (a megabyte identifier) are cut in messages, at a UTF-8
// character boundary.
Text clip(Text s) {
    constexpr size_t kMax = 60;
    if (s.size() <= kMax)
        return s;
    size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
        --n;
    return s.first(n);
}

Text open_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return "`(`";
    case TELVANE_BRACE: return "`{`";
    case TELVANE_BRACKET: return "`[`";
    default: return "a macro fragment";
    }
}

Text close_text(uint8_t d) {
    switch (d) {
    case TELVANE_PAREN: return "`)`";
    case TELVANE_BRACE: return "`}`";
    case TELVANE_BRACKET: return "`]`";
    default: return "the end of a macro fragment";
    }
}

} // namespace

namespace parsing {

uint32_t Cursor::peek() {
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

void Cursor::expected(Text what) {
    TextBuffer m;
    m.append("called `Result::unwrap()` on an `Err` value: "
             "ParseError { expected: \"");
    append_debug_escaped(m, what);
    m.append("\", found: \"");
    TextBuffer f;
    found(f);
    append_debug_escaped(m, f.view());
    m.append("\" }");
    fail(static_cast<TextBuffer &&>(m));
}

void Cursor::found(TextBuffer &out) {
    uint32_t t = peek();
    if (t >= end_) {
        if (end_ >= in_.size())
            out.append("end of input");
        else
            out.append(close_text(in_.at(end_).delimiter));
        return;
    }
    const telvane_token &tk = in_.at(t);
    switch (tk.kind) {
    case TELVANE_IDENT:
        out.append(is_keyword(in_.text(t)) ? Text("keyword `")
                                           : Text("identifier `"));
        out.append(clip(in_.text(t)));
        out.append('`');
        break;
    case TELVANE_LITERAL:
        out.append("literal `");
        out.append(clip(in_.text(t)));
        out.append('`');
        break;
    case TELVANE_PUNCT:
        out.append('`');
        out.append(static_cast<char>(tk.value));
        out.append('`');
        break;
    case TELVANE_OPEN: out.append(open_text(tk.delimiter)); break;
    default: out.append(close_text(tk.delimiter));
    }
}

void Parser::declaration() {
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
            expected(d_.where_clause.empty() ? Text("`{`, `(` or `;`")
                                             : Text("`{` or `;`"));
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

// Outer attributes, appended to the pool; returns their range there.
Range Parser::attributes() {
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

AttrDecl Parser::attribute(uint32_t bracket) {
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

Range Parser::visibility() {
    Range r;
    r.begin = peek();
    if (ident("pub")) {
        bump();
        if (group(TELVANE_PAREN)) {
            uint32_t open = peek();
            uint32_t first = open + 1;
            uint32_t close = in_.partner(open);
            bool restricted =
                (first + 1 == close &&
                 (in_.is_ident(first, "crate") || in_.is_ident(first, "self") ||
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

void Parser::named_fields(uint32_t open, Array<FieldDecl> &out) {
    // A field takes at least 3 tokens and a comma, so this is enough;
    // a pool shared by variants grows as usual past its first list.
    if (out.empty())
        out.reserve((in_.partner(open) - open) / 4);
    Parser p(in_, d_, open + 1, in_.partner(open));
    while (!p.at_end()) {
        FieldDecl f;
        f.attributes = p.attributes();
        f.visibility = p.visibility();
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

void Parser::tuple_fields(uint32_t open, Array<FieldDecl> &out) {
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

void Parser::variants(uint32_t open) {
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

void Parser::lifetime_token() {
    if (!lifetime())
        expected("lifetime");
    bump(2);
}

Range Parser::generics() {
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
                if (!punct(',') && !punct('>'))
                    type(true);
            }
            if (punct('=')) {
                bump();
                type(false);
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

void Parser::const_argument() {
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

// `for<'a, 'b>`
void Parser::lifetime_binder() {
    bump(); // `for`
    expect_punct('<', "`<`");
    while (!punct('>')) {
        lifetime_token();
        if (punct('>'))
            break;
        expect_punct(',', "`,` or `>`");
    }
    bump();
}

bool Parser::at_where_end() {
    return at_end() || group(TELVANE_BRACE) || punct(';');
}

Range Parser::where_clause() {
    Range r;
    r.begin = peek();
    bump(); // `where`
    while (!at_where_end()) {
        if (ident("for"))
            lifetime_binder();
        if (lifetime())
            bump(2);
        else
            type(false);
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

} // namespace parsing

// A plain loop: a search from the standard library would cost this unit
// more compile time than the loop.
bool is_keyword(Text word) {
    for (Text k : kKeywords) // NOLINT(readability-use-anyofallof)
        if (k == word)
            return true;
    return false;
}

TypeDecl parse_type_decl(const Input &in) {
    TypeDecl d;
    parsing::Parser p(in, d, 0, in.size());
    p.declaration();
    return d;
}

bool attr_path_is(const Input &in, const AttrDecl &attr, Text word) {
    if (attr.leading_colons || attr.segments != 1)
        return false;
    parsing::Cursor c(in, attr.path.begin, attr.path.end);
    Text text = in.text(c.peek());
    // `r#telvane` names the same attribute as `telvane`.
    if (text.size() > 2 && text.starts_with("r#"))
        text = text.after(2);
    return text == word;
}

uint32_t attr_single_ident(const Input &in, const AttrDecl &attr) {
    if (attr.args != AttrArgs::Delimited) {
        parsing::Cursor c(in, attr.path.end, in.partner(attr.bracket));
        c.expected("`(` and an identifier");
    }
    parsing::Cursor c(in, attr.group + 1, in.partner(attr.group));
    uint32_t ident = c.expect_ident("identifier");
    c.expect_end("end of arguments");
    return ident;
}

} // namespace telvane
