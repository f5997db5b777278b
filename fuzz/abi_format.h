// The byte format of abi_fuzz inputs, shared with abi_seed, which writes
// real declarations in it.
//
// Byte 0: the derive and two switches. Bits 0-1: 3 means the derive number
// follows as 4 bytes (any int), else bit 0 picks the derive. Bit 4: close
// the groups left open at the end. Bit 5: pass a null token array (when
// there is exactly one token). Bit 6: pass a null text arena.
// Then operations to the end: an op byte (low 4 bits: the operation; bit 7
// a flag) and its operands.
#ifndef TELVANE_FUZZ_ABI_FORMAT_H
#define TELVANE_FUZZ_ABI_FORMAT_H

#include <cstdint>
#include <string_view>

namespace telvane::fuzz {

enum Head : uint8_t {
    kHeadRawDerive = 3,
    kHeadBalance = 0x10,
    kHeadNullTokens = 0x20,
    kHeadNullText = 0x40,
};

enum Op : uint8_t {
    kOpWord = 0,        // 0-3: an identifier from kWords; operand: index
    kOpPunct = 4,       // 4-5: operand: index into kPuncts, bit 7 Joint
    kOpLiteral = 6,     // a literal from kLiterals; operand: index
    kOpGroup = 7,       // 7-8: flag: close the innermost group, else open
                        // one; operand: delimiter
    kOpText = 9,        // flag: LITERAL, else IDENT; operands: length, bytes
    kOpLong = 10,       // an identifier of 1 + n letters; flag: 1 + 4n (the
                        // first flagged one of an input; later ones get 1);
                        // operands: n (flag: 2 bytes), the letter
    kOpAnyPunct = 11,   // flag: 4-byte value, else 1 byte; then the spacing
    kOpLooseGroup = 12, // flag: CLOSE, else OPEN, of any delimiter; not
                        // tracked as open
    kOpRaw = 13,        // a token of arbitrary fields
    kOpEmpty = 14,      // flag: LITERAL, else IDENT, with empty text
    kOpStray = 15,      // text in the arena no token covers; operands:
                        // length, bytes
};
constexpr uint8_t kOpFlag = 0x80;

constexpr std::string_view kWords[] = {
    "struct", "enum",      "union",     "pub",  "crate",   "in",      "self",
    "super",  "where",     "for",       "fn",   "dyn",     "impl",    "unsafe",
    "extern", "const",     "mut",       "as",   "if",      "else",    "match",
    "loop",   "while",     "type",      "Self", "_",       "telvane", "flatten",
    "r#type", "r#telvane", "r#flatten", "doc",  "S",       "E",       "a",
    "b",      "u8",        "Vec",       "T",    "r#async", "$crate",  "skip",
};
constexpr std::string_view kLiterals[] = {
    "1", "\"x\"", "'c'", "-1", "b\"\\x00\"", "r#\"q\"#", "1u8", "\"\u00e9\""};
// Every punctuation character of Rust tokens.
constexpr std::string_view kPuncts = "#<>:,;=&*'!?+-./|^%@$~";

} // namespace telvane::fuzz

#endif
