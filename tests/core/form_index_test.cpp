// The word-form index and the search inside the descriptions: written by the packet engine in
// step with the rows, built by the schema upgrade and by `reindex`, searched per section, the
// universal search's fallback, the marks on the page, and bad input.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "db/form_index.h"
#include "db/reference.h"
#include "display/highlight.h"
#include "search/quick_filter.h"
#include "search/text_search.h"
#include "support/fixture_reference.h"
#include "support/packet_builder.h"
#include "support/run_command.h"
#include "update/packet_engine.h"
#include "util/cp1251.h"
#include "util/text.h"
#include "words/word_forms.h"

using namespace orv;
using orv::test::FixtureReference;
using orv::test::PrepLine;
using orv::test::WritePacket;

namespace {

// Field positions of a preparation line.
constexpr int kN3 = 8, kN5 = 10, kN6 = 11;

void Install(Reference& ref, const std::string& path) {
    auto run = ApplyPacket(ref, path);
    while (run->Running())
        run->Tick(std::chrono::milliseconds(50));
    ASSERT_EQ(run->CurrentState(), PacketRun::State::Completed);
}

std::vector<std::string> Names(DataSet& list, const std::string& nameColumn) {
    std::vector<std::string> out;
    for (list.First(); !list.Eof(); list.Next())
        out.push_back(list.AsText(nameColumn));
    return out;
}

std::vector<std::string> Search(Reference& ref, const std::string& text,
                                const std::string& section = "") {
    const CommandResult r = TextSearch(ref, text, section);
    EXPECT_FALSE(r.message) << text << ": " << r.message->text;
    return Names(ref.qMain, ref.NameColumn());
}

void ExpectIndexSound(Database& db) {
    EXPECT_NO_THROW(db.Exec("insert into b_forms (b_forms) values ('integrity-check')"));
}

// Three preparations whose texts name a cough and a pregnancy in several forms, in markup.
class FormIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ref.emplace(fx.dir.str());
        WritePacket(
            fx.dir.file("1.pckt"), 1,
            {PrepLine(
                 1, "Лазолван",
                 {{kN5, "Бронхит; влажный <b>кашель</b>"}, {kN6, "Первый триместр беременности"}}),
             PrepLine(
                 2, "АЦЦ",
                 {{kN5, "Облегчает отхождение мокроты при&nbsp;кашле"}, {kN6, "Язвенная болезнь"}}),
             PrepLine(3, "Эналаприл", {{kN3, "Сухой кашель"}, {kN6, "Беременность, лактация"}})});
        Install(*ref, fx.dir.file("1.pckt"));
    }

    FixtureReference fx;
    std::optional<Reference> ref;
};

}  // namespace

