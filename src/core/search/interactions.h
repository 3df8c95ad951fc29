#pragma once
// "Совместный приём": for a few preparations taken together, the sentences of each one's
// "Взаимодействие" section (n4) that name another of them: by its name or a synonym, by a word
// of its INN, or by its pharmacological group, the last two in any word form. The report only
// ever quotes the texts; it never says that preparations go well together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/reference.h"

namespace orv {

class WordForms;

// The set holds 2 to 10 preparations.
inline constexpr std::size_t kMinTakenTogether = 2;
inline constexpr std::size_t kMaxTakenTogether = 10;
// Passages quoted for one ordered pair; the rest are counted.
inline constexpr std::size_t kMaxPassagesPerPair = 20;
// A passage longer than this (bytes) is cut around its first mention.
inline constexpr std::size_t kMaxPassageBytes = 600;

inline constexpr const char* kNoMentionsText =
    "Упоминаний друг о друге в разделах «Взаимодействие» не найдено. Это не значит, что "
    "взаимодействия нет.";

// One preparation of the set, with the texts the report reads (UTF-8; `interactions` as the
// description holds it, markup and all).
struct TakenPreparation {
    std::int64_t id = 0;
    std::string name;
    std::string synonyms;  // the list of column synonim: "Нурофен, МИГ 400"
    std::string inn;
    std::string group;  // the group's name, "" for none
    std::string interactions;
};

// The preparation with this code; throws Error "Препарат с кодом N не найден" for none.
TakenPreparation LoadTakenPreparation(Reference& ref, std::int64_t id);

enum class NamedBy { Name, Synonym, Inn, Group };
// "название", "синоним", "МНН", "группа".
const char* NamedByText(NamedBy by);

// A place of the passage where B is named.
struct MentionMark {
    std::size_t begin = 0;  // bytes in `passage`
    std::size_t end = 0;
    NamedBy by = NamedBy::Name;
};

// A sentence of A's section that names B.
struct Mention {
    std::size_t from = 0;            // A: index in the set; the sentence is from its section
    std::size_t to = 0;              // B: index in the set
    std::string passage;             // plain text, spaces collapsed, at most about kMaxPassageBytes
    std::vector<MentionMark> marks;  // in text order, not overlapping
};

struct TakenTogetherReport {
    std::vector<Mention> mentions;  // by A, then B, then text order
    // Ordered pairs with more than kMaxPassagesPerPair passages: (from, to, passages left out).
    struct Cut {
        std::size_t from = 0;
        std::size_t to = 0;
        std::size_t left = 0;
    };
    std::vector<Cut> cuts;
    std::vector<std::size_t> withoutSection;  // preparations whose section is empty
};

// Every ordered pair of `set` (two entries with one id are one preparation, and a preparation
// never mentions itself).
TakenTogetherReport FindMentions(const std::vector<TakenPreparation>& set, WordForms& forms);

// How B was named in a mark, as quoted: "МНН «ибупрофен»".
std::string MarkDescription(const Mention& m, const MentionMark& mark);

// The report as an HTML page (the window shows and prints it).
std::string TakenTogetherHtml(const std::vector<TakenPreparation>& set,
                              const TakenTogetherReport& report);

}  // namespace orv
