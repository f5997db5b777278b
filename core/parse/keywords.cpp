#include "parse/keywords.h"

namespace telvane {

namespace {

struct KeywordRow {
    Text word;
    int classes;
};

#define TELVANE_KEYWORD_ROW(word, classes) {#word, classes},
constexpr KeywordRow kKeywordRows[] = {
    TELVANE_KEYWORDS(TELVANE_KEYWORD_ROW, TELVANE_KEYWORD_ROW)};
#undef TELVANE_KEYWORD_ROW

} // namespace

// A plain loop: a search from the standard library would cost this unit
// more compile time than the loop.
int keyword_classes(Text word) {
    for (const KeywordRow &k : kKeywordRows)
        if (k.word == word)
            return k.classes;
    return -1;
}

} // namespace telvane
