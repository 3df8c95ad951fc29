/*
 * Builds synthetic update packets from a seed, for tests and load runs. GeneratePacketLines draws
 * every line from one splitmix64 generator and passes each to a sink as (section, line): section 0
 * gets the preparations, then section 1 the manufacturers, then section 2 the groups, always in
 * that order. GeneratePacket collects those lines into a PacketContent. WriteGeneratedPacket
 * streams them straight into a compressed file and writes the separators itself. The word and name
 * tables are built once, as function-local statics, and shared by every call; the same options
 * therefore always give the same packet.
 */
#include "update/packet_generator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "util/cp1251.h"

namespace orv {

namespace {

// splitmix64: the same sequence on every platform and compiler.
class Rng {
  public:
    // The seed is the whole state, so two generators with the same seed give the same sequence.
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Plain modulo reduction; `n` must be positive, so every Pick needs a non-empty pool.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
    int Between(int lo, int hi) {
        // Both ends are included: Between(4, 16) draws one of 13 values.
        return lo + static_cast<int>(Below(static_cast<size_t>(hi - lo + 1)));
    }
    // The top 53 bits fill a double's mantissa exactly, and scaling by 2^-53 keeps the result
    // below 1.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    bool Chance(double p) { return Unit() < p; }

  private:
    std::uint64_t s_;
};

// A rank in [0, n) by a Zipf law of exponent `s` (rank r drawn in proportion to 1/(r+1)^s),
// through the inverse of the continuous law: no table, whatever n.
size_t ZipfRank(Rng& r, size_t n, double s) {
    // Inverts the continuous law's CDF over [1, n+1], then floors and subtracts 1 to get a rank.
    // With s = 1, n = 11 and u = 0.5: x = sqrt(12) ≈ 3.46, so rank 2.
    const double u = r.Unit();
    const double top = static_cast<double>(n) + 1.0;
    double x;
    // The general formula divides by 1 - s, which is zero here; exp(u·ln top) is its limit as s
    // tends to 1.
    if (std::abs(s - 1.0) < 1e-9) {
        x = std::exp(u * std::log(top));
    } else {
        const double a = 1.0 - s;
        // u = 0 gives x = 1 (rank 0), and u close to 1 gives x close to n + 1.
        x = std::pow(1.0 + u * (std::pow(top, a) - 1.0), 1.0 / a);
    }
    // Rounding can bring x up to n + 1, so the rank is clamped to the last one.
    return std::min(n - 1, static_cast<size_t>(x) - 1);
}

// A normal deviate (Box-Muller, one of the pair).
double Normal(Rng& r) {
    // 1 - Unit() lies in (0, 1], so the logarithm never sees zero.
    const double u = 1.0 - r.Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * r.Unit());
}

using Pool = std::vector<std::string>;

// The literals are UTF-8 and the packet text is windows-1251, so every pool is converted once when
// it is built.
Pool Cp(std::initializer_list<const char*> words) {
    Pool p;
    for (const char* w : words)
        p.push_back(Utf8ToCp1251(w));
    return p;
}

const std::string& Pick(Rng& r, const Pool& p) {
    return p[r.Below(p.size())];
}

// Only the first byte is raised, and in cp1251 that byte is a whole letter.
std::string Capitalized(std::string s) {
    if (!s.empty())
        s[0] = static_cast<char>(Cp1251Upper(static_cast<unsigned char>(s[0])));
    return s;
}

// ---- Words of the texts ----

// The endings of a word class, the most frequent first.
enum Paradigm : std::uint8_t {
    kInvariant,
    kMasculine,     // спазм, спазма, спазмов ...
    kFeminineA,     // язва, язвы ...
    kFeminineI,     // инфекция, инфекции ...
    kFeminineSoft,  // боль, боли ...
    kNeuter,        // воспаление, воспаления ...
    kAdjective,     // острый, острая ...
    kAdjectiveK,    // хронический, хроническая ...
    kVerbA,         // снижает, снижают ...
    kVerbYa,        // применяет, применяют ...
    kParadigms
};

struct WordTables {
    std::vector<Pool> endings;
    struct Lemma {
        std::string stem;
        Paradigm paradigm;
    };
    // The index here is the lemma's rank: rank 0 is drawn most often by ZipfRank.
    std::vector<Lemma> real;  // the most frequent lemmas: real words of the texts
    Pool syllables;           // made-up stems for the long tail
    Pool stemEnds;
    WordTables() {
        endings.resize(kParadigms);
        endings[kInvariant] = Cp({""});
        endings[kMasculine] = Cp({"", "а", "ов", "ы", "ом", "е", "ам", "ами", "у", "ах"});
        endings[kFeminineA] = Cp({"а", "ы", "у", "ой", "е", "ам", "ами", "ах"});
        endings[kFeminineI] = Cp({"я", "и", "ю", "ей", "ям", "ями", "ях"});
        endings[kFeminineSoft] = Cp({"ь", "и", "ью", "ей", "ям", "ями", "ях"});
        endings[kNeuter] = Cp({"ие", "ия", "ий", "ии", "ию", "ием", "иям", "иями"});
        endings[kAdjective] =
            Cp({"ый", "ая", "ое", "ые", "ого", "ой", "ых", "ым", "ую", "ому", "ыми"});
        endings[kAdjectiveK] =
            Cp({"ий", "ая", "ое", "ие", "ого", "ой", "их", "им", "ую", "ому", "ими"});
        endings[kVerbA] = Cp({"ает", "ают", "ать", "ал", "ала", "ается", "ающий", "ающих"});
        endings[kVerbYa] = Cp({"яет", "яют", "ять", "ял", "яла", "яется", "яющий", "яющих"});
        const std::pair<const char*, Paradigm> words[] = {
            {"и", kInvariant},
            {"в", kInvariant},
            {"бол", kFeminineSoft},
            {"при", kInvariant},
            {"для", kInvariant},
            {"препарат", kMasculine},
            {"не", kInvariant},
            {"с", kInvariant},
            {"по", kInvariant},
            {"применен", kNeuter},
            {"на", kInvariant},
            {"лечен", kNeuter},
            {"или", kInvariant},
            {"сниж", kVerbA},
            {"воспален", kNeuter},
            {"остр", kAdjective},
            {"инфекци", kFeminineI},
            {"хроническ", kAdjectiveK},
            {"после", kInvariant},
            {"до", kInvariant},
            {"спазм", kMasculine},
            {"отёк", kMasculine},
            {"действ", kNeuter},
            {"примен", kVerbYa},
            {"головн", kAdjective},
            {"температур", kFeminineA},
            {"заболеван", kNeuter},
            {"уменьш", kVerbA},
            {"доз", kFeminineA},
            {"печёночн", kAdjective},
            {"почечн", kAdjective},
            {"недостаточност", kFeminineSoft},
            {"синдром", kMasculine},
            {"пациент", kMasculine},
            {"давлен", kNeuter},
            {"артериальн", kAdjective},
            {"устран", kVerbYa},
            {"аллерги", kFeminineI},
            {"кашл", kMasculine},
            {"бронхит", kMasculine},
            {"гастрит", kMasculine},
            {"артрит", kMasculine},
            {"язв", kFeminineA},
            {"тошнот", kFeminineA},
            {"рвот", kFeminineA},
            {"мигрен", kFeminineSoft},
            {"сердечн", kAdjective},
            {"кишечн", kAdjective},
            {"желудочн", kAdjective},
            {"нарушен", kNeuter},
            {"облегч", kVerbA},
            {"подавл", kVerbYa},
            {"детск", kAdjectiveK},
            {"бактериальн", kAdjective},
            {"вирусн", kAdjective},
            {"кровотечен", kNeuter},
            {"головокружен", kNeuter},
            {"бессонниц", kFeminineA},
            {"слабост", kFeminineSoft},
            {"чувствительност", kFeminineSoft},
            {"беременност", kFeminineSoft},
            {"кров", kFeminineSoft},
            {"печен", kFeminineSoft},
            {"функци", kFeminineI},
            {"терапи", kFeminineI},
            {"цистит", kMasculine},
            {"дерматит", kMasculine},
            {"ринит", kMasculine},
            {"симптом", kMasculine},
            {"организм", kMasculine},
            {"курс", kMasculine},
            {"приём", kMasculine},
            {"раствор", kMasculine},
            {"компонент", kMasculine},
            {"эффект", kMasculine},
            {"метаболизм", kMasculine},
            {"мышечн", kAdjective},
            {"суточн", kAdjective},
            {"максимальн", kAdjective},
            {"нервн", kAdjective},
            {"кожн", kAdjective},
            {"лекарственн", kAdjective},
            {"побочн", kAdjective},
            {"аллергическ", kAdjectiveK},
            {"стенокарди", kFeminineI},
            {"аритми", kFeminineI},
            {"пневмони", kFeminineI},
            {"ангин", kFeminineA},
            {"экзем", kFeminineA},
            {"крапивниц", kFeminineA},
            {"остеохондроз", kMasculine},
            {"тромбоз", kMasculine},
            {"простатит", kMasculine},
            {"конъюнктивит", kMasculine},
            {"отит", kMasculine},
            {"синусит", kMasculine},
            {"фарингит", kMasculine},
            {"ларингит", kMasculine},
            {"пиелонефрит", kMasculine},
            {"туберкулёз", kMasculine},
            {"анеми", kFeminineI},
            {"подагр", kFeminineA},
            {"невралги", kFeminineI},
            {"депресси", kFeminineI},
            {"тревог", kFeminineA},
            {"ускор", kVerbYa},
        };
        for (const auto& [stem, paradigm] : words)
            real.push_back({Utf8ToCp1251(stem), paradigm});
        // 19 consonants times 5 vowels makes 95 syllables; AppendWord depends on exactly this
        // count when it reduces by 95.
        for (const char* c : {"б", "в", "г", "д", "з", "к", "л", "м", "н", "п", "р", "с", "т", "ф",
                              "х", "ц", "ч", "ш", "ж"}) {
            for (const char* v : {"а", "о", "у", "и", "е"})
                syllables.push_back(Utf8ToCp1251(std::string(c) + v));
        }
        // Eight stem ends, matching the reduction by 8 in AppendWord.
        stemEnds = Cp({"н", "т", "л", "р", "с", "к", "м", "д"});
    }
};

// Built on first use; C++11 makes the initialization of a function-local static thread-safe.
const WordTables& Tables() {
    static const WordTables t;
    return t;
}

// Made-up stems are numbered through a bijection onto syllable triples (the third may be left
// out) and a closing consonant, so that lemmas never share a stem.
constexpr std::uint64_t kStemSpace = 95ull * 95 * 96 * 8;
constexpr std::uint64_t kStemStride = 2'654'435'761ull % kStemSpace;  // coprime with it

// Lemmas beyond the real ones: the tail in which most words are met a few times.
constexpr size_t kLemmas = 150'000;
// The law of the lemmas and of the forms within a lemma.
constexpr double kLemmaZipf = 1.2;
// Used with 11 forms, the size of the largest ending pool.
constexpr double kFormZipf = 1.3;

Paradigm TailParadigm(std::uint64_t p) {
    // Ten entries, so a tail lemma is masculine 3 times in 10, neuter or adjective 2 in 10 each.
    static constexpr Paradigm kinds[] = {kMasculine,    kMasculine, kMasculine, kFeminineA,
                                         kFeminineSoft, kNeuter,    kNeuter,    kAdjective,
                                         kAdjective,    kVerbA};
    return kinds[p % (sizeof kinds / sizeof kinds[0])];
}

// Real lemmas use their listed stem. Any other lemma becomes a stem number and is spelled from it
// digit by digit in mixed radix. For the first tail lemma, p = 7, so the stem is syllable 7, then
// syllable 0 twice, then ending 0, with paradigm TailParadigm(1).
void AppendWord(std::string& out, size_t lemma, size_t form) {
    const WordTables& t = Tables();
    Paradigm paradigm;
    if (lemma < t.real.size()) {
        out += t.real[lemma].stem;
        paradigm = t.real[lemma].paradigm;
    } else {
        std::uint64_t p = ((lemma - t.real.size()) * kStemStride + 7) % kStemSpace;
        paradigm = TailParadigm(p / 7);
        out += t.syllables[p % 95];
        p /= 95;
        out += t.syllables[p % 95];
        p /= 95;
        // A digit of 95 stands for no third syllable, which gives the shorter stems.
        if (p % 96 < 95)
            out += t.syllables[p % 96];
        p /= 96;
        out += t.stemEnds[p % 8];
    }
    const Pool& endings = t.endings[paradigm];
    // The form is reduced modulo the paradigm's ending count, so any form index fits every
    // paradigm; kInvariant has one ending and always adds nothing.
    out += endings[form % endings.size()];
}

void AppendRandomWord(Rng& r, std::string& out) {
    // The rank counts the real lemmas first, so the most frequent words are real ones.
    const size_t lemma = ZipfRank(r, kLemmas, kLemmaZipf);
    const size_t form = ZipfRank(r, 11, kFormZipf);
    AppendWord(out, lemma, form);
}

struct Phrases {
    // Each unit starts with a space because it follows a number directly.
    Pool units = Cp({" мг", " мл", " мкг", " раза в сутки", " дней", " %"});
};

const Phrases& Phrase() {
    static const Phrases p;
    return p;
}

void AppendSentence(Rng& r, std::string& out) {
    const size_t start = out.size();
    // Each word is either a drawn word form or, 1 time in 30, a number from 1 to 1000 with a unit;
    // 1 separator in 9 is a comma.
    const int words = r.Between(4, 16);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            out += r.Below(9) == 0 ? ", " : " ";
        if (r.Below(30) == 0) {
            out += std::to_string(r.Between(1, 1000));
            out += Pick(r, Phrase().units);
            continue;
        }
        AppendRandomWord(r, out);
    }
    // Only the first byte of the sentence is raised; the sentence always has at least four words.
    if (start < out.size())
        out[start] = static_cast<char>(Cp1251Upper(static_cast<unsigned char>(out[start])));
    out += '.';
}

