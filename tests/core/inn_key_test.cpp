/*
 * Tests InnKey, which turns a substance (INN) text into a comparison key, and InnDisplayText and
 * CutQuoted, which shorten text for display. Pairs read from a data file check that two texts get
 * the same nonempty key exactly when the file marks them "same". The other tests check several
 * more rules: texts naming no substance get an empty key, salt and cation words leave a base's key
 * unchanged, distinct bases never share a key, and a combination keys alike in any order and with
 * any separator. The random cases use fixed seeds, so every run sees the same inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "util/inn_key.h"

using namespace orv;

namespace {

// One row of the data file: its line number for failure messages, whether the two texts should
// join, and the two texts.
struct Pair {
    int line = 0;
    bool same = false;
    std::string first, second;
};

// tests/data/inn_pairs.tsv: "same" or "different", a tab, one INN text, a tab, the other.
std::vector<Pair> ReadPairs() {
    // If the file cannot be opened, the loop reads nothing, and the ASSERT_FALSE on an empty
    // result in the test reports it.
    std::ifstream in(std::string(ORVANTA_SOURCE_DIR) + "/tests/data/inn_pairs.tsv");
    std::vector<Pair> pairs;
    std::string text;
    // The counter advances on every physical line, skipped blank and '#' lines included, so
    // messages point at the real line of the file.
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text.front() == '#')
            continue;
        std::istringstream fields(text);
        Pair p;
        std::string verdict;
        // A missing field leaves its string empty; the EXPECT_FALSE below reports it, but the row
        // is still kept and tested.
        std::getline(fields, verdict, '\t');
        std::getline(fields, p.first, '\t');
        std::getline(fields, p.second, '\t');
        EXPECT_TRUE(verdict == "same" || verdict == "different") << "line " << line;
        EXPECT_FALSE(p.first.empty() || p.second.empty()) << "line " << line;
        p.line = line;
        // Any verdict other than "same" counts as "different", once the expectation above has
        // flagged it.
        p.same = verdict == "same";
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Two texts join when they key alike and name a substance at all.
bool Joined(const std::string& a, const std::string& b) {
    const std::string key = InnKey(a);
    // The emptiness check stops two texts that both name no substance from joining on their shared
    // empty key.
    return !key.empty() && key == InnKey(b);
}

}  // namespace

// Both directions are checked: a "same" pair must join and a "different" one must not. The message
// prints each text with its key in brackets, so a failure shows where the keys part.
TEST(InnKey, RealPairsJoinExactlyWhenTheSubstanceIsTheSame) {
    const std::vector<Pair> pairs = ReadPairs();
    // Guards against a missing or wholly commented-out data file passing with no pairs checked.
    ASSERT_FALSE(pairs.empty());
    for (const Pair& p : pairs) {
        EXPECT_EQ(Joined(p.first, p.second), p.same)
            << "inn_pairs.tsv:" << p.line << " «" << p.first << "» [" << InnKey(p.first) << "] / «"
            << p.second << "» [" << InnKey(p.second) << "]";
    }
}

TEST(InnKey, TextsThatNameNoSubstanceHaveNoKey) {
    // Blank text, markup alone, punctuation, a lone cation word, a dose, a hydrate word and a
    // parenthesised hydrate all name no substance.
    for (const char* inn : {"", "   <br> ", "- + ,", "калия", "<i>Натрия</i>", "200 мг",
                            "моногидрат", "(в виде тригидрата)"})
        EXPECT_EQ(InnKey(inn), "") << inn;
    // ...and a neighbour's salt word cut off by a comma does not make a component of its own
    EXPECT_EQ(InnKey("Тиоктовая кислота; натрия"), InnKey("Тиоктовая кислота"));
}

// Bases the tables do not know, each with its genitive, and the salt words that follow them.
struct Base {
    const char* nominative;
    const char* genitive;
};
// For each base, the nominative must have a nonempty key. The genitive, each salt after the
// genitive and each cation after the nominative must all give that same key.
constexpr Base kBases[] = {
    {"Метформин", "Метформина"},
    {"Бромгексин", "Бромгексина"},
    {"Амброксол", "Амброксола"},
    {"Папаверин", "Папаверина"},
    {"Дротаверин", "Дротаверина"},
    {"Омепразол", "Омепразола"},
    {"Эзомепразол", "Эзомепразола"},
    {"Преднизолон", "Преднизолона"},
    {"Метилпреднизолон", "Метилпреднизолона"},
    {"Цетиризин", "Цетиризина"},
    {"Левоцетиризин", "Левоцетиризина"},
    {"Ипратропий", "Ипратропия"},
    {"Тиотропий", "Тиотропия"},
    {"Бетаметазон", "Бетаметазона"},
    {"Беклометазон", "Беклометазона"},
    {"Лидокаин", "Лидокаина"},
    {"Прокаин", "Прокаина"},
    {"Эналаприл", "Эналаприла"},
    {"Эналаприлат", "Эналаприлата"},
    {"Хлоргексидин", "Хлоргексидина"},
};
// Two entries span two words, so salts longer than one word are covered as well.
constexpr const char* kSaltsAfterGenitive[] = {
    "гидрохлорид", "гидробромид", "сульфат",        "малеат",       "фумарат",    "безилат",
    "мезилат",     "тартрат",     "дипропионат",    "ацетат",       "биглюконат", "бромид",
    "тригидрат",   "фосфат",      "натриевая соль", "натрия фосфат"};
// These follow the nominative form, as in "Метформин натрия", unlike the salts, which follow the
// genitive.
constexpr const char* kCationsAfterNominative[] = {"натрия", "калия", "кальция", "магния"};

TEST(InnKey, ASaltWordKeepsItsBaseAndNeverJoinsTwoBases) {
    std::vector<std::string> keys;
    for (const Base& b : kBases) {
        const std::string key = InnKey(b.nominative);
        ASSERT_FALSE(key.empty()) << b.nominative;
        EXPECT_EQ(InnKey(b.genitive), key) << b.genitive;
        for (const char* salt : kSaltsAfterGenitive)
            EXPECT_EQ(InnKey(std::string(b.genitive) + " " + salt), key) << b.genitive << salt;
        for (const char* cation : kCationsAfterNominative)
            EXPECT_EQ(InnKey(std::string(b.nominative) + " " + cation), key) << cation;
        keys.push_back(key);
    }
    // Sorting puts equal keys side by side, so adjacent_find finding no equal neighbours proves
    // all twenty keys are distinct.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "two bases share a key";
}

// Made-up organic names the tables cannot know: each keeps a key of its own, whatever salt or
// metal follows it.
TEST(InnKey, AnUnknownNameIsKeptAndNeverJoinsAnother) {
    // Each name is two or three syllables followed by one ending, e.g. "ла" + "ми" + "нол" gives
    // "ламинол".
    const char* const syllables[] = {"ла", "ми", "то", "ре", "фе", "зо", "ни", "ка", "про", "ци"};
    const char* const endings[] = {"нол", "зин", "тан", "мил", "прам", "флор", "кон"};
    // The fixed seed makes the 300 names the same on every run, so any failure reproduces.
    std::mt19937 rng(3535);
    std::map<std::string, std::string> nameOfKey;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        for (int n = 2 + static_cast<int>(rng() % 2); n > 0; --n)
            name += syllables[rng() % std::size(syllables)];
        name += endings[rng() % std::size(endings)];
        const std::string key = InnKey(name);
        ASSERT_FALSE(key.empty()) << name;
        // Half the time the genitive is formed by adding "а" and a salt follows; otherwise the
        // bare name takes a cation.
        const std::string salted =
            rng() % 2
                ? name + "а " + kSaltsAfterGenitive[rng() % std::size(kSaltsAfterGenitive)]
                : name + " " + kCationsAfterNominative[rng() % std::size(kCationsAfterNominative)];
        EXPECT_EQ(InnKey(salted), key) << salted;
        // A name may be generated twice, and emplace then returns the earlier entry. That is fine
        // when the stored name is the same; a different name under the same key means two bases
        // were joined.
        const auto [it, added] = nameOfKey.emplace(key, name);
        EXPECT_TRUE(added || it->second == name) << name << " and " << it->second << ": " << key;
    }
}

TEST(InnKey, ACombinationKeysAlikeInEveryOrderAndSpelling) {
    // The parts mix genitive and nominative, a dose, markup, cation-first and acid-first word
    // orders, and shared cation words such as "Калия", so the key must see past all of these.
    const std::vector<std::string> parts = {"Амоксициллина тригидрат",
                                            "Калия клавуланат",
                                            "Парацетамол 500 мг",
                                            "Кофеин",
                                            "Ацетилсалициловой кислоты",
                                            "Магния гидроксид",
                                            "Бетаметазона дипропионат",
                                            "Гентамицин",
                                            "<b>Клотримазол</b>",
                                            "Натрия хлорид",
                                            "Калия хлорид",
                                            "Лозартан калия",
                                            "Кислота аскорбиновая",
                                            "Рутозид"};
    const char* const separators[] = {" + ", "+", ", ", "; ", " / "};
    std::mt19937 rng(35);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> chosen = parts;
        std::shuffle(chosen.begin(), chosen.end(), rng);
        // 2 + rng() % 3 keeps two to four parts of the shuffled list.
        chosen.resize(2 + rng() % 3);
        // next_permutation visits every order only when it starts from the sorted one; four parts
        // give 24 texts in a round.
        std::sort(chosen.begin(), chosen.end());
        std::string expected;
        do {
            std::string text;
            for (const std::string& p : chosen)
                text += (text.empty() ? "" : separators[rng() % 5]) + p;
            const std::string key = InnKey(text);
            // The first order's key becomes the reference that every later order and spelling must
            // equal.
            if (expected.empty())
                expected = key;
            EXPECT_EQ(key, expected) << text;
        } while (std::next_permutation(chosen.begin(), chosen.end()));
        // A key of two or more components contains " + ", so finding it shows that the combination
        // was not reduced to a single part.
        EXPECT_NE(expected.find(" + "), std::string::npos) << "parts lost: " << expected;
    }
}

TEST(InnKey, DisplayTextIsPlainAndBounded) {
    // Tags are dropped, runs of spaces become one, and both ends are trimmed.
    EXPECT_EQ(InnDisplayText(" <b>Метамизол</b>   натрия<br>"), "Метамизол натрия");
    const std::string longInn(300, 'x');
    const std::string shown = InnDisplayText(longInn);
    // A 300-character text is cut to its first 100 characters plus an ellipsis.
    EXPECT_EQ(shown, std::string(100, 'x') + "…");
    // The limit counts characters, not bytes: "ёж" is two characters but four UTF-8 bytes. A limit
    // equal to the length leaves the text whole, with no ellipsis.
    EXPECT_EQ(CutQuoted("ёжик", 2), "ёж…");
    EXPECT_EQ(CutQuoted("ёжик", 4), "ёжик");
}
