// The parsed type declaration. It refers into the token buffer by token
// index and owns no text: parsing copies nothing but these small records.
#ifndef TELVANE_DECL_H
#define TELVANE_DECL_H

#include "base/array.h"
#include "base/config.h"
#include "tokens/token_index.h"

#include <stdint.h>

namespace telvane {

// A half-open range of records in one of TypeDecl's pools: `Record` names
// the pool, so that ranges of different pools, and of tokens, are not
// mixed up. Read through TypeDecl's accessors, which take only the range
// of their own pool.
template <class Record> struct RecordRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool empty() const { return begin == end; }
    uint32_t size() const { return end - begin; }
};

// The records of one range, read in place.
template <class Record> class Records {
public:
    Records(const Array<Record> &pool, RecordRange<Record> r)
        : first_(pool.data() + r.begin), size_(r.size()) {
        TELVANE_CHECK(r.begin <= r.end && r.end <= pool.size());
    }
    const Record *begin() const { return first_; }
    const Record *end() const { return first_ + size_; }
    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Record &operator[](uint32_t i) const {
        TELVANE_CHECK(i < size_);
        return first_[i];
    }

private:
    const Record *first_;
    uint32_t size_;
};

struct AttrDecl;
struct FieldDecl;
using AttrRange = RecordRange<AttrDecl>;   // in TypeDecl::attributes
using FieldRange = RecordRange<FieldDecl>; // in TypeDecl::variant_fields

enum class AttrArgs { None, Delimited, NameValue };

// `#[path]`, `#[path(...)]` (any delimiter), or `#[path = expr]`.
struct AttrDecl {
    bool leading_colons = false;
    TokenRange path;       // the path, "::" included
    uint32_t segments = 0; // identifiers in the path
    AttrArgs args = AttrArgs::None;
    TokenIndex group = kNoToken;   // Delimited: the OPEN token of the list
    TokenRange value;              // NameValue: the expression
    TokenIndex bracket = kNoToken; // the OPEN of `[...]`
};

enum class BodyKind { Struct, Enum, Union };
enum class FieldShape { Named, Unnamed, Unit };

struct FieldDecl {
    AttrRange attributes;
    TokenRange visibility;      // empty when inherited
    TokenIndex name = kNoToken; // an IDENT token, for named fields only
    TokenRange type;
};

struct VariantDecl {
    AttrRange attributes;
    TokenIndex name = kNoToken;
    FieldShape shape = FieldShape::Unit;
    FieldRange fields;
    TokenRange discriminant; // after `=`; empty when absent
};

struct TypeDecl {
    Array<AttrDecl> attributes; // the pool; ranges below index it
    AttrRange outer_attributes; // the type's own attributes
    TokenRange visibility;
    TokenIndex name = kNoToken;
    TokenRange generics;     // from `<` to `>`; empty when none
    TokenRange where_clause; // from `where`; empty when none
    BodyKind kind = BodyKind::Struct;
    FieldShape shape = FieldShape::Unit; // struct or union
    Array<FieldDecl> fields;             // struct or union fields, in order
    Array<VariantDecl> variants;
    Array<FieldDecl> variant_fields; // pool for the variants' fields

    Records<AttrDecl> attributes_in(AttrRange r) const {
        return {attributes, r};
    }
    Records<FieldDecl> fields_of(const VariantDecl &v) const {
        return {variant_fields, v.fields};
    }
};

} // namespace telvane

#endif