// A section's length in bytes: log-normal around `median`, as real sections are (most of a few
// lines, some of pages), bounded at twelve times the median.
size_t SectionLength(Rng& r, size_t median) {
    // Log-normal: the median times exp(0.75·N). With a median of 300 and N = 1 this gives about
    // 635 bytes, clamped into [20, 3600].
    const double x = static_cast<double>(median) * std::exp(0.75 * Normal(r));
    return static_cast<size_t>(std::clamp(x, 20.0, 12.0 * static_cast<double>(median)));
}

// A description text of about `length` bytes: sentences, some line breaks and emphasis.
void AppendText(Rng& r, std::string& out, size_t length) {
    const size_t start = out.size();
    // Whole sentences are appended until the length is reached, so the text runs past `length` by
    // up to one sentence.
    while (out.size() - start < length) {
        // Sentences are joined by "<br>" 1 time in 4 and by a space otherwise.
        if (out.size() > start)
            out += r.Below(4) == 0 ? "<br>" : " ";
        // One sentence in 10 is wrapped in <b>…</b>.
        if (r.Below(10) == 0) {
            out += "<b>";
            AppendSentence(r, out);
            out += "</b>";
        } else {
            AppendSentence(r, out);
        }
    }
}

// ---- Names ----

struct NameTables {
    // Onsets and vowels of Russian and Latin-derived trade names: names drawn from a few dozen
    // syllables would lie one letter apart, as real ones do not.
    Pool syllables = [] {
        // 32 onsets times 6 vowels, plus 12 bare syllables: 204 in all.
        Pool p;
        for (const char* onset : {"б",  "в",  "г",  "д",  "ж",  "з",  "к",  "л",  "м",  "н",  "п",
                                  "р",  "с",  "т",  "ф",  "х",  "ц",  "ч",  "ш",  "бр", "гр", "кр",
                                  "пр", "тр", "фл", "кл", "пл", "ст", "ск", "сп", "зв", "дл"}) {
            for (const char* vowel : {"а", "о", "у", "и", "е", "я"})
                p.push_back(Utf8ToCp1251(std::string(onset) + vowel));
        }
        for (const char* v : {"а", "о", "у", "и", "э", "ам", "ок", "ар", "ус", "ин", "ел", "от"})
            p.push_back(Utf8ToCp1251(v));
        return p;
    }();
    Pool codas = Cp({"н", "р", "л", "с", "м", "к", "т", "в", "ль", "рк", "нт", "ст"});
    Pool endings = Cp({"ин", "ол", "екс", "ан", "амид", "аза", "ил", "он", "ат", "ен", "ит", "ум",
                       "акс", "ифен", "ал", "ор", "ис", "а"});
    Pool innEndings =
        Cp({"амид", "азол", "прил", "сартан", "мицин", "профен", "статин", "оксацин", "дипин",
            "олол", "тидин", "празол", "циклин", "вир", "зепам", "тиазид", "парин", "фиброн"});
    Pool suffixes = Cp({" форте", " ретард", " плюс", " Нео", " Экспресс", " Лонг", " Мини",
                        " Кардио", " Актив", " Макс", " Дуо", " Рапид"});
    Pool forms =
        Cp({"таблетки", "таблетки, покрытые плёночной оболочкой", "капсулы", "раствор для инъекций",
            "сироп", "суспензия для приёма внутрь", "мазь для наружного применения", "гель",
            "капли глазные", "суппозитории ректальные", "порошок для приготовления раствора"});
    Pool groups = Cp({"Анальгетики ненаркотические",
                      "Нестероидные противовоспалительные средства",
                      "Антибиотики группы пенициллинов",
                      "Антибиотики-макролиды",
                      "Антигистаминные средства",
                      "Бета-адреноблокаторы",
                      "Блокаторы кальциевых каналов",
                      "Ингибиторы АПФ",
                      "Диуретики",
                      "Спазмолитики",
                      "Противовирусные средства",
                      "Противогрибковые средства",
                      "Ингибиторы протонного насоса",
                      "Антациды",
                      "Витамины и минеральные комплексы",
                      "Гиполипидемические средства",
                      "Антикоагулянты",
                      "Противокашлевые средства",
                      "Отхаркивающие средства",
                      "Седативные средства",
                      "Антидепрессанты",
                      "Противосудорожные средства",
                      "Глюкокортикостероиды",
                      "Гипогликемические средства",
                      "Ферментные препараты",
                      "Пробиотики",
                      "Антисептики",
                      "Местные анестетики",
                      "Венотоники",
                      "Гепатопротекторы"});
    Pool groupQualifiers = Cp({"для приёма внутрь", "для местного применения", "комбинированные",
                               "пролонгированного действия", "для детей", "в инъекционных формах"});
    Pool companyRoots =
        Cp({"Велта", "Норд", "Алтай", "Сибир", "Волга", "Ока", "Кедр", "Бирюза", "Полюс", "Север",
            "Ладога", "Урал", "Заря", "Мир", "Вектор", "Орион", "Каскад", "Радуга"});
    Pool companyKinds = Cp({"фарм", "мед", "био", "хим", "лек", "фито", "синтез"});
    Pool companyForms =
        Cp({"ООО «%»", "АО «%»", "% Фармасьютикалс", "% Лабораториз", "ЗАО «%»", "% Хелскэр"});
    Pool countries =
        Cp({"Россия", "Беларусь", "Казахстан", "Сербия", "Индия", "Словения", "Венгрия", "Польша"});
    Pool storage =
        Cp({"Хранить в сухом, защищённом от света месте при температуре не выше 25 °C.",
            "Хранить при температуре от 2 до 8 °C. Не замораживать.",
            "Хранить в недоступном для детей месте. Срок годности — 3 года.",
            "Хранить в оригинальной упаковке при температуре 15–25 °C.",
            "Срок годности — 2 года. После вскрытия флакона использовать в течение 28 дней."});
    std::string substance = Utf8ToCp1251("Активное вещество: ");
    std::string excipients =
        Utf8ToCp1251(" мг.<br>Вспомогательные вещества: лактоза, крахмал, магния стеарат.");
};

