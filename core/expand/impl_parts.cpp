/*
 * Appends the token runs shared by the derives to the caller's TokenBuilder, so the order of the
 * calls is the order of the generated code.
 */
#include "expand/impl_parts.h"

namespace telvane {

void impl_header(TokenBuilder &out, Text trait_name, TokenIndex name) {
    out.ident("impl");
    out.path("telvane_client", "encoding", trait_name);
    out.ident("for");
    out.ident_ref(name);
}

// One parenthesis stays open: the caller writes the encoder parameter and calls close() before
// result_return_type.
void encode_fn_start(TokenBuilder &out) {
    out.ident("fn");
    out.ident("encode");
    out.open(TELVANE_PAREN);
    out.punct('&');
    out.ident("self");
    out.punct(',');
}

void result_return_type(TokenBuilder &out) {
    out.op("->");
    out.path("std", "result", "Result");
    out.punct('<');
    out.open(TELVANE_PAREN);
    out.close();
    out.punct(',');
    out.path("std", "fmt", "Error");
    out.punct('>');
}

void ok_unit(TokenBuilder &out) {
    out.ident("Ok");
    out.open(TELVANE_PAREN);
    out.open(TELVANE_PAREN);
    out.close();
    out.close();
}

} // namespace telvane
