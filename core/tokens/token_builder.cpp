#include "tokens/token_builder.h"

#include "base/failure.h"

namespace telvane {

bool TokenBuilder::reserve(size_t tokens, size_t text_bytes) {
    text_.reserve(text_bytes);
    if (tokens_.reserve(tokens) && !text_.lost())
        return true;
    failure_.out_of_memory();
    return false;
}

uint32_t TokenBuilder::add_text(Text s) {
    // Offsets are 32-bit on the ABI. An expansion that outgrows them fails
    // as running out of memory does: the input token buffer was well formed.
    if (s.size() >= UINT32_MAX - text_.size()) {
        failure_.fail("telvane-derive: output too large");
        return 0;
    }
    auto offset = static_cast<uint32_t>(text_.size());
    if (text_.append(s).lost())
        failure_.out_of_memory();
    return offset;
}

void TokenBuilder::add_with_text(uint8_t kind, Text s) {
    uint32_t offset = add_text(s);
    telvane_token &t = add();
    t.kind = kind;
    t.text_offset = offset;
    t.text_len = static_cast<uint32_t>(s.size());
}

void TokenBuilder::ident(Text word) { add_with_text(TELVANE_IDENT, word); }

void TokenBuilder::ident_ref(TokenIndex input_index) {
    telvane_token &t = add();
    t.kind = TELVANE_IDENT_REF;
    t.value = input_index.value;
}

void TokenBuilder::punct_spaced(char c, uint8_t spacing) {
    telvane_token &t = add();
    t.kind = TELVANE_PUNCT;
    t.spacing = spacing;
    t.value = static_cast<unsigned char>(c);
}

void TokenBuilder::op(const char (&two)[3]) {
    punct_spaced(two[0], TELVANE_JOINT);
    punct_spaced(two[1], TELVANE_ALONE);
}

void TokenBuilder::string(Text value) { add_with_text(TELVANE_STRING, value); }

void TokenBuilder::open(telvane_delimiter delimiter) {
    telvane_token &t = add();
    t.kind = TELVANE_OPEN;
    t.delimiter = static_cast<uint8_t>(delimiter);
    TELVANE_CHECK(depth_ < kMaxDepth);
    open_[depth_++] = delimiter;
}

void TokenBuilder::close() {
    TELVANE_CHECK(depth_ > 0);
    telvane_token &t = add();
    t.kind = TELVANE_CLOSE;
    t.delimiter = static_cast<uint8_t>(open_[--depth_]);
}

void TokenBuilder::path(Text a, Text b) {
    ident(a);
    op("::");
    ident(b);
}

void TokenBuilder::path(Text a, Text b, Text c) {
    path(a, b);
    op("::");
    ident(c);
}

} // namespace telvane
