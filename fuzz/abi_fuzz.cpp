// The C ABI on arbitrary token buffers. The fuzz bytes are a little program
// that builds a buffer: mostly tokens a declaration is made of (so the
// parser and the expanders are reached), mixed with broken ones (unknown
// kinds, stray or mismatched closes, texts outside the arena, invalid
// UTF-8, bad punctuation, bad derive numbers).
//
// Properties: the status is MALFORMED exactly when the buffer breaks the
// ABI's rules (judged here independently of the core) or the derive is
// unknown; a failure carries a message and no output; an output is a
// well-formed token tree whose references point at input identifiers and
// whose texts lie in its arena.
#include "abi_format.h"
#include "telvane.h"
#include "text_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace telvane::fuzz;

// Aborting is what makes libFuzzer record the current input as a crash. The message has to go out
// first, since nothing runs after the abort.
[[noreturn]] void violated(const char *what) {
    fprintf(stderr, "abi_fuzz: property violated: %s\n", what);
    abort();
}

// Unlike assert, this stays active when NDEBUG is defined. The do/while makes it a single
// statement, and the failed condition itself becomes the message.
#define CHECK(cond)                                                            \
    do {                                                                       \
        if (!(cond))                                                           \
            violated(#cond);                                                   \
    } while (0)

// Reads the fuzz input front to back and stops at its end: a number that runs out of bytes gets
// zeros for the missing ones, and take gives fewer bytes than asked. Input cut at any point is
// therefore still a complete program, and build needs no length checks of its own.
class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    uint8_t u8() { return p_ == end_ ? 0 : *p_++; }
    uint16_t u16() {
        // The low byte gets a statement of its own because C++ leaves the evaluation order of the
        // operands of | open. The bytes 34 12 (hex) give 0x1234; u32 joins its two halves the same
        // way.
        uint8_t low = u8();
        return static_cast<uint16_t>(low | u8() << 8);
    }
    uint32_t u32() {
        uint16_t low = u16();
        return low | static_cast<uint32_t>(u16()) << 16;
    }
    std::string_view take(size_t n) {
        n = std::min<size_t>(n, static_cast<size_t>(end_ - p_));
        std::string_view s(reinterpret_cast<const char *>(p_), n);
        p_ += n;
        return s;
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

// The buffer under construction. Token offsets count from the start of text, which only grows, so
// earlier offsets stay right. The stack in open is kept by the callers, not by group, so loose and
// raw delimiters leave it unchanged.
struct Builder {
    std::vector<telvane_token> tokens;
    std::string text;
    std::vector<uint8_t> open; // delimiters of groups still open
    bool long_text = false;

    uint32_t add_text(std::string_view s) {
        auto off = static_cast<uint32_t>(text.size());
        text.append(s);
        return off;
    }
    void with_text(uint8_t kind, std::string_view s) {
        telvane_token t{};
        t.kind = kind;
        // The text is copied to the arena's end even if the same word is already there, so equal
        // identifiers have different offsets.
        t.text_offset = add_text(s);
        t.text_len = static_cast<uint32_t>(s.size());
        tokens.push_back(t);
    }
    void punct(uint32_t value, uint8_t spacing) {
        // Value-initialising clears the fields not set here; well_formed wants the text offset,
        // the text length and reserved to be zero on this kind.
        telvane_token t{};
        t.kind = TELVANE_PUNCT;
        t.value = value;
        t.spacing = spacing;
        tokens.push_back(t);
    }
    void group(uint8_t kind, uint8_t delimiter) {
        telvane_token t{};
        t.kind = kind;
        t.delimiter = delimiter;
        tokens.push_back(t);
    }
};

void build(Bytes &in, Builder &b) {
    // Each turn uses up at least the op byte, so the loop ends, and adds at most one token, so the
    // cap is not overshot here. The closes added later by kHeadBalance may go past it.
    while (!in.empty() && b.tokens.size() < 100000) {
        uint8_t op = in.u8();
        bool flag = op & kOpFlag;
        // Bits 4 to 6 of the op byte have no effect: 0x07 and 0x17 both open a group, while 0x87
        // closes one.
        switch (op % 16) {
        case kOpWord:
        case kOpWord + 1:
        case kOpWord + 2:
        case kOpWord + 3:
            b.with_text(TELVANE_IDENT, kWords[in.u8() % std::size(kWords)]);
            break;
        case kOpPunct:
        case kOpPunct + 1: {
            // Bit 7 is masked off before the modulo. With 22 characters in kPuncts, 0x97 leaves
            // 23, which wraps to index 1: a Joint '<'.
            uint8_t c = in.u8();
            b.punct(static_cast<unsigned char>(
                        kPuncts[(c & 0x7f) % kPuncts.size()]),
                    c & 0x80 ? TELVANE_JOINT : TELVANE_ALONE);
            break;
        }
        case kOpLiteral:
            b.with_text(TELVANE_LITERAL,
                        kLiterals[in.u8() % std::size(kLiterals)]);
            break;
        case kOpGroup:
        case kOpGroup + 1:
            if (flag) {
                // With no group open, a flagged op adds nothing, so a stray close can come only
                // from kOpLooseGroup or kOpRaw.
                if (!b.open.empty()) {
                    b.group(TELVANE_CLOSE, b.open.back());
                    b.open.pop_back();
                }
            } else {
                auto d = static_cast<uint8_t>(in.u8() % 4);
                b.group(TELVANE_OPEN, d);
                b.open.push_back(d);
            }
            break;
        case kOpText: // any bytes at all
            b.with_text(flag ? TELVANE_LITERAL : TELVANE_IDENT,
                        in.take(in.u8()));
            break;
        case kOpLong: { // long ones are slow to fuzz: one per input
            // The count is read even when it is then replaced by 1, so that the letter operand
            // keeps its place in the input. A flagged text can reach 1 + 65535 * 4 = 262141
            // letters, an unflagged one 256.
            size_t n = flag ? 1 + in.u16() * 4u : 1 + in.u8();
            if (flag && b.long_text)
                n = 1;
            b.long_text = b.long_text || flag;
            b.with_text(TELVANE_IDENT,
                        std::string(n, static_cast<char>('a' + in.u8() % 26)));
            break;
        }
        case kOpAnyPunct: {
            // A separate statement fixes the order, value first and spacing second; inside the
            // call the arguments could be evaluated either way round.
            uint32_t value = flag ? in.u32() : in.u8();
            b.punct(value, static_cast<uint8_t>(in.u8() % 3));
            break;
        }
        case kOpLooseGroup:
            // Modulo 5 reaches one delimiter value more than the modulo 4 of kOpGroup. As b.open
            // is not touched, balancing does not make up for these tokens.
            b.group(flag ? TELVANE_CLOSE : TELVANE_OPEN,
                    static_cast<uint8_t>(in.u8() % 5));
            break;
        case kOpRaw: {
            telvane_token t{};
            t.kind = static_cast<uint8_t>(in.u8() % 9);
            t.spacing = in.u8();
            t.delimiter = in.u8();
            t.reserved = in.u8();
            t.value = in.u32();
            if (flag) {
                t.text_offset = in.u32();
                t.text_len = in.u32();
            } else { // near the arena's end, where off-by-one errors live
                // The offset lands between two before the arena's end and one past it, with a
                // length of 0 to 3. In an arena of 10 bytes, offset 8 with length 2 just fits and
                // length 3 does not. In an empty arena the subtraction can wrap to 0xfffffffe.
                t.text_offset =
                    static_cast<uint32_t>(b.text.size()) + in.u8() % 4u - 2u;
                t.text_len = in.u8() % 4u;
            }
            b.tokens.push_back(t);
            break;
        }
        case kOpEmpty:
            b.with_text(flag ? TELVANE_LITERAL : TELVANE_IDENT, "");
            break;
        // Uncovered bytes need not be UTF-8: well_formed looks only at the ranges tokens cover, so
        // the core must not reject a buffer for these.
        case kOpStray: b.add_text(in.take(in.u8())); break;
        }
    }
}

// The ABI's rules for an input token buffer, from telvane.h: identifiers shaped
// as the compiler renders them, literals in UTF-8, no text on the other
// tokens, `reserved` zero.
TELVANE_FUZZ_UNTRACED bool well_formed(const telvane_token_buffer &b) {
    // A close must match the last entry, and the stack must be empty at the end. A buffer without
    // tokens passes.
    std::vector<uint8_t> open;
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        if (t.reserved != 0)
            return false;
        // Zero length alone is not enough: punctuation with offset 5 and length 0 is refused too.
        bool textless = t.text_offset == 0 && t.text_len == 0;
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_LITERAL: {
            // The sum is taken in 64 bits because it can wrap in 32: offset 0xfffffffe plus length
            // 3 would become 1 and seem to fit.
            if (t.text_len == 0 ||
                uint64_t(t.text_offset) + t.text_len > b.text_len)
                return false;
            std::string_view text(b.text + t.text_offset, t.text_len);
            if (t.kind == TELVANE_IDENT ? !is_identifier_text(text)
                                        : !is_utf8(text))
                return false;
            break;
        }
        case TELVANE_PUNCT:
            // Any nonzero ASCII value passes, not only the characters in kPuncts, so the core may
            // fail on an odd one but must not call it malformed.
            if (t.spacing > TELVANE_JOINT || t.value == 0 || t.value > 0x7f ||
                !textless)
                return false;
            break;
        case TELVANE_OPEN:
            if (t.delimiter > TELVANE_NONE || !textless)
                return false;
            open.push_back(t.delimiter);
            break;
        case TELVANE_CLOSE:
            if (open.empty() || open.back() != t.delimiter || !textless)
                return false;
            open.pop_back();
            break;
        default: return false;
        }
    }
    return open.empty();
}

