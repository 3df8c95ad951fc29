#include "util/inn_key.h"

#include <algorithm>
#include <vector>

#include "util/cp1251.h"
#include "util/inn_words.h"
#include "util/text.h"

namespace orv {
namespace {

using inn::WordKind;

struct Token {
    std::string text;
    bool separator = false;  // text "/" for a slash, "+" for "+", "," and ";"
    bool inBrackets = false;
};

bool StartsWithDigit(std::string_view s) {
    return !s.empty() && s.front() >= '0' && s.front() <= '9';
}

bool IsLatinWord(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The words of the folded text (lower case, е for ё), markup, punctuation and dashes gone;
// a decimal comma stays inside its number so that it does not split a combination.
std::vector<Token> Tokens(std::string_view plain) {
    std::vector<Token> out;
    std::string word;
    int depth = 0;
    const auto flush = [&] {
        while (!word.empty() && word.front() == '-')
            word.erase(word.begin());
        while (!word.empty() && word.back() == '-')
            word.pop_back();
        if (!word.empty())
            out.push_back({std::move(word), false, depth > 0});
        word.clear();
    };
    for (size_t i = 0; i < plain.size();) {
        char32_t c = DecodeUtf8(plain, i);
        if (c == U'ё' || c == U'Ё')
            c = U'е';
        c = LowerChar(c);
        const bool digit = c >= U'0' && c <= U'9';
        if (IsLetter(c) || digit || (c == U'-' && !word.empty())) {
            AppendUtf8(word, c);
            continue;
        }
        const bool inNumber =
            StartsWithDigit(word) && i < plain.size() && plain[i] >= '0' && plain[i] <= '9';
        if ((c == U',' || c == U'.') && inNumber) {
            word += '.';
            continue;
        }
        if (c == U'%' && StartsWithDigit(word)) {
            word += '%';
            continue;
        }
        flush();
        if (c == U'(' || c == U'[')
            ++depth;
        else if ((c == U')' || c == U']') && depth > 0)
            --depth;
        else if (c == U'+' || c == U',' || c == U';' || c == U'/')
            out.push_back({c == U'/' ? "/" : "+", true, false});
    }
    flush();
    return out;
}

// A number with its unit ("200", "500мг", "0.9%") and the units after it ("мг", "мг / мл").
bool IsDoseNumber(std::string_view word) {
    if (!StartsWithDigit(word) || word.find('-') != std::string_view::npos)
        return false;
    size_t digits = 0;
    while (digits < word.size() &&
           ((word[digits] >= '0' && word[digits] <= '9') || word[digits] == '.'))
        ++digits;
    return digits == word.size() || inn::IsDoseUnit(word.substr(digits));
}

std::vector<Token> WithoutDoses(std::vector<Token> tokens) {
    std::vector<Token> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].separator || !IsDoseNumber(tokens[i].text)) {
            out.push_back(std::move(tokens[i]));
            continue;
        }
        // The units, and "/ 5 мл" of a dose per volume.
        while (i + 1 < tokens.size()) {
            const Token& next = tokens[i + 1];
            const bool perUnit =
                next.text == "/" && i + 2 < tokens.size() && !tokens[i + 2].separator &&
                (inn::IsDoseUnit(tokens[i + 2].text) || IsDoseNumber(tokens[i + 2].text));
            if (!next.separator && inn::IsDoseUnit(next.text))
                ++i;
            else if (perUnit)
                i += 2;
            else
                break;
        }
    }
    return out;
}

struct Word {
    WordKind kind;
    std::string text;  // canonical or stem
    bool inBrackets;
    bool metal;
};

// "калия и магния аспарагинат" names two salts of one anion: the metals before "и" get the
// words after the last metal.
std::vector<std::vector<Word>> SplitOnAnd(std::vector<std::vector<Word>> parts) {
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto allCations = [](const std::vector<Word>& p) {
            return !p.empty() && std::all_of(p.begin(), p.end(), [](const Word& w) {
                return w.kind == WordKind::Cation;
            });
        };
        if (!allCations(parts[i]))
            continue;
        size_t j = i + 1;
        while (j < parts.size() && allCations(parts[j]))
            ++j;
        if (j == parts.size() || parts[j].empty() || parts[j].front().kind != WordKind::Cation)
            continue;
        std::vector<Word> tail;
        for (const Word& w : parts[j]) {
            if (w.kind != WordKind::Cation)
                tail.push_back(w);
        }
        for (size_t k = i; k < j; ++k)
            parts[k].insert(parts[k].end(), tail.begin(), tail.end());
        i = j;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty())
            out += separator;
        out += item;
    }
    return out;
}

void AddWords(std::vector<std::string>& out, const std::string& text) {
    for (const std::string& w : SplitText(text, " "))
        out.push_back(inn::Stem(w));
}

