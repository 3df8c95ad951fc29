#pragma once
// The form of each distinct word met, looked up by the word's bytes. Every word of every text
// passes through it (ten million at 30k preparations), so a look-up allocates nothing and
// touches little memory: an open table of small slots, each with the word's hash and where
// the word and its form lie in one arena. When it holds `maxWords` words it starts over
// (between texts only, see Clear): the words met often are back after a text or two, and the
// rare ones would be reduced again in any case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class FormCache {
  public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    explicit FormCache(std::size_t maxWords);

    static std::uint64_t Hash(std::string_view word);
    // The entry of `word` (of hash `hash`), or kNone.
    std::uint32_t Find(std::string_view word, std::uint64_t hash) const;
    // Keeps `word` with its form and returns its entry; the word must not be kept yet.
    std::uint32_t Add(std::string_view word, std::uint64_t hash, std::string_view form);
    // The form of an entry: valid until the next Add or Clear.
    std::string_view Form(std::uint32_t entry) const;
    // The form's first eight bytes as a number: forms in the order of these numbers are in
    // the order of their bytes, as far as the first eight bytes tell them apart.
    std::uint64_t FormOrder(std::uint32_t entry) const { return slots_[entry].order; }
    static std::uint64_t OrderOf(std::string_view form);

    // Full: time to start over, once the text being read is done. No room: a text with more
    // distinct words than the cache holds fills it no further (the table stays sparse).
    bool Full() const { return words_ >= maxWords_; }
    bool Room() const { return words_ < slots_.size() / 4 * 3; }
    void Clear();

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t order = 0;
        std::uint32_t at = kNone;  // where the word starts in the arena; kNone for a free slot
        std::uint16_t wordBytes = 0;
        std::uint16_t formBytes = 0;  // the form follows the word
    };
    std::size_t maxWords_;
    std::size_t words_ = 0;
    std::vector<Slot> slots_;  // a power of two, at least twice maxWords_
    std::string arena_;
};

}  // namespace orv
