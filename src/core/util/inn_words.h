#pragma once
// The words an INN key knows: every table of them is in inn_words.cpp, the one place to add a
// salt, an ester or a cation. A word in none of them is a substance's own word and is kept.
#include <string>
#include <string_view>

namespace orv::inn {

enum class WordKind {
    Substance,  // not in a table: the name of a substance, kept
    Cation,  // "натрия", "кальция", "трометамол": the metal or base of a salt
    Anion,  // "хлорид", "гидрохлорид", "дипропионат": the salt or ester part
    AcidSalt,  // "вальпроат", "клавуланат": the salt of an acid that is itself the substance
    Form,  // "тригидрат", "безводный", "(в) виде", "соль": the form, never the substance
};

struct WordInfo {
    WordKind kind = WordKind::Substance;
    // Cation and Anion: the word in its dictionary form ("натрия" -> "натрий");
    // AcidSalt: the acid ("вальпроевая кислота"); Substance and Form: the word's stem.
    std::string canonical;
    bool metal = false;  // a Cation that is a metal or ammonium, not an organic base
};

// The case ending of a Russian noun or adjective taken off, so that the nominative and the
// genitive of one name meet: "метформина" and "метформин" -> "метформин", "ацетилсалициловой"
// and "ацетилсалициловая" -> "ацетилсалицилов", "натрия" and "натрий" -> "натр". A word with
// digits or Latin letters, or too short to have an ending, is returned as it is.
std::string Stem(std::string_view word);

// What `word` (folded: lower case, е for ё) names.
WordInfo Classify(std::string_view word);

// A word of a dose after a number: "мг", "мл", "ме", "%".
bool IsDoseUnit(std::string_view word);

// A Roman valence after a metal: "железа (III) гидроксид".
bool IsValence(std::string_view word);

// Organic words that end like an anion (-ат, -ид, -ит) yet name the substance itself and so
// are not taken for the anion of the metal beside them: "метотрексат натрия".
bool LooksLikeAnion(std::string_view stem);

}  // namespace orv::inn