// Whether the Latin word and the Russian one begin with the same three sounds, as a Latin
// name and its Russian form do ("ibuprofen", "ибупрофен"; "acetylsalicylic", "ацетил...").
bool BeginsAlike(std::string_view latin, std::string_view russian) {
    // The Russian letters each Latin letter may stand for.
    static const char* const kSounds[26] = {"а",  "б", "кц", "д", "еэ", "ф", "г",  "хг", "и",
                                            "йд", "к", "л",  "м", "н",  "о", "п",  "к",  "р",
                                            "с",  "т", "у",  "в", "в",  "к", "ий", "з"};
    size_t pos = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (i >= latin.size() || pos >= russian.size())
            return false;
        const char32_t r = DecodeUtf8(russian, pos);
        const std::string_view sounds = kSounds[latin[i] - 'a'];
        bool found = false;
        for (size_t k = 0; k < sounds.size() && !found;)
            found = DecodeUtf8(sounds, k) == r;
        if (!found)
            return false;
    }
    return true;
}

// The key of one substance of a combination: its words sorted, so that "кислота
// аскорбиновая" meets "аскорбиновая кислота".
std::string KeyOfComponent(std::vector<Word> words) {
    // A Latin name in brackets beside the Russian one repeats it: "Ибупрофен (Ibuprofen)". Only
    // a word that begins as a Russian word of the part goes: "Эпоэтин (alfa)" keeps its "alfa".
    const auto repeats = [&words](const Word& latin) {
        if (!latin.inBrackets || latin.kind != WordKind::Substance || latin.text.size() < 4 ||
            !IsLatinWord(latin.text))
            return false;
        return std::any_of(words.begin(), words.end(), [&latin](const Word& w) {
            return w.kind == WordKind::Substance && !w.inBrackets &&
                   BeginsAlike(latin.text, w.text);
        });
    };
    words.erase(std::remove_if(words.begin(), words.end(), repeats), words.end());
    bool cation = false, substance = false, acid = false, onlyAnionLike = true;
    for (const Word& w : words) {
        cation |= w.kind == WordKind::Cation;
        acid |= w.kind == WordKind::AcidSalt;
        if (w.kind == WordKind::Substance) {
            substance = true;
            onlyAnionLike = onlyAnionLike && inn::LooksLikeAnion(w.text);
        }
    }
    // A metal alone names no substance: "калия", or the salt word of a neighbour cut off by a
    // comma, "Тиоктовая кислота; натрия".
    if (std::all_of(words.begin(), words.end(),
                    [](const Word& w) { return w.metal || w.kind == WordKind::Form; }))
        return std::string();
    // Which kinds make the key.
    bool keepCations = false, keepAnions = false;
    if (!substance && acid) {
        // "натрия вальпроат": the acid
    } else if (!substance) {
        // "натрия хлорид", "цинка оксид": the metal and the anion together
        keepCations = keepAnions = true;
    } else if (cation && (words.front().kind == WordKind::Cation || onlyAnionLike)) {
        // "калия оротат", "железа гидроксид полимальтозат": a compound of the metal; an
        // unknown word beside it may be its anion, so the metal stays
        keepCations = keepAnions = true;
    }
    // Otherwise "метформина гидрохлорид", "диклофенак натрия": the organic name alone.
    std::vector<std::string> key;
    for (const Word& w : words) {
        switch (w.kind) {
            case WordKind::Substance:
                key.push_back(w.text);
                break;
            case WordKind::AcidSalt:
                AddWords(key, w.text);
                break;
            case WordKind::Cation:
                if (keepCations)
                    key.push_back(w.text);
                break;
            case WordKind::Anion:
                if (keepAnions)
                    key.push_back(w.text);
                break;
            case WordKind::Form:
                break;
        }
    }
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    return Join(key, " ");
}

}  // namespace

std::string InnKey(std::string_view inn) {
    const std::vector<Token> tokens = WithoutDoses(Tokens(StripMarkup(inn)));
    // Components between separators; within one, the parts between the words "и".
    std::vector<std::vector<std::vector<Word>>> components(1, std::vector<std::vector<Word>>(1));
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.separator) {
            components.emplace_back(1);
            continue;
        }
        if (t.text == "и") {
            components.back().emplace_back();
            continue;
        }
        // "в" of "в виде", "в форме"
        if (t.text == "в" && i + 1 < tokens.size() && !tokens[i + 1].separator &&
            inn::Classify(tokens[i + 1].text).kind == WordKind::Form)
            continue;
        std::vector<Word>& part = components.back().back();
        if (inn::IsValence(t.text) && !part.empty() && part.back().kind == WordKind::Cation)
            continue;
        inn::WordInfo info = inn::Classify(t.text);
        part.push_back({info.kind, std::move(info.canonical), t.inBrackets, info.metal});
    }
    std::vector<std::string> keys;
    for (auto& parts : components) {
        for (std::vector<Word>& part : SplitOnAnd(std::move(parts))) {
            std::string key = KeyOfComponent(std::move(part));
            if (!key.empty())
                keys.push_back(std::move(key));
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return Join(keys, " + ");
}

std::string CutQuoted(std::string_view text, size_t limit) {
    size_t pos = 0, count = 0;
    while (pos < text.size() && count < limit) {
        DecodeUtf8(text, pos);
        ++count;
    }
    if (pos >= text.size())
        return std::string(text);
    return std::string(text.substr(0, pos)) + "…";
}

std::string InnDisplayText(std::string_view inn) {
    std::string plain = StripMarkup(inn);
    for (char& c : plain) {
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return CutQuoted(CollapseSpaces(plain));
}

}  // namespace orv
