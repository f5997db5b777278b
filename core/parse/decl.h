// The parsed type declaration. It refers into the Input by token index and
// owns no text: parsing copies nothing but these small records.
#ifndef TELVANE_DECL_H
#define TELVANE_DECL_H

#include "base/array.h"

#include <cstdint>

namespace telvane {

constexpr uint32_t kNoToken = UINT32_MAX;

// A half-open range of indices (of tokens, or of records in a pool).
struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool empty() const { return begin == end; }
    uint32_t size() const { return end - begin; }
};

enum class AttrArgs { None, Delimited, NameValue };

// `#[path]`, `#[path(...)]` (any delimiter), or `#[path = expr]`.
struct AttrDecl {
    bool leading_colons = false;
    Range path;            // tokens of the path, "::" included
    uint32_t segments = 0; // identifiers in the path
    AttrArgs args = AttrArgs::None;
    uint32_t group = kNoToken; // Delimited: the OPEN token of the list
    Range value;               // NameValue: the expression's tokens
    uint32_t bracket = 0;      // the OPEN of `[...]`
};

enum class BodyKind { Struct, Enum, Union };
enum class FieldShape { Named, Unnamed, Unit };

struct FieldDecl {
    Range attributes;         // records in TypeDecl::attributes
    Range visibility;         // tokens; empty when inherited
    uint32_t name = kNoToken; // an IDENT token, for named fields only
    Range type;               // tokens
};

struct VariantDecl {
    Range attributes;
    uint32_t name = kNoToken;
    FieldShape shape = FieldShape::Unit;
    Range fields;       // records in TypeDecl::variant_fields
    Range discriminant; // tokens after `=`; empty when absent
};

struct TypeDecl {
    Array<AttrDecl> attributes; // the pool; ranges below index it
    Range outer_attributes;     // the type's own attributes
    Range visibility;
    uint32_t name = kNoToken;
    Range generics;     // tokens from `<` to `>`; empty when none
    Range where_clause; // tokens from `where`; empty when none
    BodyKind kind = BodyKind::Struct;
    FieldShape shape = FieldShape::Unit; // struct or union
    Array<FieldDecl> fields;             // struct or union fields, in order
    Array<VariantDecl> variants;
    Array<FieldDecl> variant_fields; // pool for the variants' fields
};

} // namespace telvane

#endif
