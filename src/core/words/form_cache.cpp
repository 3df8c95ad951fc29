/*
 * Holds the cache's slots and bytes: Find and Add walk the same linear probe from `hash & mask`
 * over a power-of-two table, a slot with `at == kNone` being free. Add appends the word and then
 * its form to one arena, which Form reads back by offset. Clear empties slots and arena together.
 */
#include "words/form_cache.h"

#include <cstring>
#include <functional>

namespace orv {

FormCache::FormCache(std::size_t maxWords) : maxWords_(maxWords) {
    std::size_t size = 16;
    // Doubles from 16 to at least twice maxWords, so `size - 1` works as a mask: 250000 words give
    // 524288 slots.
    while (size < maxWords * 2)
        size *= 2;
    slots_.resize(size);
}

std::uint64_t FormCache::Hash(std::string_view word) {
    return std::hash<std::string_view>()(word);
}

std::uint32_t FormCache::Find(std::string_view word, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    // Ends only on a match or a free slot, so some slot must stay free; callers check Room before
    // adding.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.at == kNone)
            return kNone;
        if (s.hash == hash && s.wordBytes == word.size() &&
            std::memcmp(arena_.data() + s.at, word.data(), word.size()) == 0)
            return static_cast<std::uint32_t>(i);
    }
}

std::uint32_t FormCache::Add(std::string_view word, std::uint64_t hash, std::string_view form) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    // The word is not yet kept, so the first free slot on its probe path is where Find will stop.
    while (slots_[i].at != kNone)
        i = (i + 1) & mask;
    Slot& s = slots_[i];
    s.hash = hash;
    s.order = OrderOf(form);
    s.at = static_cast<std::uint32_t>(arena_.size());
    // Words are cut to 40 letters and forms are no longer: both fit the slot's sizes.
    s.wordBytes = static_cast<std::uint16_t>(word.size());
    s.formBytes = static_cast<std::uint16_t>(form.size());
    arena_.append(word);
    arena_.append(form);
    ++words_;
    return static_cast<std::uint32_t>(i);
}

std::uint64_t FormCache::OrderOf(std::string_view form) {
    std::uint64_t order = 0;
    for (std::size_t i = 0; i < 8; ++i)
        order = (order << 8) | (i < form.size() ? static_cast<unsigned char>(form[i]) : 0U);
    return order;
}

std::string_view FormCache::Form(std::uint32_t entry) const {
    const Slot& s = slots_[entry];
    return std::string_view(arena_).substr(s.at + s.wordBytes, s.formBytes);
}

void FormCache::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot());
    arena_.clear();
    words_ = 0;
}

}  // namespace orv
