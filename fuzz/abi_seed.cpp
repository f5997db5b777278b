// Writes the abi_fuzz input that rebuilds the token buffer of a source
// file, so that real declarations seed the ABI fuzzer:
//
//   abi_seed 0|1 SOURCE OUTPUT     (0: EncodeLabelSet, 1: EncodeLabelValue)
#include "abi_format.h"
#include "lexer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace telvane::fuzz;

int main(int argc, char **argv) {
    if (argc != 4 ||
        (std::string(argv[1]) != "0" && std::string(argv[1]) != "1")) {
        std::cerr << "usage: abi_seed 0|1 SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    // A file that cannot be opened leaves the stream failed. An empty file sets the fail bit only
    // on source, so it is not taken for an unreadable one.
    if (!in) {
        std::cerr << "abi_seed: cannot read " << argv[2] << "\n";
        return 2;
    }
    telvane::viewer::LexedTokens lexed;
    try {
        lexed = telvane::viewer::lex(source.str());
    } catch (const telvane::viewer::LexError &e) {
        std::cerr << argv[2] << ":" << e.line << ":" << e.column << ": "
                  << e.message << "\n";
        return 2;
    }

    std::string out;
    // The low bits are 0 or 1, so build's caller does not expect a 4-byte derive number to follow.
    out += static_cast<char>(kHeadBalance | (argv[1][0] - '0'));
    telvane_token_buffer b = lexed.view();
    for (size_t i = 0; i < b.token_count; ++i) {
        const telvane_token &t = b.tokens[i];
        switch (t.kind) {
        case TELVANE_IDENT:
        case TELVANE_LITERAL:
            // The length operand of kOpText is a single byte.
            if (t.text_len > 255) {
                std::cerr << "abi_seed: a token text longer than 255 bytes\n";
                return 2;
            }
            out += static_cast<char>(kOpText |
                                     (t.kind == TELVANE_LITERAL ? kOpFlag : 0));
            out += static_cast<char>(t.text_len);
            out.append(b.text + t.text_offset, t.text_len);
            break;
        case TELVANE_PUNCT: {
            size_t index = kPuncts.find(static_cast<char>(t.value));
            out += static_cast<char>(kOpPunct);
            // This undoes build's decoding: ':' has index 3, so a Joint ':' is written as 0x04
            // 0x83 and an Alone one as 0x04 0x03.
            out += static_cast<char>(index |
                                     (t.spacing == TELVANE_JOINT ? 0x80 : 0));
            break;
        }
        case TELVANE_OPEN:
            out += static_cast<char>(kOpGroup);
            out += static_cast<char>(t.delimiter);
            break;
        // A close has no operand, since build takes the delimiter from its stack of open groups.
        // An operand byte here would be read as the next op and shift everything after it.
        case TELVANE_CLOSE: out += static_cast<char>(kOpGroup | kOpFlag); break;
        }
    }
    // Opened only after every token is converted, so an earlier error leaves an existing output
    // file untouched.
    std::ofstream o(argv[3], std::ios::binary);
    o << out;
    if (!o) {
        std::cerr << "abi_seed: cannot write " << argv[3] << "\n";
        return 2;
    }
    return 0;
}
