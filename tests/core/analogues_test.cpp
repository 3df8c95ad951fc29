/*
 * Tests the analogue search, which groups preparations by a key derived from their INN text.
 * Packets built by the support helpers are applied to a fixture reference, then the list is
 * refiltered around one row, and the rows, the current-row mark and the status text are compared.
 * Keys are checked as packets change, add and delete rows, after the key table or its rule table
 * is dropped before InitUpd, and after the reindex command. Other cases check the AnaloguesOf page
 * line with its total, limit and makers, and the search command's output and exit codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "db/inn_keys.h"
#include "db/reference.h"
#include "search/analogues.h"
#include "support/fixture_reference.h"
#include "support/packet_builder.h"
#include "support/run_command.h"
#include "update/packet_engine.h"
#include "update/packet_source.h"
#include "util/text.h"

using namespace orv;
using orv::test::FixtureReference;
using orv::test::PrepLine;
using orv::test::WritePacket;

namespace {

// Field positions handed to PrepLine: kInnField carries the INN text the key is derived from, and
// kMakersField carries a bracketed list of maker ids that are resolved against the packet's maker
// lines.
constexpr int kInnField = 18;
constexpr int kMakersField = 16;

// Ticks the run until it stops; the assert fails the test if the run ended in any state other than
// Completed, naming the packet path.
void RunPacket(Reference& ref, const std::string& path) {
    auto run = ApplyPacket(ref, path);
    while (run->Running())
        run->Tick();
    ASSERT_EQ(run->CurrentState(), PacketRun::State::Completed) << path;
}

// Sorting by path makes the demo packets apply in a fixed order; the demo test relies on the third
// one deleting row 23.
std::vector<std::string> DemoSources() {
    std::vector<std::string> sources;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(ORVANTA_SOURCE_DIR) + "/data/demo")) {
        if (e.path().extension() == ".json")
            sources.push_back(e.path().string());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

// The list as "name" lines, the current row marked with "*".
std::string ListText(Reference& ref) {
    DataSet& list = ref.qMain;
    // Every row's name column is listed in dataset order, and the row whose index equals RecNo
    // gets the "*" prefix.
    const int current = list.RecNo();
    std::string out;
    for (int row = 0; row < list.RecordCount(); ++row)
        out += (row == current ? "*" : "") + list.TextAt(row, ref.NameColumn()) + "\n";
    return out;
}

std::string Analogues(Reference& ref, int id, std::string* status = nullptr) {
    // Reopening with the initial statement before locating makes each call start from the full
    // list, not from the previous analogue list. EXPECT_TRUE flags an id that is not found.
    ref.qMain.SetSql(ref.InitialListSql());
    ref.qMain.Open();
    EXPECT_TRUE(ref.qMain.Locate("id", std::int64_t{id}));
    const CommandResult r = FilterTableAnalogues(ref, ref.qMain);
    // The status is copied only when a pointer is passed, and it is empty if the result carries
    // none; an unchanged list is reported as "(unchanged)" instead of its rows.
    if (status)
        *status = r.status.value_or("");
    return r.listChanged ? ListText(ref) : "(unchanged)";
}

// An empty key stands both for a row with an empty INN and for a row that no longer exists.
std::string Key(Reference& ref, int id) {
    return InnKeyOf(ref.Db(), id);
}

}  // namespace

TEST(Analogues, DemoReferenceJoinsTheSameSubstanceOnly) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    const auto sources = DemoSources();
    // At least three sources are needed: two are applied before the first checks and the rest
    // after them.
    ASSERT_GE(sources.size(), 3u);
    // Packets 1 and 2: papaverine is still there (packet 3 deletes it).
    for (size_t i = 0; i < 2; ++i) {
        PackFile(sources[i], fx.dir.file("p.pckt"));
        RunPacket(ref, fx.dir.file("p.pckt"));
    }
    std::string status;
    // Three rows share row 7's key, and the status count includes the current row itself.
    EXPECT_EQ(Analogues(ref, 7, &status), "Ибупрофен\nМИГ 400\n*Нурофен\n");
    EXPECT_EQ(status, "Аналоги по МНН «Ибупрофен»: 3");
    EXPECT_EQ(Analogues(ref, 20), "Дротаверин\n*Но-шпа\nСпазмол\n");
    // A substance with a single preparation still yields a list that holds just the current row.
    EXPECT_EQ(Analogues(ref, 23), "*Папаверин\n");
    EXPECT_EQ(Analogues(ref, 5, &status), "*Анальгин\n");
    EXPECT_EQ(status, "Аналоги по МНН «Метамизол натрия»: 1");
    // Aspirin and Thrombo ASS; the list statement names only the preparation.
    EXPECT_EQ(Analogues(ref, 38), "Аспирин\n*Тромбо АСС\n");
    EXPECT_EQ(ref.qMain.Sql(), AnaloguesSql(38, "pname"));

    for (size_t i = 2; i < sources.size(); ++i) {
        PackFile(sources[i], fx.dir.file("p.pckt"));
        RunPacket(ref, fx.dir.file("p.pckt"));
    }
    // After the remaining packets are applied, row 23's key is gone with its row, and row 41 is
    // keyed in lower case.
    EXPECT_EQ(Key(ref, 23), "");  // deleted with its row
    EXPECT_EQ(Key(ref, 41), "метформин");
}

TEST(Analogues, KeysFollowPacketsThatChangeAddAndDelete) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    const std::string path = fx.dir.file("p.pckt");
    // Row 2 wraps its INN in markup and differs in case from row 1, yet both end up with the same
    // key; row 4's empty INN gives an empty key.
    WritePacket(path, 1,
                {PrepLine(1, "Нурофен", {{kInnField, "Ибупрофен"}}),
                 PrepLine(2, "МИГ 400", {{kInnField, "<b>ибупрофен</b>"}}),
                 PrepLine(3, "Панадол", {{kInnField, "Парацетамол"}}),
                 PrepLine(4, "Без МНН", {{kInnField, ""}})});
    RunPacket(ref, path);
    EXPECT_EQ(Key(ref, 1), "ибупрофен");
    EXPECT_EQ(Key(ref, 2), "ибупрофен");
    EXPECT_EQ(Key(ref, 4), "");

    // 1 changes its substance, 2 keeps its INN ("~"), 3 goes, 5 comes.
    WritePacket(path, 2,
                {PrepLine(1, "Нурофен", {{kInnField, "Парацетамол"}}, true),
                 PrepLine(2, "МИГ 400", {{kInnField, "~"}}, true), "3",
                 PrepLine(5, "Эффералган", {{kInnField, "Парацетамол"}}, true)});
    RunPacket(ref, path);
    EXPECT_EQ(Key(ref, 1), "парацетамол");
    EXPECT_EQ(Key(ref, 2), "ибупрофен");
    EXPECT_EQ(Key(ref, 3), "");
    // Row 1 now shares row 5's key, and the deleted row 3 no longer appears in the list.
    EXPECT_EQ(Analogues(ref, 5), "Нурофен\n*Эффералган\n");

    // A line the row rule leaves alone leaves the key alone too.
    ref.Db().Exec("update b set status=9 where id=5");
    WritePacket(path, 3, {PrepLine(5, "Эффералган", {{kInnField, "Ибупрофен"}})});
    RunPacket(ref, path);
    // The key stays at its packet-2 value because the line for row 5 was skipped.
    EXPECT_EQ(Key(ref, 5), "парацетамол");

    std::string status;
    // With no INN, the filter keeps both the list and its statement as they were and gives the
    // reason in the status.
    EXPECT_EQ(Analogues(ref, 4, &status), "(unchanged)");
    EXPECT_EQ(status, "Аналоги по МНН: у препарата «Без МНН» не указано МНН");
    EXPECT_EQ(ref.qMain.Sql(), ref.InitialListSql());
    WritePacket(path, 4, {PrepLine(4, "Без МНН", {{kInnField, "натрия"}})});
    RunPacket(ref, path);
    // An INN text that yields no key also leaves the list unchanged, with a different status
    // message.
    EXPECT_EQ(Analogues(ref, 4, &status), "(unchanged)");
    EXPECT_EQ(status, "Аналоги по МНН: «натрия» не называет действующего вещества");
}

TEST(Analogues, TheUpgradeKeysAnOlderDatabase) {
    FixtureReference fx;
    {
        Reference ref(fx.dir.str());
        WritePacket(fx.dir.file("1.pckt"), 1,
                    {PrepLine(1, "Но-шпа", {{kInnField, "Дротаверина гидрохлорид"}}),
                     PrepLine(2, "Спазмол", {{kInnField, "Дротаверин"}}),
                     PrepLine(3, "Папаверин", {{kInnField, "Папаверина гидрохлорид"}})});
        RunPacket(ref, fx.dir.file("1.pckt"));
        // Dropping table inn leaves a database with rows but no keys; the second Reference on the
        // same directory, followed by InitUpd, rebuilds them.
        ref.Db().Exec("drop table inn");
    }
    Reference ref(fx.dir.str());
    InitUpd(ref);  // the start-up step that runs the upgrade
    // Row 1's INN with a salt word gets the same key as row 2's bare name, while row 3 stays
    // apart.
    EXPECT_EQ(Key(ref, 1), "дротаверин");
    EXPECT_EQ(Key(ref, 3), "папаверин");
    EXPECT_EQ(Analogues(ref, 2), "Но-шпа\n*Спазмол\n");
    EXPECT_EQ(Analogues(ref, 3), "*Папаверин\n");
    // Unlike the list filter, AnaloguesOf leaves out the row itself: for id 1 it returns only row
    // 2, and total is 1.
    const AnalogueList others = AnaloguesOf(ref.Db(), 1, "pname", 10);
    ASSERT_EQ(others.items.size(), 1u);
    EXPECT_EQ(others.items[0].name, "Спазмол");
    EXPECT_EQ(others.total, 1);
}

// A file keyed by the earlier rules, which joined "Цинка оксид" and "Магния оксид" as "оксид".
void WriteOxides(FixtureReference& fx) {
    Reference ref(fx.dir.str());
    WritePacket(fx.dir.file("1.pckt"), 1,
                {PrepLine(1, "Цинковая мазь", {{kInnField, "Цинка оксид"}}),
                 PrepLine(2, "Магнезия", {{kInnField, "Магния оксид"}}),
                 PrepLine(3, "Деситин", {{kInnField, "Оксид цинка"}})});
    RunPacket(ref, fx.dir.file("1.pckt"));
    // Overwriting every innkey with one value makes all three rows analogues until the keys are
    // rebuilt.
    ref.Db().Exec("update inn set innkey = 'оксид'");
}

TEST(Analogues, KeysOfOlderRulesAreMadeAnewByTheUpgrade) {
    FixtureReference fx;
    WriteOxides(fx);
    {
        // The version is current: the keys are trusted as they are.
        Reference ref(fx.dir.str());
        InitUpd(ref);
        // While inn_rules is present, InitUpd keeps the stored keys, so all three rows still group
        // together.
        EXPECT_EQ(Analogues(ref, 2), "Деситин\n*Магнезия\nЦинковая мазь\n");
        // A file of the earlier rules kept no version.
        ref.Db().Exec("drop table inn_rules");
    }
    Reference ref(fx.dir.str());
    // Without inn_rules, the upgrade rebuilds the keys: row 2 then stands alone, and rows 1 and 3
    // share a key despite their reversed word order.
    InitUpd(ref);
    EXPECT_EQ(Analogues(ref, 2), "*Магнезия\n");
    EXPECT_EQ(Analogues(ref, 1), "Деситин\n*Цинковая мазь\n");
}

TEST(Analogues, ReindexMakesEveryKeyAnew) {
    FixtureReference fx;
    WriteOxides(fx);
    // Reindex rebuilds the keys whatever the stored rule version is, and it reports the three
    // preparations it keyed.
    const auto r =
        orv::test::RunCommand(orv::test::CliCommandLine({"reindex", "--dir", fx.dir.str()}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Ключи МНН пересчитаны: 3 препарат(ов)"), std::string::npos) << r.out;
    Reference ref(fx.dir.str());
    EXPECT_EQ(Analogues(ref, 2), "*Магнезия\n");
    EXPECT_EQ(Analogues(ref, 3), "*Деситин\nЦинковая мазь\n");
}

TEST(Analogues, ThePageLineNamesEachAnalogueOnceWithItsMakers) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    const auto prep = [](int id, const char* name, const char* inn, const char* makers) {
        return PrepLine(id, name, {{kInnField, inn}, {kMakersField, makers}});
    };
    WritePacket(
        fx.dir.file("1.pckt"), 1,
        {prep(1, "Нурофен", "Ибупрофен", "[1]"),
         // another form of the same product: no choice
         prep(2, "Нурофен", "Ибупрофен 200 мг", "[1]"), prep(3, "МИГ 400", "Ибупрофен", "[2]"),
         prep(4, "Ибупрофен", "Ибупрофен", "[3]"), prep(5, "Ибупрофен ", "Ибупрофен", "[4],[3]"),
         prep(6, "Нурофен", "Ибупрофен", "[5]"),
         prep(7, "ИБУПРОФЕН", "Ибупрофен", "[6],[7],[8],[99]"),
         prep(8, "Панадол", "Парацетамол", "[1]")},
        {"1|Оринол-Синтез|", "2|Берлин-Хеми|", "3|Синтез|", "4|Татхимфарм|", "5|Рекитт Бенкизер|",
         "6|Озон|", "7|Обновление|", "8|Вертекс|"});
    RunPacket(ref, fx.dir.file("1.pckt"));

    // Formats the total followed by each item's id, name and makers, so that order, merging and
    // truncation all show in one string.
    const auto line = [&](int id, int limit) {
        const AnalogueList list = AnaloguesOf(ref.Db(), id, "pname", limit);
        std::string text = std::to_string(list.total) + ":";
        for (const Analogue& a : list.items)
            text += " " + std::to_string(a.id) + " " + a.name + " (" + a.makers + ");";
        return text;
    };
    // The total counts entries, not rows. Row 2 has the same name and maker as row 1, so it adds
    // nothing. Names that differ only in case or a trailing space collapse into one entry whose
    // makers are combined, with at most three named before "и др.". The items come in name order.
    EXPECT_EQ(line(1, 50),
              "3: 4 Ибупрофен (Синтез, Озон, Обновление и др.); 3 МИГ 400 (Берлин-Хеми); 6 "
              "Нурофен (Рекитт Бенкизер);");
    // A limit of 1 cuts the items to the first entry but leaves the total at 3.
    EXPECT_EQ(line(1, 1), "3: 4 Ибупрофен (Синтез, Озон, Обновление и др.);");
    // Maker 99 is unknown to table i and left out.
    EXPECT_EQ(
        line(4, 50),
        "3: 7 ИБУПРОФЕН (Озон, Обновление, Вертекс и др.); 3 МИГ 400 (Берлин-Хеми); 1 Нурофен "
        "(Оринол-Синтез, Рекитт Бенкизер);");
    // Row 8 is the only row with its key, so it gets total 0 and no items.
    EXPECT_EQ(line(8, 50), "0:");
}

TEST(Analogues, CommandLine) {
    FixtureReference fx;
    {
        Reference ref(fx.dir.str());
        WritePacket(fx.dir.file("1.pckt"), 1,
                    {PrepLine(1, "Нурофен", {{kInnField, "Ибупрофен"}}),
                     PrepLine(2, "МИГ 400", {{kInnField, "Ибупрофен"}}),
                     PrepLine(3, "Панадол", {{kInnField, ""}})});
        RunPacket(ref, fx.dir.file("1.pckt"));
    }
    auto cli = [&](const std::string& id) {
        return orv::test::RunCommand(
            orv::test::CliCommandLine({"search", "--dir", fx.dir.str(), "--analogues-of", id}));
    };
    // The search command prints the list to stdout, marking the requested row with "* " and the
    // others with two spaces, and writes the status to stderr.
    auto r = cli("2");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "* МИГ 400\n  Нурофен\n");
    EXPECT_EQ(r.err, "Аналоги по МНН «Ибупрофен»: 2\n");
    // A row without an INN exits with code 1 and an empty stdout, and the reason goes to stderr;
    // an unknown id such as 99 also exits with code 1.
    r = cli("3");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Аналоги по МНН: у препарата «Панадол» не указано МНН\n");
    r = cli("99");
    EXPECT_EQ(r.code, 1);
}
