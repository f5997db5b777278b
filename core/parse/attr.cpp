#include "parse/attr.h"

#include "parse/cursor.h"

namespace telvane {

namespace {

// `#[path`, as written.
void append_opening(TextBuffer &out, const Input &in, const AttrDecl &attr) {
    out.append("`#[");
    for (TokenIndex i = attr.path.begin; i < attr.path.end; ++i) {
        if (in.kind(i) == TELVANE_IDENT)
            out.append(parsing::clip(in.text(i)));
        else if (in.kind(i) == TELVANE_PUNCT)
            out.append(static_cast<char>(in.at(i).value));
    }
}

// The argument list's delimiters around `inside`: `(..)`, `[..]`, `{..}`.
void append_group(TextBuffer &out, const Input &in, const AttrDecl &attr,
                  Text inside) {
    switch (in.delimiter(attr.group)) {
    case TELVANE_BRACKET: out.append('[').append(inside).append(']'); break;
    case TELVANE_BRACE: out.append('{').append(inside).append('}'); break;
    default: out.append('(').append(inside).append(')'); break;
    }
}

// Fails naming the attribute as written, what stands where it went wrong
// (`at` in the argument list, after the identifier `ident` when there is
// one), and the form `allowed` that it takes.
[[noreturn]] void fail_at(const Input &in, const AttrDecl &attr,
                          const parsing::Cursor *at, TokenIndex ident,
                          Text allowed) {
    TextBuffer expected;
    expected.append('`').append(allowed).append('`');
    TextBuffer found;
    if (attr.args == AttrArgs::None) {
        append_opening(found, in, attr);
        found.append("]` without arguments");
    } else if (attr.args == AttrArgs::NameValue) {
        append_opening(found, in, attr);
        found.append(" = ..]`");
    } else if (at->at_end() && ident == kNoToken) {
        append_opening(found, in, attr);
        append_group(found, in, attr, "");
        found.append("]` without arguments");
    } else {
        at->found(found);
        if (ident != kNoToken)
            found.append(" after `")
                .append(parsing::clip(in.text(ident)))
                .append('`');
        found.append(" in ");
        append_opening(found, in, attr);
        append_group(found, in, attr, "..");
        found.append("]`");
    }
    parsing::fail_parse(expected.view(), found.view());
}

} // namespace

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

TokenIndex attr_single_ident(const Input &in, const AttrDecl &attr,
                             Text allowed) {
    if (attr.args != AttrArgs::Delimited)
        fail_at(in, attr, nullptr, kNoToken, allowed);
    parsing::Cursor c(in, attr.group + 1, in.partner(attr.group));
    TokenIndex ident = c.peek();
    if (!c.ident() || is_keyword(in.text(ident)))
        fail_at(in, attr, &c, kNoToken, allowed);
    c.bump();
    if (!c.at_end())
        fail_at(in, attr, &c, ident, allowed);
    return ident;
}

} // namespace telvane