const NameTables& Names() {
    static const NameTables t;
    return t;
}

std::string Syllables(Rng& r) {
    const NameTables& t = Names();
    // u runs from 0 to 19: one syllable for 2 values, two for 11, three for 6 and four for 1.
    const size_t u = r.Below(20);
    const int parts = u < 2 ? 1 : u < 13 ? 2 : u < 19 ? 3 : 4;
    std::string n = Pick(r, t.syllables);
    // Mostly a closed first syllable: from open syllables alone, one name in eight had
    // another that differed only in its first letter, where real names seldom do.
    if (r.Below(4) != 0)
        n += Pick(r, t.codas);
    for (int i = 1; i < parts; ++i)
        n += Pick(r, t.syllables);
    return n;
}

// Names are drawn until one is new: real trade names are distinct but for a few repeats.
class NameBook {
  public:
    // Returns the first name not yet used. After 21 draws it returns the last name even if it
    // repeats, so the loop always ends.
    std::string Trade(Rng& r) {
        for (int attempt = 0;; ++attempt) {
            std::string n = Capitalized(Syllables(r) + Pick(r, Names().endings));
            // One trade name in six gets a suffix such as " форте".
            if (r.Below(6) == 0)
                n += Pick(r, Names().suffixes);
            if (used_.insert(n).second || attempt >= 20)
                return n;
        }
    }
    // Substance names and trade names share `used_`, so a substance is not named like an earlier
    // trade name unless the retries run out.
    std::string Substance(Rng& r) {
        for (int attempt = 0;; ++attempt) {
            std::string n = Capitalized(Syllables(r) + Pick(r, Names().innEndings));
            if (used_.insert(n).second || attempt >= 20)
                return n;
        }
    }

