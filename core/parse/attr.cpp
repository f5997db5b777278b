#include "parse/attr.h"

#include "parse/cursor.h"

namespace telvane {

bool attr_path_is(const Input &in, Failure &failure, const AttrDecl &attr,
                  Text word) {
    if (attr.leading_colons || attr.segments != 1)
        return false;
    parsing::Cursor c(in, failure, attr.path.begin, attr.path.end);
    Text text = in.text(c.peek());
    // `r#telvane` names the same attribute as `telvane`.
    if (text.size() > 2 && text.starts_with("r#"))
        text = text.after(2);
    return text == word;
}

TokenIndex attr_single_ident(const Input &in, Failure &failure,
                             const AttrDecl &attr) {
    if (attr.args != AttrArgs::Delimited) {
        parsing::Cursor c(in, failure, attr.path.end, in.partner(attr.bracket));
        c.expected("`(` and an identifier");
        return kNoToken;
    }
    parsing::Cursor c(in, failure, attr.group + 1, in.partner(attr.group));
    TokenIndex ident = kNoToken;
    if (!c.expect_ident("identifier", ident) ||
        !c.expect_end("end of arguments"))
        return kNoToken;
    return ident;
}

} // namespace telvane
