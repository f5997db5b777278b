// The language's keywords, in one table that both the parser and the
// label-set expander read.
#ifndef TELVANE_KEYWORDS_H
#define TELVANE_KEYWORDS_H

#include "base/text.h"

namespace telvane {

// What else a keyword may be, beyond a keyword.
enum KeywordClass : unsigned {
    kKeywordOnly = 0,
    // May start or continue a path in a type or expression.
    kPathKeyword = 1,
    // A keyword from the 2018 edition on only: a 2015-edition crate may name
    // things with it (`struct S { dyn: u8 }`), and the compiler hands such
    // a name to a derive as a plain identifier. A later edition's item
    // cannot reach a derive with it as a name, so taking it as a name
    // accepts nothing the compiler has not already accepted.
    kEdition2018 = 2,
};

// Strict and reserved keywords of the 2018 and later editions, and `_`, as
// X-macro rows KEY(word, classes). LABEL rows are the words whose raw field
// names lose their "r#" in label keys, in the order of that table; OTHER
// rows are the rest.
#define TELVANE_KEYWORDS(LABEL, OTHER)                                         \
    LABEL(as, kKeywordOnly)                                                    \
    LABEL(break, kKeywordOnly)                                                 \
    LABEL(const, kKeywordOnly)                                                 \
    LABEL(continue, kKeywordOnly)                                              \
    LABEL(crate, kPathKeyword)                                                 \
    LABEL(else, kKeywordOnly)                                                  \
    LABEL(enum, kKeywordOnly)                                                  \
    LABEL(extern, kKeywordOnly)                                                \
    LABEL(false, kKeywordOnly)                                                 \
    LABEL(fn, kKeywordOnly)                                                    \
    LABEL(for, kKeywordOnly)                                                   \
    LABEL(if, kKeywordOnly)                                                    \
    LABEL(impl, kKeywordOnly)                                                  \
    LABEL(in, kKeywordOnly)                                                    \
    LABEL(let, kKeywordOnly)                                                   \
    LABEL(loop, kKeywordOnly)                                                  \
    LABEL(match, kKeywordOnly)                                                 \
    LABEL(mod, kKeywordOnly)                                                   \
    LABEL(move, kKeywordOnly)                                                  \
    LABEL(mut, kKeywordOnly)                                                   \
    LABEL(pub, kKeywordOnly)                                                   \
    LABEL(ref, kKeywordOnly)                                                   \
    LABEL(return, kKeywordOnly)                                                \
    LABEL(static, kKeywordOnly)                                                \
    LABEL(struct, kKeywordOnly)                                                \
    LABEL(trait, kKeywordOnly)                                                 \
    LABEL(true, kKeywordOnly)                                                  \
    LABEL(type, kKeywordOnly)                                                  \
    LABEL(unsafe, kKeywordOnly)                                                \
    LABEL(use, kKeywordOnly)                                                   \
    LABEL(where, kKeywordOnly)                                                 \
    LABEL(while, kKeywordOnly)                                                 \
    LABEL(async, kEdition2018)                                                 \
    LABEL(await, kEdition2018)                                                 \
    LABEL(dyn, kEdition2018)                                                   \
    LABEL(abstract, kKeywordOnly)                                              \
    LABEL(become, kKeywordOnly)                                                \
    LABEL(box, kKeywordOnly)                                                   \
    LABEL(do, kKeywordOnly)                                                    \
    LABEL(final, kKeywordOnly)                                                 \
    LABEL(macro, kKeywordOnly)                                                 \
    LABEL(override, kKeywordOnly)                                              \
    LABEL(priv, kKeywordOnly)                                                  \
    LABEL(typeof, kKeywordOnly)                                                \
    LABEL(unsized, kKeywordOnly)                                               \
    LABEL(virtual, kKeywordOnly)                                               \
    LABEL(yield, kKeywordOnly)                                                 \
    LABEL(try, kEdition2018)                                                   \
    OTHER(_, kPathKeyword)                                                     \
    OTHER(Self, kPathKeyword)                                                  \
    OTHER(self, kPathKeyword)                                                  \
    OTHER(super, kPathKeyword)

// The classes of `word` when it is a keyword; -1 when it is none.
int keyword_classes(Text word);

// True for the words that can never be an identifier.
inline bool is_keyword(Text word) { return keyword_classes(word) >= 0; }

// A word that can name a type, field, variant, parameter or path segment.
inline bool is_name(Text word) {
    int k = keyword_classes(word);
    return k < 0 || (k & kEdition2018) != 0;
}

// A word that can be a path segment: a name, or a keyword that may stand
// in a path.
inline bool is_segment(Text word) {
    int k = keyword_classes(word);
    return k < 0 || (k & (kEdition2018 | kPathKeyword)) != 0;
}

} // namespace telvane

#endif
