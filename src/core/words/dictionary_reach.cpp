/*
 * Reads the suffix rules of a Hunspell .aff file and the words of its .dic file into hashes of
 * folded bases and endings, which MayKnow splits a word against, and into sets of folded "ё"
 * spellings for MayHoldYo. Read goes through both files to their ends. Any read failure, or any
 * feature outside plain one-letter suffix rules, returns the default reach, which lets every word
 * through.
 */
#include "words/dictionary_reach.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "util/cp1251.h"
#include "words/word_forms.h"

namespace orv {
namespace {

std::uint64_t HashOf(std::string_view s) {
    const std::uint64_t h = std::hash<std::string_view>()(s);
    // A string hashing to 1 and one hashing to 0 then share a place, which only lets more words
    // through.
    return h == 0 ? 1 : h;  // 0 marks a free place of the table
}

std::vector<std::uint64_t> OpenTable(const std::vector<std::uint64_t>& hashes) {
    std::size_t size = 16;
    // Gives a power of two at least twice the count, so the mask works and half the places stay
    // free: 20 hashes give 64.
    while (size < hashes.size() * 2)
        size *= 2;
    std::vector<std::uint64_t> table(size, 0);
    for (std::uint64_t h : hashes) {
        std::size_t i = h & (size - 1);
        // Linear probing; a repeated hash stops at its own place, so duplicate bases take one
        // place.
        while (table[i] != 0 && table[i] != h)
            i = (i + 1) & (size - 1);
        table[i] = h;
    }
    return table;
}

bool InTable(const std::vector<std::uint64_t>& table, std::uint64_t h) {
    const std::size_t mask = table.size() - 1;
    // Stops at the first free place, which exists because the table is at most half full.
    for (std::size_t i = h & mask; table[i] != 0; i = (i + 1) & mask) {
        if (table[i] == h)
            return true;
    }
    return false;
}

// Folded letter by letter as the words of a text are; anything else is kept as it is, so a
// dictionary word with a hyphen or a dot never meets a word of a text.
std::string FoldKeeping(std::string_view word) {
    std::string out;
    for (std::size_t p = 0; p < word.size();) {
        const char32_t c = DecodeUtf8(word, p);
        const char32_t f = word_detail::FoldWordChar(c);
        // A 0 from FoldWordChar keeps the character unfolded.
        AppendUtf8(out, f != 0 ? f : c);
    }
    return out;
}

// The dictionary's "0" is the empty string.
std::string Affix(const std::string& field) {
    return field == "0" ? std::string() : field;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

DictionaryReach DictionaryReach::Read(const std::string& dicPath, const std::string& affPath) {
    DictionaryReach reach;
    std::ifstream aff(affPath);
    std::string line;
    bool utf8 = false, plain = true;
    std::map<char, std::vector<std::string>> strips;  // per flag, folded, distinct
    std::map<char, int> rulesLeft;                    // per flag, from its header line
    while (std::getline(aff, line)) {
        std::istringstream fields(line);
        std::string kind, a, b, c;
        fields >> kind >> a;
        if (kind == "SET") {
            utf8 = a == "UTF-8";
        } else if (kind == "PFX" || kind.rfind("COMPOUND", 0) == 0 || kind == "FLAG" ||
                   kind == "AF" || kind == "IGNORE" || kind == "ICONV") {
            plain = false;
        } else if (kind == "SFX" && fields >> b >> c) {
            if (a.size() != 1) {
                plain = false;
                continue;
            }
            const char flag = a[0];
            // A count of 0 makes the next line for this flag its header: "SFX A Y 3" sets 3, and
            // the three lines after it are rules.
            if (rulesLeft[flag] == 0) {  // the header: "SFX flag Y count"
                rulesLeft[flag] = std::max(0, std::atoi(c.c_str()));
                continue;
            }
            --rulesLeft[flag];
            if (c.find('/') != std::string::npos)  // an ending with endings of its own
                plain = false;
            // Strips are kept distinct per flag, so each word below cuts each strip once.
            const std::string strip = FoldKeeping(Affix(b));
            auto& list = strips[flag];
            if (std::find(list.begin(), list.end(), strip) == list.end())
                list.push_back(strip);
            const std::string ending = Affix(c);
            reach.endings_.push_back(HashOf(FoldKeeping(ending)));
            reach.longestEnding_ = std::max(reach.longestEnding_, FoldKeeping(ending).size());
            // Each "ё" of an ending adds the ending's tail from that "ё" on, folded, which
            // MayHoldYo compares with a word's tail.
            for (std::size_t at = ending.find("ё"); at != std::string::npos;
                 at = ending.find("ё", at + 1))
                reach.yoEndings_.insert(word_detail::FoldLetters(ending.substr(at)));
        }
    }
    std::ifstream dic(dicPath);
    // The .aff must have been read to its end; the first .dic line is the word count and is
    // skipped.
    if (!utf8 || !plain || !aff.eof() || !dic || !std::getline(dic, line))  // the count
        return DictionaryReach();
    // The empty ending lets a bare word or base match when the whole word is the base.
    reach.endings_.push_back(HashOf(""));
    while (std::getline(dic, line)) {
        const std::size_t end = line.find_first_of("/ \t");
        const std::string raw = line.substr(0, end);
        // Each "ё" adds the word up to and including it, folded: "берёза" adds "бере".
        for (std::size_t at = raw.find("ё"); at != std::string::npos; at = raw.find("ё", at + 1))
            reach.yoWords_.insert(
                word_detail::FoldLetters(raw.substr(0, at + std::string_view("ё").size())));
        const std::string word = FoldKeeping(raw);
        reach.bases_.push_back(HashOf(word));
        if (end == std::string::npos || line[end] != '/')
            continue;
        const std::size_t flagsEnd = line.find_first_of(" \t", end + 1);
        // The flags run from "/" to the next space or tab, or to the end of the line.
        for (char flag : line.substr(end + 1, flagsEnd - end - 1)) {
            const auto it = strips.find(flag);
            if (it == strips.end())
                continue;
            for (const std::string& strip : it->second) {
                // Only a non-empty strip ending the word gives a new base: "мама" with strip "а"
                // gives "мам".
                if (strip.empty() || strip.size() > word.size() ||
                    word.compare(word.size() - strip.size(), strip.size(), strip) != 0)
                    continue;
                reach.bases_.push_back(
                    HashOf(std::string_view(word).substr(0, word.size() - strip.size())));
            }
        }
    }
    if (!dic.eof())
        return DictionaryReach();
    reach.bases_ = OpenTable(reach.bases_);
    std::sort(reach.endings_.begin(), reach.endings_.end());
    reach.endings_.erase(std::unique(reach.endings_.begin(), reach.endings_.end()),
                         reach.endings_.end());
    reach.known_ = true;
    return reach;
}

bool DictionaryReach::MayKnow(std::string_view folded) const {
    if (!known_)
        return true;
    const std::size_t last = folded.size() > longestEnding_ ? folded.size() - longestEnding_ : 0;
    // Runs from the empty ending at the word's end back to the longest ending; "мамы" (8 bytes)
    // with a 4-byte longest ending tries 8, 6 and 4.
    for (std::size_t at = folded.size() + 1; at-- > last;) {
        // Skips split points inside a UTF-8 character, so each tail starts on a letter.
        if (at < folded.size() && IsContinuation(static_cast<unsigned char>(folded[at])))
            continue;
        // A hash collision in either test can only answer true, never false.
        if (std::binary_search(endings_.begin(), endings_.end(), HashOf(folded.substr(at))) &&
            InTable(bases_, HashOf(folded.substr(0, at))))
            return true;
    }
    return false;
}

bool DictionaryReach::MayHoldYo(const std::u32string& chars, std::size_t at) const {
    if (!known_)
        return true;
    // Both sets hold folded text, so the "е" at `at` meets the folded "ё".
    return yoWords_.count(word_detail::EncodeUtf8(chars.substr(0, at + 1))) > 0 ||
           yoEndings_.count(word_detail::EncodeUtf8(chars.substr(at))) > 0;
}

}  // namespace orv
