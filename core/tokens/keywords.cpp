#include "tokens/keywords.h"

namespace telvane {

namespace {

// Plain fields, no Text: the loop below runs at the proc macro's -O0 too,
// where each accessor would be a call.
struct KeywordRow {
    const char *word;
    size_t size;
    int classes;
};

#define TELVANE_KEYWORD_ROW(word, classes) {#word, sizeof(#word) - 1, classes},
constexpr KeywordRow kKeywordRows[] = {
    TELVANE_KEYWORDS(TELVANE_KEYWORD_ROW, TELVANE_KEYWORD_ROW)};
#undef TELVANE_KEYWORD_ROW

// What keyword_classes() tells apart before its loop (a test checks it
// against every row).
constexpr bool may_be_keyword(const char *w, size_t n) {
    return n > 0 && n <= 8 &&
           ((w[0] >= 'a' && w[0] <= 'z') || w[0] == 'S' || w[0] == '_');
}

} // namespace

// A plain loop: a search from the standard library would cost this unit
// more compile time than the loop. No keyword is longer than 8 bytes or
// begins with other than a lowercase letter, `S` or `_`, so most names
// are told apart before it.
int keyword_classes(Text word) {
    const char *w = word.data();
    size_t n = word.size();
    if (!may_be_keyword(w, n))
        return -1;
    for (const KeywordRow &k : kKeywordRows)
        if (k.size == n && k.word[0] == w[0] &&
            TELVANE_MEMCMP(k.word, w, n) == 0)
            return k.classes;
    return -1;
}

} // namespace telvane
