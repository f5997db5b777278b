// Pieces of generated code that both expanders write the same way.
#ifndef TELVANE_IMPL_PARTS_H
#define TELVANE_IMPL_PARTS_H

#include "tokens/token_builder.h"

#include <cstdint>
namespace telvane {

// `impl telvane_client::encoding::#trait for #name`
void impl_header(TokenBuilder &out, Text trait_name, TokenIndex name);

// `fn encode(&self,` with the parameter list left open for the encoder
// parameter, which differs between the derives.
void encode_fn_start(TokenBuilder &out);

// `-> std::result::Result<(), std::fmt::Error>`
void result_return_type(TokenBuilder &out);

// `Ok(())`
void ok_unit(TokenBuilder &out);

} // namespace telvane

#endif
