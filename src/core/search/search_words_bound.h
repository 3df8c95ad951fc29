#pragma once
// A pasted paragraph must not make a search's statement grow without end: each word becomes
// a term of the statement, so a search reads at most kMaxSearchWords distinct words.
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::size_t kMaxSearchWords = 64;

struct BoundedSearchText {
    std::string text;
    bool cut = false;  // words were left out beyond the bound (repeats do not count)
};

// The search text with each word kept once (the first time it comes, apart from case) and
// no more than `maxWords` words. Spaces, "%" and line breaks separate words; a separator
// before the first word stays, since it makes that word an anywhere word. A text within the
// bound and without repeats comes back as it was.
BoundedSearchText BoundSearchWords(std::string_view text, std::size_t maxWords = kMaxSearchWords);

// The status line's note for a cut text.
std::string SearchWordsCutNote(std::size_t maxWords = kMaxSearchWords);

}  // namespace orv
