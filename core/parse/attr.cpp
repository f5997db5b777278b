#include "parse/attr.h"

#include "parse/cursor.h"

namespace telvane {

namespace {

// `#[path`, as written.
void append_opening(TextBuffer &out, const CheckedTokens &in,
                    const AttrDecl &attr) {
    out.append("`#[");
    for (TokenIndex i = attr.path.begin; i < attr.path.end; ++i) {
        if (in.kind(i) == TELVANE_IDENT)
            out.append(parsing::clip(in.text(i)));
        else if (in.kind(i) == TELVANE_PUNCT)
            out.append(static_cast<char>(in.at(i).value));
    }
}

// The argument list's delimiters around `inside`: `(..)`, `[..]`, `{..}`.
void append_group(TextBuffer &out, const CheckedTokens &in,
                  const AttrDecl &attr, Text inside) {
    switch (in.delimiter(attr.group)) {
    case TELVANE_BRACKET: out.append('[').append(inside).append(']'); break;
    case TELVANE_BRACE: out.append('{').append(inside).append('}'); break;
    default: out.append('(').append(inside).append(')'); break;
    }
}

// Records the failure that names the form `allowed` the attribute takes
// and, as `found`, the attribute as written where it went wrong.
TokenIndex fail_with(Failure &failure, Text allowed, const TextBuffer &found) {
    TextBuffer expected;
    expected.append('`').append(allowed).append('`');
    if (expected.lost())
        failure.out_of_memory();
    parsing::fail_parse(failure, expected.view(), found);
    return kNoToken;
}

// An attribute without an argument list: `#[a]` or `#[a = ..]`.
TokenIndex fail_without_list(const CheckedTokens &in, Failure &failure,
                             const AttrDecl &attr, Text allowed) {
    TextBuffer found;
    append_opening(found, in, attr);
    found.append(attr.args == AttrArgs::NameValue
                     ? Text(" = ..]`")
                     : Text("]` without arguments"));
    return fail_with(failure, allowed, found);
}

// An argument list that is not one identifier: `at` where it goes wrong,
// after the identifier `ident` when the list starts with one.
TokenIndex fail_in_list(const CheckedTokens &in, Failure &failure,
                        const AttrDecl &attr, const parsing::Cursor &at,
                        TokenIndex ident, Text allowed) {
    TextBuffer found;
    if (at.at_end() && ident == kNoToken) {
        append_opening(found, in, attr);
        append_group(found, in, attr, "");
        found.append("]` without arguments");
    } else {
        at.found(found);
        if (ident != kNoToken)
            found.append(" after `")
                .append(parsing::clip(in.text(ident)))
                .append('`');
        found.append(" in ");
        append_opening(found, in, attr);
        append_group(found, in, attr, "..");
        found.append("]`");
    }
    return fail_with(failure, allowed, found);
}

} // namespace

bool attr_path_is(const CheckedTokens &in, Failure &failure,
                  const AttrDecl &attr, Text word) {
    if (attr.leading_colons || attr.segments != 1)
        return false;
    parsing::Cursor c(in, failure, attr.path.begin, attr.path.end);
    Text text = in.text(c.peek());
    // `r#telvane` names the same attribute as `telvane`.
    if (text.size() > 2 && text.starts_with("r#"))
        text = text.after(2);
    return text == word;
}

TokenIndex attr_single_ident(const CheckedTokens &in, Failure &failure,
                             const AttrDecl &attr, Text allowed) {
    if (attr.args != AttrArgs::Delimited)
        return fail_without_list(in, failure, attr, allowed);
    parsing::Cursor c(in, failure, attr.group + 1, in.partner(attr.group));
    TokenIndex ident = c.peek();
    if (!c.ident() || is_keyword(in.text(ident)))
        return fail_in_list(in, failure, attr, c, kNoToken, allowed);
    c.bump();
    if (!c.at_end())
        return fail_in_list(in, failure, attr, c, ident, allowed);
    return ident;
}

} // namespace telvane
