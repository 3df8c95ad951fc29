// Word forms: the pair table (one word a line with its forms), different words that must stay
// apart, what the fleeting-vowel rule merges, and the splitting of texts into words.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "words/dictionary_reach.h"
#include "words/word_forms.h"

using namespace orv;

namespace {

// The words of each line of a data file, lines starting with "#" skipped.
std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
    std::ifstream in(std::string(ORVANTA_SOURCE_DIR) + "/tests/data/words/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> words;
        for (const TextWord& w : SplitWords(line))
            words.push_back(w.folded);
        lines.push_back(words);
    }
    return lines;
}

WordForms& WithDictionary() {
    static WordForms forms(FindRussianDictionary());
    return forms;
}

std::string Joined(const std::set<std::string>& s) {
    std::string out;
    for (const auto& w : s)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

}  // namespace

TEST(WordForms, EveryFormOfAWordGivesItsForm) {
    WordForms& forms = WithDictionary();
    if (!forms.HasDictionary())
        GTEST_SKIP() << "hunspell-ru is not installed";
    std::map<std::string, std::set<std::string>> owners;  // form -> first words of the lines
    for (const auto& line : ReadTable("word_forms.txt")) {
        const std::string form = forms.FormOf(line.front());
        for (const std::string& w : line)
            EXPECT_EQ(forms.FormOf(w), form) << w << " (" << line.front() << ")";
        owners[form].insert(line.front());
    }
    for (const auto& [form, words] : owners)
        EXPECT_EQ(words.size(), 1u) << "«" << form << "» merges " << Joined(words);
}

// What the rule alone merges: words of different lines whose stems differ but whose forms
// meet once the rule drops a vowel. Measured on both tables: the words of a line of the pair
// table are one word, each word of the other table one of its own.
TEST(WordForms, TheFleetingVowelRuleMergesNoDifferentWordsOfTheTables) {
    WordForms& forms = WithDictionary();
    std::vector<std::pair<std::string, std::string>> words;  // word, the word it is a form of
    for (const auto& l : ReadTable("word_forms.txt")) {
        for (const std::string& w : l)
            words.emplace_back(w, l.front());
    }
    for (const auto& l : ReadTable("different_words.txt")) {
        for (const std::string& w : l)
            words.emplace_back(w, w);
    }
    std::set<std::string> merges;
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t j = i + 1; j < words.size(); ++j) {
            const auto& [a, la] = words[i];
            const auto& [b, lb] = words[j];
            if (la != lb && forms.StemOf(a) != forms.StemOf(b) &&
                forms.FormOf(a) == forms.FormOf(b))
                merges.insert(a + "/" + b);
        }
    }
    EXPECT_TRUE(merges.empty()) << "the rule merges " << Joined(merges);
    RecordProperty("rule_merges", static_cast<int>(merges.size()));
}

TEST(WordForms, FormsOfDifferentWordsDoNotMeet) {
    for (bool dictionary : {true, false}) {
        WordForms forms(dictionary ? FindRussianDictionary() : std::string());
        for (const auto& pair : ReadTable("different_words.txt")) {
            ASSERT_EQ(pair.size(), 2u);
            EXPECT_NE(forms.FormOf(pair[0]), forms.FormOf(pair[1]))
                << pair[0] << " / " << pair[1] << (dictionary ? "" : " (without the dictionary)");
        }
    }
}

// Without the dictionary the stemmer and the rule still join the forms of a fleeting vowel,
// and the forms carry another mark, so an index made with the dictionary is made anew.
TEST(WordForms, WithoutTheDictionaryTheStemmerAndTheRuleStillJoinForms) {
    WordForms forms{std::string()};
    EXPECT_FALSE(forms.HasDictionary());
    for (const char* w : {"кашля", "кашлем", "кашле"})
        EXPECT_EQ(forms.FormOf(w), forms.FormOf("кашель")) << w;
    EXPECT_EQ(forms.FormOf("боли"), forms.FormOf("болью"));
    if (WithDictionary().HasDictionary()) {
        EXPECT_NE(forms.Mark(), WithDictionary().Mark());
    }
}

