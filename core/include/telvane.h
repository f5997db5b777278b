/* The C ABI between its callers (the Rust plug-in, the viewer and the C++
 * tools) and the expansion core. Everything crosses as flat arrays: no pointers
 * into the core's internals, no C++ types, no exceptions. */
#ifndef TELVANE_H
#define TELVANE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* Neither function throws; C++ callers may rely on it. */
#define TELVANE_NOEXCEPT noexcept
extern "C" {
#else
#define TELVANE_NOEXCEPT
#endif

/* The version of this ABI. A caller passes the version it was built
 * against to telvane_expand, which refuses any other: a change to a layout
 * below, or to what a field means (`reserved`'s, say), takes a new one. */
enum { TELVANE_ABI_VERSION = 2 };

/* Token kinds. IDENT, PUNCT, LITERAL, OPEN and CLOSE occur in input;
 * output uses IDENT, IDENT_REF, PUNCT, STRING, OPEN and CLOSE. */
enum {
    TELVANE_IDENT = 0,     /* text: in input, the identifier as rendered, "r#"
                            * included; in output, one of the core's fixed
                            * words, never raw: an ASCII letter or "_", then
                            * ASCII letters, digits and "_" (the plug-in
                            * refuses any other; names from the input come
                            * back as IDENT_REF) */
    TELVANE_PUNCT = 1,     /* value: the character; spacing set */
    TELVANE_LITERAL = 2,   /* text: the literal as rendered (quotes, suffix) */
    TELVANE_OPEN = 3,      /* delimiter set; starts a group */
    TELVANE_CLOSE = 4,     /* delimiter set; ends the innermost open group */
    TELVANE_IDENT_REF = 5, /* output only. value: index of an IDENT token of
                            * the input; the caller re-emits that identifier */
    TELVANE_STRING = 6     /* output only. text: the value of a string literal
                            * (holds nothing that needs escaping) */
};

/* A group's delimiter; a token holds it in its one-byte `delimiter`. */
typedef enum telvane_delimiter {
    TELVANE_PAREN = 0,
    TELVANE_BRACE = 1,
    TELVANE_BRACKET = 2,
    TELVANE_NONE = 3 /* the invisible delimiter of macro_rules! fragments */
} telvane_delimiter;

enum { TELVANE_ALONE = 0, TELVANE_JOINT = 1 };

typedef struct telvane_token {
    uint8_t kind;
    uint8_t spacing;      /* PUNCT only: TELVANE_ALONE or TELVANE_JOINT */
    uint8_t delimiter;    /* OPEN and CLOSE only */
    uint8_t reserved;     /* zero; the core refuses other values in input,
                           * the plug-in in output */
    uint32_t value;       /* PUNCT: the character (Unicode scalar value);
                           * input IDENT: free for the caller (the core ignores it);
                           * output IDENT: 0, or the word's number from 1: each
                           * number's first use comes in order (1, 2, ...) and
                           * its later uses have the same text range, so a
                           * caller may make the word once;
                           * IDENT_REF: the input token index */
    uint32_t text_offset; /* IDENT, LITERAL, STRING: bytes in the text arena;
                           * zero, as text_len is, on the other kinds */
    uint32_t text_len;
} telvane_token;

/* A token buffer: tokens in order, their texts in one arena. A pointer may
 * be NULL only when its count is zero, here and in the result's message. */
typedef struct telvane_token_buffer {
    const telvane_token *tokens;
    size_t token_count;
    const char *text;
    size_t text_len;
} telvane_token_buffer;

enum { TELVANE_DERIVE_LABEL_SET = 0, TELVANE_DERIVE_LABEL_VALUE = 1 };

enum {
    TELVANE_OK = 0,       /* output holds the expansion */
    TELVANE_FAILED = 1,   /* message holds the expansion's failure message */
    TELVANE_MALFORMED = 2 /* the input token buffer itself is broken (a caller
                           * bug, or an unknown derive); message says how */
};

typedef struct telvane_result {
    int status;
    telvane_token_buffer output; /* empty unless status is TELVANE_OK */
    const char *message;         /* UTF-8, not NUL-terminated; empty when OK */
    size_t message_len;
    void *owner; /* the core's storage; released by telvane_result_free */
} telvane_result;

/* Expands one declaration. Always fills *result (when result is not NULL)
 * and returns its status; an abi_version other than TELVANE_ABI_VERSION is
 * MALFORMED. The input is only read, and only during the call. Never
 * throws; safe to call from many threads at once. */
int telvane_expand(uint32_t abi_version, int derive,
                   const telvane_token_buffer *input,
                   telvane_result *result) TELVANE_NOEXCEPT;

/* Releases what telvane_expand handed out and empties *result. Calling it
 * twice, or on a zeroed result, is harmless. */
void telvane_result_free(telvane_result *result) TELVANE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
