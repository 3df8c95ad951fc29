/*
 * Tests the taken-together check. FindMentions scans each preparation's interaction section for
 * another preparation's trade name, synonym, INN or group, in their word forms, and reports each
 * match with its passage. The TakenTogether fixture builds a six-preparation reference in SetUp.
 * Load opens it and loads each code in turn, and Lines flattens the report to one string per
 * mention so whole results can be compared exactly. Further tests cover the HTML from
 * TakenTogetherHtml, repeated and unknown codes, bounds on huge sections, and the interactions
 * command.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/reference.h"
#include "search/interactions.h"
#include "support/described_reference.h"
#include "support/run_command.h"
#include "util/error.h"
#include "words/word_forms.h"

using namespace orv;
using orv::test::DescribedReference;

namespace {

// Six preparations whose interaction sections name each other by trade name, INN and group, in
// several cases, beside words that look like a name and must not count: "мир" for the trade
// name "Мир", "аскорбиновая кислота" beside aspirin's "кислота", "соли магния" beside the
// antacid's "магния гидроксид".
class TakenTogether : public ::testing::Test {
  protected:
    // The "n12" values below are these group ids, so each preparation belongs to one group and can
    // be named through it.
    void SetUp() override {
        fx.AddGroup(1, "Нестероидные противовоспалительные средства");
        fx.AddGroup(2, "Антикоагулянты");
        fx.AddGroup(3, "Антациды");
        fx.AddGroup(4, "Антибиотики");
        // The arguments are code, trade name, comma-separated synonyms and fields: "n13" holds the
        // INN and "n4" the searched interaction section. Its last sentence, with "мире", must not
        // count as a mention of "Мир".
        fx.AddDescribed(1, "Аспирин", "Тромбо АСС",
                        {{"n12", "1"},
                         {"n13", "Ацетилсалициловая кислота"},
                         {"n4",
                          "Усиливает действие антикоагулянтов. Ибупрофен ослабляет антиагрегантное "
                          "действие.<br>Во всём мире его принимают чаще других средств."}});
        // Its section names aspirin by INN in the instrumental case and by the abbreviation of its
        // group, and names warfarin's group in the genitive plural.
        fx.AddDescribed(
            2, "Нурофен", "Ибупрофен, МИГ 400",
            {{"n12", "1"},
             {"n13", "Ибупрофен"},
             {"n4",
              "Одновременный приём с ацетилсалициловой кислотой и другими НПВС повышает "
              "риск побочных эффектов. Усиливает действие непрямых антикоагулянтов."}});
        // "Аскорбиновая кислота" must not match aspirin's INN through the shared "кислота". The
        // entity-quoted "мира" must not count as "Мир"; only the capitalised "Мир" in parentheses
        // does.
        fx.AddDescribed(3, "Варфарин", "",
                        {{"n12", "2"},
                         {"n13", "Варфарин натрия"},
                         {"n4",
                          "Нестероидные противовоспалительные препараты усиливают действие "
                          "варфарина. Аскорбиновая кислота в больших дозах ослабляет его. Сорбенты "
                          "(например, Мир) снижают всасывание. Нет мира без &laquo;мира&raquo;."}});
        // With no section, Мир can be mentioned but never mentions; it shows up in
        // report.withoutSection.
        fx.AddDescribed(4, "Мир", "", {});  // no INN, no group, no interaction section
        fx.AddDescribed(
            5, "Алмагель", "",
            {{"n12", "3"},
             {"n13", "Алгелдрат + магния гидроксид"},
             {"n4", "Снижает всасывание антибиотиков (тетрациклинов, фторхинолонов)."}});
        // "Соли магния" must not match Алмагель's "магния гидроксид", while "гидроксид магния",
        // the same words in reverse order, does.
        fx.AddDescribed(6, "Ципролет", "",
                        {{"n12", "4"},
                         {"n13", "Ципрофлоксацин"},
                         {"n4",
                          "Антациды, содержащие гидроксид магния, снижают всасывание "
                          "ципрофлоксацина. Соли магния и кальция замедляют всасывание."}});
    }

    // A fresh Reference is opened on the fixture directory at each call.
    std::vector<TakenPreparation> Load(const std::vector<std::int64_t>& ids) {
        Reference ref(fx.dir.str());
        std::vector<TakenPreparation> set;
        for (std::int64_t id : ids)
            set.push_back(LoadTakenPreparation(ref, id));
        return set;
    }

    // One line a mention: "A>B how | passage".
    std::vector<std::string> Lines(const std::vector<std::int64_t>& ids) {
        const auto set = Load(ids);
        // m.from and m.to are indices into set, not codes, hence the id lookups below. Each mark
        // becomes a description such as "группа «…»", joined by "; ".
        const TakenTogetherReport report = FindMentions(set, WordForms::Shared());
        std::vector<std::string> lines;
        for (const Mention& m : report.mentions) {
            std::string how;
            for (const MentionMark& mark : m.marks)
                how += (how.empty() ? "" : "; ") + MarkDescription(m, mark);
            lines.push_back(std::to_string(set[m.from].id) + ">" + std::to_string(set[m.to].id) +
                            " " + how + " | " + m.passage);
        }
        return lines;
    }

    DescribedReference fx;
};

TEST_F(TakenTogether, FindsNamesSubstancesAndGroupsInTheirWordForms) {
    // The list is compared whole, so it also fixes the order of mentions and rules out extra ones.
    // Nothing comes from "мире", the ascorbic acid or the quoted "мира", and one passage naming
    // the NSAID group yields a mention of both members.
    EXPECT_EQ(Lines({1, 2, 3, 4}),
              (std::vector<std::string>{
                  "1>2 синоним «Ибупрофен» | Ибупрофен ослабляет антиагрегантное действие.",
                  "1>3 группа «антикоагулянтов» | Усиливает действие антикоагулянтов.",
                  "2>1 МНН «ацетилсалициловой»; группа «НПВС» | Одновременный приём с "
                  "ацетилсалициловой кислотой и другими НПВС повышает риск побочных эффектов.",
                  "2>3 группа «антикоагулянтов» | Усиливает действие непрямых антикоагулянтов.",
                  "3>1 группа «Нестероидные противовоспалительные препараты» | Нестероидные "
                  "противовоспалительные препараты усиливают действие варфарина.",
                  "3>2 группа «Нестероидные противовоспалительные препараты» | Нестероидные "
                  "противовоспалительные препараты усиливают действие варфарина.",
                  "3>4 название «Мир» | Сорбенты (например, Мир) снижают всасывание.",
              }));
}

TEST_F(TakenTogether, AntacidsAndAntibioticsNameEachOther) {
    // The first passage names the antibiotics group. Ципролет's "Соли магния" sentence yields
    // nothing, while its first sentence carries both a group mark and an INN mark.
    EXPECT_EQ(Lines({5, 6}),
              (std::vector<std::string>{
                  "5>6 группа «антибиотиков» | Снижает всасывание антибиотиков (тетрациклинов, "
                  "фторхинолонов).",
                  "6>5 группа «Антациды»; МНН «гидроксид магния» | Антациды, содержащие "
                  "гидроксид магния, снижают всасывание ципрофлоксацина.",
              }));
}

TEST_F(TakenTogether, NoMentionSaysSoAndClaimsNoSafety) {
    const auto set = Load({4, 5});
    const TakenTogetherReport report = FindMentions(set, WordForms::Shared());
    EXPECT_TRUE(report.mentions.empty());
    // Index 0 of this set is Мир, the preparation without an interaction section.
    EXPECT_EQ(report.withoutSection, (std::vector<std::size_t>{0}));
    const std::string html = TakenTogetherHtml(set, report);
    EXPECT_NE(html.find(kNoMentionsText), std::string::npos);
    EXPECT_NE(html.find("нет раздела «Взаимодействие»"), std::string::npos);
    // The one word of safety is the one that disclaims it.
    const std::string disclaimer = "Это не оценка безопасности";
    ASSERT_NE(html.find(disclaimer), std::string::npos);
    // find equals rfind only when the stem occurs at most once. The next check places that one
    // occurrence inside the disclaimer.
    EXPECT_EQ(html.find("безопас"), html.rfind("безопас"));
    EXPECT_EQ(html.find("безопас"), html.find(disclaimer) + disclaimer.find("безопас"));
}

TEST_F(TakenTogether, OnePreparationTwiceIsOne) {
    // Repeated codes collapse, so {1, 1, 2, 2} gives the two mentions 1>2 and 2>1, the same as {1,
    // 2}.
    EXPECT_EQ(Lines({1, 1, 2, 2}).size(), 2u);
    // Нурофен's section names only other preparations, so with itself listed twice nothing is
    // found.
    EXPECT_TRUE(Lines({2, 2}).empty());  // never mentions itself
}

TEST_F(TakenTogether, UnknownCodeIsNamed) {
    try {
        Load({1, 777});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Препарат с кодом 777 не найден");
    }
}

TEST_F(TakenTogether, HighlightsAndEscapesInTheReport) {
    auto set = Load({1, 2});
    // The name is changed after loading to check that names are HTML-escaped in the report.
    set[0].name = "Аспирин <b>";
    const std::string html = TakenTogetherHtml(set, FindMentions(set, WordForms::Shared()));
    EXPECT_NE(html.find("из описания «Аспирин &lt;b&gt;»: "), std::string::npos);
    // The matched word is bolded inside the report's own span, so markup appears only where the
    // report adds it.
    EXPECT_NE(html.find("<b>Ибупрофен</b></span> ослабляет"), std::string::npos);
    EXPECT_EQ(html.find(kNoMentionsText), std::string::npos);
}

// A megabyte of section: one endless sentence is cut around its mention, and a pair that
// matches thousands of times is quoted a bounded number of times with the rest counted.
TEST_F(TakenTogether, HugeSectionsAreBounded) {
    auto set = Load({1, 2});
    std::string endless;
    // Roughly a megabyte with no full stop, so the passage cannot be taken as a whole sentence and
    // must be cut around the mention.
    while (endless.size() < 1'000'000)
        endless += "слово за словом, ";
    // The only mention of Нурофен's INN is in the genitive, in the middle of two such megabytes.
    set[0].interactions = endless + "ибупрофена тоже" + endless;
    std::string many;
    while (many.size() < 1'000'000)
        many += "Ацетилсалициловая кислота усиливает. ";
    set[1].interactions = many;
    const TakenTogetherReport report = FindMentions(set, WordForms::Shared());
    // One cut passage for 1>2, plus kMaxPassagesPerPair passages quoted for 2>1; the remaining
    // matches are counted instead.
    ASSERT_EQ(report.mentions.size(), 1 + kMaxPassagesPerPair);
    const Mention& cut = report.mentions.front();
    // The passage may exceed kMaxPassageBytes only by an ellipsis at each cut end.
    EXPECT_LE(cut.passage.size(), kMaxPassageBytes + 2 * std::string("…").size());
    ASSERT_EQ(cut.marks.size(), 1u);
    EXPECT_EQ(MarkDescription(cut, cut.marks[0]), "МНН «ибупрофена»");
    // "…" is three bytes in UTF-8, so the first three bytes are the leading ellipsis.
    EXPECT_EQ(cut.passage.substr(0, 3), "…");
    // A single entry in report.cuts stands for the one pair with more matches than were quoted;
    // its left count exceeds ten thousand.
    ASSERT_EQ(report.cuts.size(), 1u);
    EXPECT_GT(report.cuts[0].left, 10'000u);
}

TEST_F(TakenTogether, CommandLinePrintsOneLineAPassage) {
    // Runs the interactions command against the fixture directory with the given codes and returns
    // exit code, stdout and stderr.
    const auto run = [&](const std::vector<std::string>& codes) {
        std::vector<std::string> args{"interactions", "--dir", fx.dir.str()};
        args.insert(args.end(), codes.begin(), codes.end());
        return orv::test::RunCommand(orv::test::CliCommandLine(args));
    };
    auto r = run({"5", "6"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each line is from-code, to-code, marks and passage, separated by tabs.
    EXPECT_EQ(r.out,
              "5\t6\tгруппа «антибиотиков»\tСнижает всасывание антибиотиков (тетрациклинов, "
              "фторхинолонов).\n"
              "6\t5\tгруппа «Антациды»; МНН «гидроксид магния»\tАнтациды, содержащие гидроксид "
              "магния, снижают всасывание ципрофлоксацина.\n");
    r = run({"4", "5"});
    EXPECT_EQ(r.code, 0);
    // With no mentions the command still exits 0 and prints kNoMentionsText; the note about the
    // missing section goes to stderr.
    EXPECT_EQ(r.out, std::string(kNoMentionsText) + "\n");
    EXPECT_NE(r.err.find("нет раздела «Взаимодействие»"), std::string::npos);
    r = run({"5", "777"});
    // An unknown code exits with 1. A repeated or non-numeric code exits with 2, even though Load
    // itself accepts repeats.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Препарат с кодом 777 не найден"), std::string::npos);
    r = run({"5", "5"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("указан дважды"), std::string::npos);
    r = run({"5", "x"});
    EXPECT_EQ(r.code, 2);
}

}  // namespace