TEST(WordForms, TheRuleDropsOnlyAVowelBetweenTheLastConsonants) {
    const struct {
        const char* stem;
        const char* form;
    } cases[] = {
        {"кашел", "кашл"},    {"кусок", "куск"}, {"отец", "отц"}, {"ветер", "ветр"},
        {"бол", "бол"},       {"бел", "бел"},    {"мел", "мел"},  {"лечен", "лечн"},
        {"аллерг", "аллерг"}, {"отеа", "отеа"},  {"оек", "оек"},  {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropFleetingVowel(c.stem), c.form) << c.stem;
}

TEST(WordForms, TextsSplitIntoFoldedWords) {
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += "ж";
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"При КАШЛЕ, от кашля!", {"при", "кашле", "от", "кашля"}},
        {"Ёлка и ёж", {"елка", "и", "еж"}},
        {"кто-то; α-токоферол", {"кто", "то", "α", "токоферол"}},
        {"Витамин B12 (500 мкг), pH 7,4", {"витамин", "b12", "500", "мкг", "ph", "7", "4"}},
        {"  \r\n\t", {}},
        {thousand + " и", {std::string(thousand, 0, kMaxWordChars * 2), "и"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const TextWord& w : SplitWords(c.text))
            got.push_back(w.folded);
        EXPECT_EQ(got, c.words) << c.text;
    }
    // A word's place is its bytes in the text.
    const std::string text = "от кашля";
    const auto words = SplitWords(text);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(text.substr(words[1].begin, words[1].end - words[1].begin), "кашля");
}

TEST(WordForms, LatinDigitsAndYoHaveOneFormEach) {
    WordForms& forms = WithDictionary();
    EXPECT_EQ(forms.FormOf("b12"), "b12");
    EXPECT_EQ(forms.FormOf("500"), "500");
    EXPECT_EQ(forms.FormsOf("Приём"), forms.FormsOf("прием"));
    EXPECT_EQ(forms.FormsOf("ОТЁКИ"), forms.FormsOf("отек"));
    EXPECT_EQ(forms.FormsOf("кашель, кашля и кашлем").size(), 2u);  // "и" and one form
}

// The dictionary is asked only about words it may know. A tiny dictionary in its own files:
// a rule that cuts letters off ("день" -> "дн"), one that cuts a fleeting vowel ("кусок" ->
// "куск"), a capital, a "ё" in a word and in an ending. Every word the rules make must get
// through, folded as the texts are (a word turned away keeps its own form, not its lemma's).
TEST(DictionaryReach, LetsThroughEveryWordTheRulesMakeAndTurnsTheRestAway) {
    orv::test::TempDir dir;
    const std::string aff = dir.file("ru.aff"), dic = dir.file("ru.dic");
    const std::string rules =
        "SET UTF-8\nSFX A Y 2\nSFX A   ень  ня   ень\nSFX A   ок   ка   ок\n"
        "SFX B Y 1\nSFX B   0    ём   .\n";
    std::ofstream(aff) << rules;
    std::ofstream(dic) << "3\nдень/A\nКусок/A\nёж/B\n";
    const DictionaryReach reach = DictionaryReach::Read(dic, aff);
    ASSERT_TRUE(reach.Known());
    const struct {
        const char* word;
        bool may;
    } cases[] = {
        {"день", true}, {"дня", true},        {"кусок", true}, {"куска", true},
        {"еж", true},   {"ежем", true},       {"дн", false},   {"куск", false},
        {"ежа", false}, {"сорилотия", false}, {"", false},     {"днями", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reach.MayKnow(c.word), c.may) << c.word;
    EXPECT_TRUE(reach.MayHoldYo(U"ежем", 0));  // the word's own "ё"
    EXPECT_TRUE(reach.MayHoldYo(U"ежем", 2));  // the ending's
    EXPECT_FALSE(reach.MayHoldYo(U"день", 1));

    // Files it does not understand (here prefixes) let every word through.
    std::ofstream(aff) << rules << "PFX C Y 1\nPFX C 0 не .\n";
    const DictionaryReach other = DictionaryReach::Read(dic, aff);
    EXPECT_FALSE(other.Known());
    EXPECT_TRUE(other.MayKnow("сорилотия"));
    EXPECT_TRUE(DictionaryReach::Read(dir.file("none.dic"), aff).MayKnow("сорилотия"));
}

// With the real dictionary, asking it only about the words it may know gives every word of
// the tables the same form as asking it about every word.
TEST(DictionaryReach, TheFormsAreThoseOfAskingAboutEveryWord) {
    if (!WithDictionary().HasDictionary())
        GTEST_SKIP() << "hunspell-ru is not installed";
    WordForms every(FindRussianDictionary(), WordForms::Lookups::EveryWord);
    for (const char* table : {"word_forms.txt", "different_words.txt"}) {
        for (const auto& line : ReadTable(table)) {
            for (const std::string& w : line)
                EXPECT_EQ(WithDictionary().FormOf(w), every.FormOf(w)) << w;
        }
    }
}