  private:
    std::unordered_set<std::string> used_;
};

constexpr char kF = kFieldSeparator;
// Synonyms listed in a row: the other trade names of its substance, up to this many.
constexpr int kMostSynonyms = 12;

}  // namespace

// One group per 60 preparations on top of 40, capped at 2000: 6000 preparations give 140 groups.
int GeneratedGroupCount(int preparations) {
    return std::min(2000, 40 + preparations / 60);
}
// One manufacturer per 40 preparations on top of 60: 6000 give 210. The floor of 10 only acts on
// negative counts.
int GeneratedManufacturerCount(int preparations) {
    return std::max(10, 60 + preparations / 40);
}

// Spells the word of a lemma rank and form index exactly as the packet texts do, so a caller can
// rebuild a word without drawing it.
std::string GeneratedWordForm(std::uint32_t lemma, std::uint32_t form) {
    std::string w;
    AppendWord(w, lemma, form);
    return w;
}

void GeneratePacketLines(const GeneratorOptions& o, const GeneratedLineSink& sink) {
    const NameTables& w = Names();
    // Every draw comes from this one generator in a fixed order; adding or reordering a draw
    // anywhere changes every line after it.
    Rng r(o.seed);
    // For packets before 4, manufacturer and group lines end with one more, empty, field.
    const std::string extra = o.packet < 4 ? std::string(1, kF) : std::string();
    const int groups = GeneratedGroupCount(o.preparations);
    const int makers = GeneratedManufacturerCount(o.preparations);
    // A few groups and manufacturers hold most preparations; which ones is shuffled so that
    // neither the first ids nor the first names are always the large ones.
    auto zipfId = [&r](int count, std::uint64_t salt) {
        // Draws a Zipf rank, then multiplies it and adds `salt` modulo `count`, so that the
        // frequent ids are not simply the first ones; ids are 1-based.
        const auto rank = static_cast<std::uint64_t>(ZipfRank(r, static_cast<size_t>(count), 1.0));
        return static_cast<int>((rank * 7919 + salt) % static_cast<std::uint64_t>(count)) + 1;
    };

    NameBook book;
    std::string line;
    int id = 0;
    while (id < o.preparations) {
        // A substance under one to thirty trade names (most under one or two), each listing the
        // others; now and then a trade name comes in two forms under the same name.
        const std::string inn = book.Substance(r);
        // From 1 to 30 names, mostly 1 or 2, and never more than the preparations still due, so
        // exactly o.preparations lines come out.
        const int size = std::min(o.preparations - id, static_cast<int>(ZipfRank(r, 30, 2.0)) + 1);
        std::vector<std::string> names;
        for (int k = 0; k < size; ++k) {
            // One later name in 100 repeats an earlier one; k > 0 makes sure there is an earlier
            // name to copy.
            if (k > 0 && r.Below(100) == 0)
                names.push_back(names[r.Below(names.size())]);
            else
                names.push_back(k == 0 && r.Below(3) == 0 ? inn : book.Trade(r));
        }
        // Drawn once per substance, so all its preparations share one group.
        const int group = zipfId(groups, 17);
        for (int k = 0; k < size; ++k) {
            ++id;
            std::string synonyms;
            int listed = 0;
            // Other names only: the row's own position and any name equal to its own are skipped,
            // and at most kMostSynonyms are listed.
            for (int j = 0; j < size && listed < kMostSynonyms; ++j) {
                if (j == k || names[static_cast<size_t>(j)] == names[static_cast<size_t>(k)])
                    continue;
                if (!synonyms.empty())
                    synonyms += ", ";
                synonyms += names[static_cast<size_t>(j)];
                ++listed;
            }
            std::string makersField;
            // One row in five gets two manufacturers, written as "[id]" joined by a comma; the two
            // ids may coincide.
            for (int m = r.Below(5) == 0 ? 2 : 1; m > 0; --m) {
                if (!makersField.empty())
                    makersField += ",";
                makersField += "[" + std::to_string(zipfId(makers, 101)) + "]";
            }
            line.clear();
            line += std::to_string(id) + kF + "0" + kF + names[static_cast<size_t>(k)] + kF +
                    synonyms + kF + "0" + kF;
            // The dose is a multiple of 5 from 5 to 500.
            line += w.substance + inn + " " + std::to_string(r.Between(1, 100) * 5) + w.excipients +
                    kF;                                                   // n1
            // Six text fields, each with its own median length.
            for (size_t median : {300u, 200u, 160u, 150u, 130u, 220u}) {  // n2 .. n7
                AppendText(r, line, SectionLength(r, median));
                line += kF;
            }
            line += Capitalized(Pick(r, w.forms)) + "." + kF;  // n8
            line += Pick(r, w.storage) + kF;                   // n9
            line += kF;                                        // n10
            line += makersField + kF;                          // n11
            line += std::to_string(group) + kF;                // n12
            line += inn + kF;                                  // n13
            AppendText(r, line, SectionLength(r, 100));        // n14
            line += kF;
            AppendText(r, line, SectionLength(r, 130));  // n15
            line += kF;
            // n16 stays empty; packet 2 has no group field.
            if (o.packet != 2)
                line += kF + ("-" + std::to_string(group));
            // `line` is cleared for the next row, so the sink must copy whatever it keeps.
            sink(0, line);
        }
    }
    // With no preparations the section still gets one empty line, the form an empty section takes
    // when it is read back.
    if (o.preparations <= 0)
        sink(0, {});

    // Manufacturers and groups come only after all the preparations, drawn from the same
    // generator.
    for (int m = 1; m <= makers; ++m) {
        std::string root = Pick(r, w.companyRoots) + Pick(r, w.companyKinds);
        std::string form = Pick(r, w.companyForms);
        // Every company form holds one '%', which the company's name replaces.
        form.replace(form.find('%'), 1, root);
        sink(1, std::to_string(m) + kF + form + " (" + Pick(r, w.countries) + ")" + extra);
    }
    for (int g = 1; g <= groups; ++g) {
        // The first 30 groups take the listed names; later ones reuse them with a qualifier and
        // their id, which keeps them distinct.
        std::string name = w.groups[static_cast<size_t>(g - 1) % w.groups.size()];
        if (g > static_cast<int>(w.groups.size()))
            name += " " + Pick(r, w.groupQualifiers) + " " + std::to_string(g);
        sink(2, std::to_string(g) + kF + name + extra);
    }
}

