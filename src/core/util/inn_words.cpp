#include "util/inn_words.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "util/cp1251.h"

namespace orv::inn {
namespace {

// A table row: the dictionary form first, then other forms that do not share its stem
// ("марганец" / "марганца"). Genitives and adjectives of one stem need no row of their own.
struct Row {
    std::string_view canonical;
    std::string_view otherForms;  // space-separated
};

// Metals and ammonium. Before another word, in the
// genitive, they name a compound of the metal, which is the substance: "натрия хлорид",
// "калия перманганат", "железа сульфат". After an organic name they name its salt, which is
// that substance: "диклофенак натрия", "аторвастатин кальция", "периндоприл аргинин".
constexpr Row kCations[] = {
    {"натрий", "натриевая"},
    {"калий", "калиевая"},
    {"кальций", "кальциевая"},
    {"магний", "магниевая"},
    {"литий", ""},
    {"цинк", "цинковая"},
    {"железо", "железистая"},
    {"серебро", "серебряная"},
    {"алюминий", "алюминиевая"},
    {"висмут", ""},
    {"медь", ""},
    {"аммоний", "аммониевая"},
    {"барий", ""},
    {"стронций", ""},
    {"лантан", ""},
    {"марганец", "марганца"},
    {"кобальт", ""},
    {"хром", ""},
    {"динатрий", ""},
    {"тринатрий", ""},
    {"дикалий", ""},
    {"трикалий", ""},
};

// Organic bases used as the counter-ion of an acid substance, as the metals above. Alone, the
// word is a substance of its own ("Аргинин", "Лизин").
constexpr Row kCounterIons[] = {
    {"трометамол", "трометамин"},
    {"эрбумин", ""},
    {"диэтиламин", ""},
    {"меглюмин", ""},
    {"бензатин", ""},
    {"лизин", "лизиновая"},
    {"аргинин", ""},
};

// The acid part of a salt or ester of an organic substance, dropped beside it ("метформина
// гидрохлорид", "бетаметазона дипропионат"); with a metal and no organic name it is half of
// an inorganic substance and kept ("натрия хлорид", "цинка оксид").
constexpr Row kAnions[] = {
    // inorganic
    {"хлорид", ""},
    {"бромид", ""},
    {"йодид", "иодид"},
    {"фторид", ""},
    {"оксид", "окись"},
    {"пероксид", "перекись"},
    {"гидроксид", "гидроокись"},
    {"сульфат", ""},
    {"гидросульфат", ""},
    {"сульфит", ""},
    {"тиосульфат", ""},
    {"сульфид", ""},
    {"нитрат", ""},
    {"нитрит", ""},
    {"фосфат", ""},
    {"гидрофосфат", ""},
    {"дигидрофосфат", ""},
    {"глицерофосфат", ""},
    {"карбонат", ""},
    {"гидрокарбонат", ""},
    {"перманганат", ""},
    {"гипохлорит", ""},
    {"борат", ""},
    {"тетраборат", ""},
    {"трисиликат", ""},
    {"селенит", ""},
    // salts of organic bases
    {"гидрохлорид", ""},
    {"дигидрохлорид", ""},
    {"гидробромид", ""},
    {"гидройодид", ""},
    {"ацетат", ""},
    {"цитрат", ""},
    {"лактат", ""},
    {"глюконат", ""},
    {"биглюконат", ""},
    {"диацетат", ""},
    {"малеат", ""},
    {"гидромалеат", ""},
    {"фумарат", ""},
    {"гемифумарат", ""},
    {"тартрат", ""},
    {"битартрат", "гидротартрат"},
    {"сукцинат", ""},
    {"гемисукцинат", ""},
    {"мезилат", "месилат"},
    {"безилат", ""},
    {"тозилат", ""},
    {"оксалат", ""},
    {"бензоат", ""},
    {"салицилат", ""},
    {"аспарагинат", ""},
    {"аспартат", ""},
    {"оротат", ""},
    {"пиколинат", ""},
    {"лактобионат", ""},
    {"стеарат", ""},
    {"пальмитат", ""},
    {"памоат", "эмбонат"},
    {"камсилат", ""},
    // esters
    {"пропионат", ""},
    {"дипропионат", ""},
    {"валерат", ""},
    {"бутират", ""},
    {"фуроат", ""},
    {"ацепонат", ""},
    {"ацетонид", ""},
    {"ундеканоат", ""},
    {"деканоат", ""},
    {"энантат", ""},
    {"капроат", ""},
    {"ципионат", ""},
    {"этилсукцинат", ""},
    {"эстолат", ""},
};

// The anion of an acid that is itself the substance: "натрия вальпроат" and "вальпроат
// натрия" are "вальпроевая кислота", "калия клавуланат" is "клавулановая кислота".
struct AcidRow {
    std::string_view anion;
    std::string_view acid;
};
constexpr AcidRow kAcidSalts[] = {
    {"вальпроат", "вальпроевая кислота"},
    {"клавуланат", "клавулановая кислота"},
    {"алендронат", "алендроновая кислота"},
    {"ибандронат", "ибандроновая кислота"},
    {"золедронат", "золедроновая кислота"},
    {"ризедронат", "ризедроновая кислота"},
    {"фузидат", "фузидовая кислота"},
    {"аскорбат", "аскорбиновая кислота"},
    {"фолинат", "фолиновая кислота"},
    {"гиалуронат", "гиалуроновая кислота"},
    {"ацетилсалицилат", "ацетилсалициловая кислота"},
    {"кромогликат", "кромоглициевая кислота"},
    {"аминосалицилат", "аминосалициловая кислота"},
};

// Words of the form: hydrates and the like ("амоксициллина тригидрат", "(в виде
// тригидрата)", "бензилпенициллина натриевая соль", "прогестерон микронизированный").
constexpr std::string_view kForms[] = {
    "моногидрат",  "дигидрат",   "тригидрат",         "тетрагидрат", "пентагидрат", "гексагидрат",
    "гептагидрат", "гемигидрат", "сесквигидрат",      "полугидрат",  "гидрат",      "декагидрат",
    "безводный",   "соль",       "микронизированный", "виде",        "форме",
};

// Organic names that end like an anion (-ат, -ид, -ит) and are the substance of their salts.
constexpr std::string_view kAnionLikeSubstances[] = {
    "метотрексат",
    "фуросемид",
    "эналаприлат",
};

// Dose units after a number: "200 мг", "0,9 %", "500 ме".
constexpr std::string_view kDoseUnits[] = {"мг", "мкг", "нг",  "г", "кг",    "мл", "л",  "ме",
                                           "ед", "тыс", "млн", "%", "ммоль", "mg", "ml", "мг/мл"};

constexpr std::string_view kValences[] = {"i", "ii", "iii", "iv", "vi"};

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Endings of the nominative and genitive singular and plural of nouns and adjectives, the
// only cases an INN is written in; longest first.
constexpr std::u32string_view kEndings[] = {
    U"ого", U"его", U"ая", U"яя", U"ой", U"ей", U"ый", U"ий", U"ое", U"ее", U"ые", U"ие",
    U"ых",  U"их",  U"ия", U"ья", U"а",  U"я",  U"ы",  U"и",  U"е",  U"о",  U"ь",  U"й",
};
constexpr size_t kMinStem = 3;

bool IsCyrillic(char32_t c) {
    return c >= U'а' && c <= U'я';
}

using Table = std::unordered_map<std::string, WordInfo>;

void Add(Table& t, std::string_view form, WordKind kind, std::string_view canonical,
         bool metal = false) {
    t.emplace(Stem(form), WordInfo{kind, std::string(canonical), metal});
}

void AddForms(Table& t, const Row& row, WordKind kind, bool metal = false) {
    Add(t, row.canonical, kind, row.canonical, metal);
    std::string_view rest = row.otherForms;
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        Add(t, rest.substr(0, space), kind, row.canonical, metal);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
}

const Table& Words() {
    static const Table table = [] {
        Table t;
        for (const Row& r : kCations)
            AddForms(t, r, WordKind::Cation, true);
        for (const Row& r : kCounterIons)
            AddForms(t, r, WordKind::Cation);
        for (const Row& r : kAnions)
            AddForms(t, r, WordKind::Anion);
        for (const AcidRow& r : kAcidSalts)
            Add(t, r.anion, WordKind::AcidSalt, r.acid);
        for (std::string_view f : kForms)
            Add(t, f, WordKind::Form, Stem(f));
        return t;
    }();
    return table;
}

}  // namespace

std::string Stem(std::string_view word) {
    std::u32string chars;
    for (size_t i = 0; i < word.size();) {
        const char32_t c = DecodeUtf8(word, i);
        if (!IsCyrillic(c) && c != U'-')
            return std::string(word);
        chars += c;
    }
    for (std::u32string_view ending : kEndings) {
        if (chars.size() >= ending.size() + kMinStem &&
            std::u32string_view(chars).substr(chars.size() - ending.size()) == ending) {
            chars.resize(chars.size() - ending.size());
            break;
        }
    }
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

WordInfo Classify(std::string_view word) {
    std::string stem = Stem(word);
    const Table& words = Words();
    if (auto it = words.find(stem); it != words.end())
        return it->second;
    return WordInfo{WordKind::Substance, std::move(stem)};
}

bool IsDoseUnit(std::string_view word) {
    return std::find(std::begin(kDoseUnits), std::end(kDoseUnits), word) != std::end(kDoseUnits);
}

bool IsValence(std::string_view word) {
    return std::find(std::begin(kValences), std::end(kValences), word) != std::end(kValences);
}

bool LooksLikeAnion(std::string_view stem) {
    if (std::find(std::begin(kAnionLikeSubstances), std::end(kAnionLikeSubstances), stem) !=
        std::end(kAnionLikeSubstances))
        return false;
    return EndsWith(stem, "ат") || EndsWith(stem, "ид") || EndsWith(stem, "ит");
}

}  // namespace orv::inn