TEST_F(FormIndexTest, EveryWordInAnyFormInTheChosenSection) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        const char* section;
        V names;
    } cases[] = {
        {"кашля", "", {"АЦЦ", "Лазолван", "Эналаприл"}},
        {"от кашля", "", {}},  // "от" occurs nowhere
        {"КАШЛЕМ", "n5", {"АЦЦ", "Лазолван"}},
        {"беременность", "n6", {"Лазолван", "Эналаприл"}},
        {"беременности кашель", "", {"Лазолван", "Эналаприл"}},
        {"беременности кашель", "n6", {}},
        {"лечь", "", {}},
        {"nbsp", "", {}},  // the entity is decoded, not a word
        {"b", "", {}},     // nor is the markup
        {"Лазолван", "name", {"Лазолван"}},
        {"синоним", "synonim", {"АЦЦ", "Лазолван", "Эналаприл"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(*ref, c.text, c.section), c.names) << c.text << " / " << c.section;
}

TEST_F(FormIndexTest, PacketsKeepTheIndexInStepAndTheSectionsScrambled) {
    // Changed text, a deleted row, "~" that keeps a section, a new row.
    WritePacket(fx.dir.file("2.pckt"), 2,
                {PrepLine(1, "Лазолван", {{kN5, "Бронхит с вязкой мокротой"}}, true), "2",
                 PrepLine(3, "Эналаприл", {{kN3, "~"}, {kN6, "~"}}, true),
                 PrepLine(4, "Бромгексин", {{kN5, "Кашель с трудноотделяемой мокротой"}}, true)});
    Install(*ref, fx.dir.file("2.pckt"));
    EXPECT_EQ(Search(*ref, "кашлем"), (std::vector<std::string>{"Бромгексин", "Эналаприл"}));
    EXPECT_EQ(Search(*ref, "мокрота", "n5"), (std::vector<std::string>{"Бромгексин", "Лазолван"}));
    // Лазолван's line replaced its contraindications; Эналаприл's "~" kept them.
    EXPECT_EQ(Search(*ref, "беременность", "n6"), (std::vector<std::string>{"Эналаприл"}));
    ExpectIndexSound(ref->Db());

    // The index keeps no text, and the section itself stays scrambled.
    Statement st = ref->Db().Prepare("select n6 from b_forms where rowid = 3");
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(IsNull(st.Column(0)));
    Statement raw = ref->Db().Prepare("select n6 from b where id = 3");
    ASSERT_TRUE(raw.Step());
    EXPECT_EQ(std::get<Blob>(raw.Column(0)).bytes.find(Utf8ToCp1251("Беременность")),
              std::string::npos);
}

// A row another writer put into b has no entry: a packet that rewrites or deletes it must
// leave the index sound (forgetting by the row's current text damaged it).
TEST_F(FormIndexTest, ARowTheIndexNeverHadIsRewrittenAndDeletedSoundly) {
    ref->Db().Exec("insert into b (id, pname, synonim, status) values (7, 'Синекод', '', 1)");
    ref->Db().Exec("insert into b (id, pname, synonim, status) values (8, 'Стоптуссин', '', 1)");
    WritePacket(fx.dir.file("2.pckt"), 2,
                {PrepLine(7, "Синекод", {{kN5, "Сухой кашель"}}, true), "8"});
    Install(*ref, fx.dir.file("2.pckt"));
    ExpectIndexSound(ref->Db());
    EXPECT_EQ(Search(*ref, "кашля", "n5"),
              (std::vector<std::string>{"АЦЦ", "Лазолван", "Синекод"}));

    // A text changed behind the engine's back: the packet leaves the index sound, and the
    // next upgrade fills it anew.
    Statement put = ref->Db().Prepare("update b set n5 = ? where id = 2");
    put.Bind(1, Blob{ScrambleForStorage("Мокрота")});
    put.Step();
    WritePacket(fx.dir.file("3.pckt"), 3, {PrepLine(2, "АЦЦ", {{kN5, "Бронхит"}})});
    Install(*ref, fx.dir.file("3.pckt"));
    ExpectIndexSound(ref->Db());
    InitUpd(*ref);
    EXPECT_EQ(Search(*ref, "кашля", "n5"), (std::vector<std::string>{"Лазолван", "Синекод"}));
    EXPECT_EQ(Search(*ref, "бронхитом", "n5"), (std::vector<std::string>{"АЦЦ", "Лазолван"}));
}

TEST_F(FormIndexTest, TheSchemaUpgradeBuildsTheIndexOfAnOlderOrOtherFile) {
    for (const char* damage : {"drop table b_forms; drop table b_forms_mark",
                               "update b_forms_mark set mark = 'forms of another machine'"}) {
        ref->Db().Exec(damage);
        InitUpd(*ref);
        EXPECT_EQ(Search(*ref, "кашле", "n5"), (std::vector<std::string>{"АЦЦ", "Лазолван"}))
            << damage;
        Statement st = ref->Db().Prepare("select mark from b_forms_mark");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.ColumnText(0), WordForms::Shared().Mark());
        ExpectIndexSound(ref->Db());
    }
}

TEST_F(FormIndexTest, BadInputGetsAMessageOrASoundResultAndNeverWrites) {
    std::string many;
    for (int i = 0; i < 17; ++i)
        many += "слово" + std::to_string(i) + " ";
    std::string longWord;
    for (int i = 0; i < 1000; ++i)
        longWord += "к";
    const struct {
        std::string text;
        std::string section;
        std::string message;  // "" for a list
    } cases[] = {
        {"", "", "Необходимо ввести критерии поиска!"},
        {" - ,; ", "n6", "Необходимо ввести критерии поиска!"},
        {"кашель", "n99", "Раздел «n99» не найден"},
        {"кашель", "b_forms", "Раздел «b_forms» не найден"},
        {many, "", "Слишком много слов для поиска: не больше 16"},
        {longWord, "", ""},
        {"'\") OR 1=1 --", "", ""},
        {"B12 500мг", "n6", ""},
        {"кто-то ёлка", "", ""},
    };
    const std::int64_t changes = sqlite3_total_changes64(ref->Db().Handle());
    for (const auto& c : cases) {
        const CommandResult r = TextSearch(*ref, c.text, c.section);
        EXPECT_EQ(r.message ? r.message->text : std::string(), c.message) << c.text;
    }
    EXPECT_EQ(sqlite3_total_changes64(ref->Db().Handle()), changes);
}