PacketContent GeneratePacket(const GeneratorOptions& o) {
    PacketContent c;
    c.number = o.packet;
    // At least one slot, since even zero preparations yield one line.
    c.preparations.reserve(static_cast<size_t>(std::max(1, o.preparations)));
    GeneratePacketLines(o, [&c](int section, std::string_view line) {
        auto& lines = section == 0 ? c.preparations : section == 1 ? c.manufacturers : c.groups;
        lines.emplace_back(line);
    });
    return c;
}

std::uint64_t WriteGeneratedPacket(const GeneratorOptions& o, const std::string& path, int level) {
    PacketFileWriter out(path, level);
    // The packet number opens the text, before the first section separator.
    out.Write(std::to_string(o.packet));
    int section = -1;
    GeneratePacketLines(o, [&](int s, std::string_view line) {
        // A change of section writes 0x01, otherwise 0x02. The first line (section is still -1)
        // therefore puts 0x01 after the number: "3", then "\x01" and the first preparation, then
        // "\x02" and the next one.
        out.Write(std::string_view(s == section ? &kLineSeparator : &kSectionSeparator, 1));
        section = s;
        out.Write(line);
    });
    // Without Finish the stream has no end marker and the reader refuses the file as cut short.
    out.Finish();
    // Returns the bytes of text before compression, not the size of the file.
    return out.TextBytes();
}

}  // namespace orv