TELVANE_FUZZ_UNTRACED void check_output(const telvane_token_buffer &out,
                                        const telvane_token_buffer &in) {
    CHECK(out.token_count == 0 || out.tokens != nullptr);
    CHECK(out.text_len == 0 || out.text != nullptr);
    std::vector<uint8_t> open;
    std::vector<const telvane_token *> words; // each number's first use
    for (size_t i = 0; i < out.token_count; ++i) {
        const telvane_token &t = out.tokens[i];
        CHECK(t.reserved == 0);
        // Nonzero values number the output's identifiers in order of first use: 1, 2, 1, 3 passes,
        // while 1, 3 fails at the second. A repeated number must have the very same offset and
        // length, not just equal text. Zero means unnumbered and is not compared.
        if (t.kind == TELVANE_IDENT && t.value != 0) {
            CHECK(t.value <= words.size() + 1);
            if (t.value == words.size() + 1) {
                words.push_back(&t);
            } else {
                CHECK(words[t.value - 1]->text_offset == t.text_offset);
                CHECK(words[t.value - 1]->text_len == t.text_len);
            }
        }
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_STRING: {
            CHECK(uint64_t(t.text_offset) + t.text_len <= out.text_len);
            std::string_view text(out.text + t.text_offset, t.text_len);
            CHECK(t.kind == TELVANE_STRING ? is_plain_string(text)
                                           : is_identifier_text(text));
            break;
        }
        case TELVANE_IDENT_REF:
            // The bound comes first because the next check indexes the input with this value.
            CHECK(t.value < in.token_count);
            CHECK(in.tokens[t.value].kind == TELVANE_IDENT);
            break;
        case TELVANE_PUNCT:
            CHECK(t.spacing <= TELVANE_JOINT);
            // The range is tested before the cast to char, which could drop high bits and let
            // 0x123 pass as '#'.
            CHECK(t.value < 0x80 && kPuncts.find(static_cast<char>(t.value)) !=
                                        std::string_view::npos);
            break;
        case TELVANE_OPEN:
            CHECK(t.delimiter <= TELVANE_NONE);
            open.push_back(t.delimiter);
            break;
        case TELVANE_CLOSE:
            CHECK(!open.empty() && open.back() == t.delimiter);
            open.pop_back();
            break;
        default: violated("output token kind");
        }
    }
    CHECK(open.empty());
}