TEST_F(FormIndexTest, TheUniversalSearchForgivesWordFormsOnlyWhenTheTextFindsNothing) {
    // "кашель" as typed is in the indications of one row: nothing changes.
    CommandResult r = UniversalSearch(*ref, "кашель");
    EXPECT_EQ(Names(ref->qMain, "pname"), (std::vector<std::string>{"Лазолван"}));
    EXPECT_FALSE(r.highlightForms);
    // "кашлем" as typed finds nothing: its forms in names, synonyms, indications and action
    // do ("Эналаприл" says it in its side effects only).
    r = UniversalSearch(*ref, "кашлем");
    EXPECT_EQ(Names(ref->qMain, "pname"), (std::vector<std::string>{"АЦЦ", "Лазолван"}));
    EXPECT_EQ(r.status ? *r.status : r.statusBeforeCount.value_or("") + "2",
              "Показано по формам слова «кашлем». Найдено 2");
    ASSERT_TRUE(r.highlightForms);
    EXPECT_EQ(*r.highlightForms, WordForms::Shared().FormsOf("кашель"));
    // Nothing in any form: the empty list as before.
    r = UniversalSearch(*ref, "лечь");
    EXPECT_TRUE(ref->qMain.IsEmpty());
    EXPECT_FALSE(r.highlightForms);
}

TEST(FormHighlight, ThePageMarksEveryFormOfTheTypedWordsOutsideMarkup) {
    const std::vector<std::string> forms = WordForms::Shared().FormsOf("кашель");
    const std::string open = "<font style=\"background-color:#FFFF33;\">";
    const std::string close = "</font>";
    const struct {
        std::string line;
        std::string marked;
    } cases[] = {
        {"При кашле, от <b>КАШЛЯ</b>",
         "При " + open + "кашле" + close + ", от <b>" + open + "КАШЛЯ" + close + "</b>"},
        {"<a title=\"кашель\">каша</a>&laquo;", "<a title=\"кашель\">каша</a>&laquo;"},
        {"кашлевой рефлекс", "кашлевой рефлекс"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HighlightFormsInLine(c.line, forms), c.marked) << c.line;
}

TEST(FormIndexCli, ReindexRebuildsAndSearchTakesASection) {
    FixtureReference fx;
    {
        Reference ref(fx.dir.str());
        WritePacket(fx.dir.file("1.pckt"), 1,
                    {PrepLine(1, "Эналаприл", {{kN6, "Беременность"}}),
                     PrepLine(2, "Аспирин", {{kN5, "Беременность"}})});
        Install(ref, fx.dir.file("1.pckt"));
        ref.Db().Exec("drop table b_forms; drop table b_forms_mark");
    }
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--dir", fx.dir.str()});
        return orv::test::RunCommand(orv::test::CliCommandLine(args));
    };
    auto r = cli({"search", "--text", "беременности", "--section", "n6"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("В базе нет индекса форм слов"), std::string::npos) << r.err;
    r = cli({"reindex"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = cli({"search", "--text", "беременности", "--section", "n6"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "* Эналаприл\n");
    r = cli({"search", "--text", "беременности"});
    EXPECT_EQ(r.out, "* Аспирин\n  Эналаприл\n");
    r = cli({"search", "--text", "беременности", "--section", "противопоказания"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("раздела «противопоказания» нет"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("n6  Противопоказания"), std::string::npos) << r.err;
}

// A text of 100 000 words and a word of 1000 letters go through the engine into the index.
TEST(FormIndexLimits, AHugeTextIsIndexedByItsDistinctForms) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    std::string huge;
    for (int i = 0; i < 100000; ++i)
        huge += i % 2 ? "кашля " : "боли ";
    std::string longWord;
    for (int i = 0; i < 1000; ++i)
        longWord += "ж";
    WritePacket(fx.dir.file("1.pckt"), 1,
                {PrepLine(1, "Длинный", {{kN5, huge + longWord}}), PrepLine(2, "Короткий")});
    Install(ref, fx.dir.file("1.pckt"));
    EXPECT_EQ(Search(ref, "кашель болью", "n5"), (std::vector<std::string>{"Длинный"}));
    EXPECT_EQ(Search(ref, longWord + "ыыы"), (std::vector<std::string>{"Длинный"}));
}
