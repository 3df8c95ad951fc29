/*
 * Limits a search text to a bounded number of distinct words. It reads the words in order and
 * drops any word seen before, ignoring case. It stops at the first new word beyond the bound. A
 * text that needed no change is returned verbatim; otherwise it is rebuilt with single spaces
 * between words.
 */
#include "search/search_words_bound.h"

#include <unordered_set>
#include <vector>

#include "util/cp1251.h"

namespace orv {

namespace {
bool IsSeparator(char c) {
    return c == ' ' || c == '%' || c == '\r' || c == '\n';
}
}  // namespace

BoundedSearchText BoundSearchWords(std::string_view text, std::size_t maxWords) {
    BoundedSearchText out;
    std::vector<std::string_view> words;
    std::unordered_set<std::string> seen;
    bool repeated = false;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsSeparator(text[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        // Only separators were left, so the text is over.
        if (pos == start)
            break;
        const std::string_view word = text.substr(start, pos - start);
        // Repeats are dropped before the bound is checked, so a repeat never counts toward the
        // cut.
        if (!seen.insert(LowerText(word)).second) {
            repeated = true;
            continue;
        }
        // The first new word past the bound sets cut and ends the scan. Later words are not read
        // at all.
        if (words.size() == maxWords) {
            out.cut = true;
            break;
        }
        words.push_back(word);
    }
    // For example, "а  б А" has a repeat and becomes "а б", while "а  б" comes back with both of
    // its spaces.
    if (!repeated && !out.cut) {
        out.text = text;
        return out;
    }
    // Rebuilt with single separators: the words' meaning does not depend on how many there were.
    if (!text.empty() && IsSeparator(text.front()))
        out.text += ' ';
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out.text += ' ';
        out.text += words[i];
    }
    return out;
}

std::string SearchWordsCutNote(std::size_t maxWords) {
    return "Запрос сокращён до первых " + std::to_string(maxWords) + " разных слов. ";
}

}  // namespace orv
