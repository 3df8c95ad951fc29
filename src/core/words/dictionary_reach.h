#pragma once
// What the Russian Hunspell dictionary's own files tell without asking Hunspell: which folded
// words it may know, and where its words may hold "ё". A look-up in Hunspell costs as much as
// a page of text, and most distinct words of a large reference are names and made-up stems
// that no dictionary word can become: those are told apart here and never looked up.
//
// The Russian dictionary forms its words by endings alone (suffix rules, no prefixes, no
// compounds, no endings on endings). A word it knows is then a dictionary word, or a
// dictionary word with a rule's letters cut off (its "base") followed by the rule's ending.
// Both are kept folded (lower case, "ё" as "е"), so a word may be known when it splits into a
// kept base and a kept ending. The rules' conditions are left out and the bases are kept as
// hashes: both only let more words through to Hunspell, never fewer, so the lemmas are the
// same as if every word were looked up. Files of another kind (prefixes, compounds, long
// flags, endings with flags of their own) let every word through.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orv {

class DictionaryReach {
  public:
    // Lets every word through, and may hold "ё" anywhere.
    DictionaryReach() = default;
    // Reads ru_RU.dic and ru_RU.aff; files that cannot be read, or of another kind, give the
    // reach of the default.
    static DictionaryReach Read(const std::string& dicPath, const std::string& affPath);

    // False only when no word of the dictionary, with any of its endings, folds to `folded`.
    bool MayKnow(std::string_view folded) const;
    // Whether the "е" at `at` of a folded word may be a dictionary word's "ё": where the word
    // up to it is a dictionary word cut after a "ё", or the word from it is the tail of an
    // ending from its "ё" on.
    bool MayHoldYo(const std::u32string& chars, std::size_t at) const;

    // Whether the files were read and understood (else every word gets through).
    bool Known() const { return known_; }

  private:
    bool known_ = false;
    // Hashes of the folded bases and words, in an open table (a power of two, at most half
    // full, 0 for a free place): one look-up misses the processor's caches once.
    std::vector<std::uint64_t> bases_;
    std::vector<std::uint64_t> endings_;  // sorted hashes of the folded endings, "" among them
    std::size_t longestEnding_ = 0;       // in bytes
    std::unordered_set<std::string> yoWords_;
    std::unordered_set<std::string> yoEndings_;
};

}  // namespace orv
