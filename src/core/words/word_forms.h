#pragma once
// Russian words reduced to one common form, so that a search finds a word whatever its ending:
// "кашель", "кашля", "кашлем" and "при кашле" all give the form "кашл". Three steps, in order:
//   1. Hunspell's Russian dictionary gives the lemma of a word it knows ("дня" -> "день"),
//      asked only about words it may know (words/dictionary_reach.h);
//   2. Snowball's Russian stemmer cuts the ending ("день" -> "ден", "кашля" -> "кашл");
//   3. our rule for fleeting vowels: a stem of four letters or more that ends in a consonant,
//      "е" or "о", and a consonant loses that vowel ("кашел" -> "кашл", "кусок" -> "куск").
// The same steps run on the indexed texts and on the typed words, so a form only ever meets
// forms made the same way. Without the dictionary the first step is left out (a log line says
// so); `Mark()` tells which steps made the forms, and an index made otherwise is rebuilt.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Letters of a word beyond this are dropped: no Russian word is longer, and a run of letters
// of any length costs no more than this.
inline constexpr std::size_t kMaxWordChars = 40;

// One word of a text: its letters folded (lower case, "ё" as "е", at most kMaxWordChars), and
// where it stands in the text, in bytes.
struct TextWord {
    std::string folded;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The words of a UTF-8 text: runs of letters (Cyrillic, Latin, Greek) and digits. Anything
// else separates words, the hyphen too ("кто-то" is "кто" and "то"). Calls `take` for each
// word; `take` returns false to stop.
template <typename Take>
void ForEachWord(std::string_view text, Take&& take);
std::vector<TextWord> SplitWords(std::string_view text);

// The fleeting-vowel rule alone, on a stem.
std::string DropFleetingVowel(std::string_view stem);

class WordForms {
  public:
    // The forms of this process, with the dictionary found on this machine
    // (`FindRussianDictionary`), made once. Safe from any thread.
    static WordForms& Shared();

    // Which words are looked up in the dictionary: those it may know (see dictionary_reach.h),
    // or every word, to check that the two give the same forms.
    enum class Lookups { MayKnow, EveryWord };
    // `dictionary`: the path of ru_RU.dic (its .aff beside it); "" for none.
    explicit WordForms(const std::string& dictionary, Lookups lookups = Lookups::MayKnow);
    ~WordForms();
    WordForms(const WordForms&) = delete;
    WordForms& operator=(const WordForms&) = delete;

    // The form of one folded word (as SplitWords gives it). Words with a Latin letter or a
    // digit are their own form. Each distinct word is reduced once and kept.
    std::string FormOf(const std::string& folded);
    // Steps 1 and 2 only, without the fleeting-vowel rule (not kept): to measure the rule.
    std::string StemOf(const std::string& folded);
    // The distinct forms of the words of a text, sorted.
    std::vector<std::string> FormsOf(std::string_view text);
    // The same, separated by spaces: an index's column.
    std::string JoinedFormsOf(std::string_view text);

    bool HasDictionary() const;
    // Names the steps that make the forms; an index records it.
    const std::string& Mark() const;

  private:
    template <typename Take>
    void EachFormOf(std::string_view text, Take&& take);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The Russian Hunspell dictionary of this machine: $ORVANTA_HUNSPELL_DIC when set ("" turns
// the dictionary off), else the usual places of Debian's hunspell-ru; "" when none is there.
std::string FindRussianDictionary();

// --- implementation of the template ---
namespace word_detail {
// A folded letter or digit; 0 for a character that separates words.
inline char32_t FoldWordChar(char32_t c) {
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            return c + 32;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return c;
        return 0;
    }
    if (c == 0x0401 || c == 0x0451)  // Ё ё
        return U'е';
    if (c >= 0x0410 && c <= 0x042F)
        return c + 32;
    if (c >= 0x0430 && c <= 0x044F)
        return c;
    if (c >= 0x0400 && c <= 0x040F)  // other Cyrillic capitals (Ukrainian, Belarusian)
        return c + 80;
    if (c >= 0x0450 && c <= 0x045F)
        return c;
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2)  // Greek capitals: "Α-токоферол"
        return c + 32;
    if (c >= 0x03B1 && c <= 0x03C9)
        return c;
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))  // Latin-1 capitals
        return c + 32;
    if (c >= 0x00DF && c <= 0x00FF && c != 0x00F7)
        return c;
    return 0;
}
char32_t DecodeChar(std::string_view s, std::size_t& pos);
void Append(std::string& out, char32_t c);
// A word's letters folded as a text's are, anything else dropped ("Ёж-" -> "еж"): how a
// dictionary's lemmas and endings are compared with the words of a text.
std::string FoldLetters(std::string_view word);
std::string EncodeUtf8(std::u32string_view s);
}  // namespace word_detail

template <typename Take>
void ForEachWord(std::string_view text, Take&& take) {
    TextWord w;
    std::size_t chars = 0;
    bool in = false;
    const std::size_t n = text.size();
    for (std::size_t pos = 0; pos < n;) {
        const std::size_t at = pos;
        const auto b0 = static_cast<unsigned char>(text[pos]);
        char32_t c;
        // ASCII and the two-byte Cyrillic letters without a call: most of every text.
        if (b0 < 0x80) {
            c = b0;
            ++pos;
        } else if ((b0 & 0xE0) == 0xC0 && pos + 1 < n &&
                   (static_cast<unsigned char>(text[pos + 1]) & 0xC0) == 0x80) {
            c = (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3F);
            pos += 2;
        } else {
            c = word_detail::DecodeChar(text, pos);
        }
        c = word_detail::FoldWordChar(c);
        if (c == 0) {
            if (in) {
                in = false;
                if (!take(w))
                    return;
            }
            continue;
        }
        if (!in) {
            in = true;
            w.folded.clear();
            w.begin = at;
            chars = 0;
        }
        if (chars < kMaxWordChars) {
            if (c < 0x80) {
                w.folded.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                const char two[2] = {static_cast<char>(0xC0 | (c >> 6)),
                                     static_cast<char>(0x80 | (c & 0x3F))};
                w.folded.append(two, 2);
            } else {
                word_detail::Append(w.folded, c);
            }
            ++chars;
        }
        w.end = pos;
    }
    if (in)
        take(w);
}

}  // namespace orv