// Copies into blocks of exactly the used size, so that a read one past the
// end is caught by the address sanitizer.
template <class T> std::unique_ptr<T[]> exact(const T *p, size_t n) {
    // An empty array still gets one element, so the pointer is not null and only the two null
    // switches of the head byte produce null pointers. The copy is skipped then, as the source
    // pointer may be null.
    std::unique_ptr<T[]> copy(new T[n ? n : 1]);
    if (n)
        memcpy(copy.get(), p, n * sizeof(T));
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Bytes in(data, size);
    uint8_t head = in.u8();
    // Both low bits must be set for a raw number. Otherwise bit 0 decides, so a head of 2 picks
    // derive 0, as does an empty input.
    int derive = (head & kHeadRawDerive) == kHeadRawDerive
                     ? static_cast<int>(in.u32())
                     : head % 2;

    Builder b;
    build(in, b);
    // Closes go innermost first, as nesting demands. Without this bit, a group left open makes the
    // buffer malformed.
    if (head & kHeadBalance)
        while (!b.open.empty()) {
            b.group(TELVANE_CLOSE, b.open.back());
            b.open.pop_back();
        }

    auto tokens = exact(b.tokens.data(), b.tokens.size());
    auto text = exact(b.text.data(), b.text.size());
    // The buffer only points into the two copies, which must therefore outlive the checks on it
    // below.
    telvane_token_buffer buffer{tokens.get(), b.tokens.size(), text.get(),
                                b.text.size()};
    if (head & kHeadNullTokens && b.tokens.size() == 1)
        buffer.tokens = nullptr;
    if (head & kHeadNullText && b.text.size() > 0)
        buffer.text = nullptr;

    bool bad_derive = derive != TELVANE_DERIVE_LABEL_SET &&
                      derive != TELVANE_DERIVE_LABEL_VALUE;
    // The order matters: well_formed reads through both pointers, so it may run only once the null
    // cases are ruled out.
    bool malformed = (buffer.tokens == nullptr && buffer.token_count > 0) ||
                     (buffer.text == nullptr && buffer.text_len > 0) ||
                     !well_formed(buffer);

    telvane_result r;
    int status = telvane_expand(TELVANE_ABI_VERSION, derive, &buffer, &r);
    CHECK(status == r.status);
    CHECK(status == TELVANE_OK || status == TELVANE_FAILED ||
          status == TELVANE_MALFORMED);
    // The equality works both ways, catching a bad buffer that is accepted and a good one that is
    // rejected. A good buffer may still end in TELVANE_FAILED, since its tokens need not form a
    // declaration the derive can expand.
    CHECK((status == TELVANE_MALFORMED) == (malformed || bad_derive));
    if (status == TELVANE_OK) {
        CHECK(r.message_len == 0);
        check_output(r.output, buffer);
    } else {
        CHECK(r.message != nullptr && r.message_len > 0);
        CHECK(r.output.token_count == 0 && r.output.text_len == 0);
        CHECK(is_utf8(std::string_view(r.message, r.message_len)));
    }
    // Output and message are checked before this call, because their memory belongs to the result.
    // Freeing must also reset the fields, which is what allows the second call below.
    telvane_result_free(&r);
    CHECK(r.owner == nullptr && r.output.token_count == 0 &&
          r.message_len == 0);
    telvane_result_free(&r); // harmless the second time
    return 0;
}
