// The word index only narrows: every search run with it must give the ids, in the order, that
// the plain statement gives. Random queries from the data of a generated reference, before and
// after packets change, add and delete rows, on the list's statement and on the bare one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "db/reference.h"
#include "db/search_index.h"
#include "search/extended_search.h"
#include "search/index_rebuild.h"
#include "search/quick_filter.h"
#include "search/statements.h"
#include "support/fixture_reference.h"
#include "support/packet_builder.h"
#include "update/packet_engine.h"
#include "update/packet_generator.h"
#include "util/cp1251.h"

using namespace orv;
using orv::test::FixtureReference;
using orv::test::PrepLine;
using orv::test::WritePacket;

namespace {

std::u32string Chars(std::string_view utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();)
        out.push_back(DecodeUtf8(utf8, pos));
    return out;
}

std::string Utf8(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

struct Row {
    std::string id;
    std::array<std::u32string, 4> columns;  // name, synonyms, ndx1, ndx2
};

class Queries {
  public:
    explicit Queries(Database& db) {
        Statement st = db.Prepare("select id, pname, synonim, ndx1, ndx2 from b");
        while (st.Step()) {
            Row r{st.ColumnText(0), {}};
            for (int c = 0; c < 4; ++c)
                r.columns[static_cast<size_t>(c)] = Chars(st.ColumnText(c + 1));
            rows_.push_back(std::move(r));
        }
    }

    // One to three words: pieces of stored texts (short ones too), a piece across the end of
    // one column and the start of the next, stray characters; letters in random case, е and
    // ё swapped now and then.
    std::string Text() {
        std::string text = Pick(4) == 0 ? " " : "";
        const size_t words = 1 + Pick(3);
        for (size_t w = 0; w < words; ++w) {
            if (w > 0)
                text += ' ';
            text += Word();
        }
        return text;
    }

    const Row& AnyRow() { return rows_[Pick(rows_.size())]; }

    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  private:
    std::string Word() {
        static const std::u32string kStray = U"_%[]'\"!-,.0123456789ёЁеЕKk";
        const size_t kind = Pick(10);
        std::u32string w;
        if (kind == 0) {
            for (size_t n = 1 + Pick(4); n > 0; --n)
                w += kStray[Pick(kStray.size())];
        } else {
            const Row& r = AnyRow();
            const size_t c = Pick(4);
            std::u32string source = r.columns[c];
            if (kind == 1 && c < 3)
                source = source.substr(source.size() > 4 ? source.size() - 4 : 0) +
                         r.columns[c + 1].substr(0, 4);
            if (source.empty())
                return "абв";
            const size_t length = kind == 2 ? 1 + Pick(2) : 3 + Pick(7);
            const size_t start = Pick(source.size());
            w = source.substr(start, length);
        }
        for (char32_t& ch : w) {
            ch = Pick(2) ? UpperChar(ch) : LowerChar(ch);
            if (Pick(8) == 0 && (ch == U'е' || ch == U'ё'))
                ch = ch == U'е' ? U'ё' : U'е';
        }
        std::string out = Utf8(w);
        // A space in a piece would split it: keep it one word.
        for (char& ch : out)
            ch = ch == ' ' ? '_' : ch;
        return out;
    }

    std::vector<Row> rows_;
    std::mt19937_64 rng_{20261210};
};

std::vector<std::int64_t> Ids(Database& db, const std::string& sql) {
    std::vector<std::int64_t> ids;
    Statement st = db.Prepare(sql);
    while (st.Step())
        ids.push_back(st.ColumnInt(0));
    return ids;
}

// As the list opens it, and bare as --sql prints it.
std::array<std::string, 2> Forms(const std::string& sql) {
    return {"select id, pname, synonim, g, status from (" + sql + ")", sql};
}

struct Tally {
    int statements = 0;
    int indexed = 0;  // statements the index narrowed
    int found = 0;    // of those, the ones that found rows
};

void ExpectSame(Database& db, const std::string& plain, const std::string& indexed, Tally& t) {
    ++t.statements;
    if (indexed == plain)
        return;
    ++t.indexed;
    for (int f = 0; f < 2; ++f) {
        const auto want = Ids(db, Forms(plain)[static_cast<size_t>(f)]);
        const auto got = Ids(db, Forms(indexed)[static_cast<size_t>(f)]);
        ASSERT_EQ(got, want) << indexed;
        t.found += (f == 0 && !want.empty()) ? 1 : 0;
    }
}

void RunQueries(Database& db, int count, Tally& t) {
    Queries q(db);
    const std::string col = "pname";
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        const std::string text = q.Text();
        ExpectSame(db, NameFilterSql(text, col), NameFilterSql(text, col, true), t);
        const auto universal = UniversalSearchSql(text, col);
        ASSERT_EQ(UniversalSearchSql(text, col, true).has_value(), universal.has_value());
        if (universal) {
            ExpectSame(db, *universal, *UniversalSearchSql(text, col, true), t);
            for (const char* listIndex : {"b_list", ""}) {
                for (bool checked : {true, false})
                    ExpectSame(db, *universal,
                               *UniversalSearchOrderedSql(text, col, listIndex, checked), t);
            }
        }

        ExtendedCriteria criteria;
        for (std::string* field :
             {&criteria.name, &criteria.synonyms, &criteria.indications, &criteria.action}) {
            if (q.Pick(2) == 0)
                *field = q.Pick(2) == 0 ? text : q.Text();
        }
        if (const auto plain = ExtendedSearchSql(criteria, col)) {
            ExpectSame(db, *plain, *ExtendedSearchSql(criteria, col, true), t);
            for (bool checked : {true, false})
                ExpectSame(db, *plain, *ExtendedSearchOrderedSql(criteria, col, "b_list", checked),
                           t);
        }

        const Row& row = q.AnyRow();
        const std::string name = Utf8(row.columns[0]);
        const std::string synonim = Utf8(row.columns[1]);
        const std::string search = q.Pick(2) == 0 ? " " + name : text;
        const std::string condition = SynonymCondition(name, synonim, search, col);
        if (!condition.empty()) {
            ExpectSame(db, SynonymSql(condition, col),
                       SynonymSql(condition, col, SynonymCandidates(name, synonim, search, col)),
                       t);
        }
    }
}

void Install(Reference& ref, const std::string& path) {
    auto run = ApplyPacket(ref, path);
    while (run->Running())
        run->Tick(std::chrono::milliseconds(50));
    ASSERT_EQ(run->CurrentState(), PacketRun::State::Completed);
}

std::int64_t AutomergeOption(Database& db) {
    Statement st = db.Prepare("select v from b_words_config where k = 'automerge'");
    return st.Step() ? st.ColumnInt(0) : -1;
}

// The narrow table of the index words holds exactly the rows' own.
void ExpectPlainColumnsMatchRows(Database& db) {
    const auto differing = [&](const char* a, const char* b) {
        Statement st = db.Prepare(std::string("select count(*) from (select id, ndx1, ndx2 from ") +
                                  a + " except select id, ndx1, ndx2 from " + b + ")");
        st.Step();
        return st.ColumnInt(0);
    };
    EXPECT_EQ(differing("b", "b_plain"), 0);
    EXPECT_EQ(differing("b_plain", "b"), 0);
}

// Every (trigram, row, column) of the index is one that an index filled anew from the rows has,
// and the other way round (the index's own integrity check does not compare with the rows).
void ExpectIndexMatchesRows(Database& db) {
    db.Exec(
        "create virtual table b_check using fts5(pname, synonim, ndx1, ndx2, content='b', "
        "content_rowid='id', tokenize='trigram', detail=column);"
        "insert into b_check (b_check) values ('rebuild');"
        "create virtual table temp.kept using fts5vocab(main, b_words, 'instance');"
        "create virtual table temp.fresh using fts5vocab(main, b_check, 'instance');");
    const auto differing = [&](const char* a, const char* b) {
        Statement st = db.Prepare(std::string("select count(*) from (select term, doc, col from ") +
                                  a + " except select term, doc, col from " + b + ")");
        st.Step();
        return st.ColumnInt(0);
    };
    EXPECT_EQ(differing("temp.kept", "temp.fresh"), 0);
    EXPECT_EQ(differing("temp.fresh", "temp.kept"), 0);
    db.Exec("drop table temp.kept; drop table temp.fresh; drop table b_check");
    ExpectPlainColumnsMatchRows(db);
}

}  // namespace

TEST(SearchIndex, RandomSearchesFindWhatThePlainStatementsFind) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    GeneratorOptions o;
    o.preparations = 800;
    WritePacketFile(fx.dir.file("1.pckt"), BuildPacketText(GeneratePacket(o)));
    Install(ref, fx.dir.file("1.pckt"));

    // Names alike apart from case or ё (ties of the collation), letters of the whole
    // windows-1251 repertoire, quotes and brackets.
    std::vector<std::string> lines;
    const char* const names[] = {"Ёлка",    "ЁЛКА",          "ёлка",         "Елка",
                                 "елка",    "Ўїєґіђ Љњќћџ",  "ЎЇЄҐІЂ ЉЊЌЋЏ", "Аспирин",
                                 "аспирин", "АСПИРИН",       "Kelvin",       "KELVIN",
                                 "O'Brien", "[Форте] \"Н\"", "Но-шпа",       "НО-ШПА"};
    int id = 5000;
    for (const char* n : names)
        lines.push_back(PrepLine(id++, n, {{4, std::string(n) + ", Синоним " + n}}, true));
    for (int changed = 1; changed <= 60; ++changed)  // renamed
        lines.push_back(PrepLine(changed * 7, names[changed % 16], {}, true));
    for (int gone = 1; gone <= 60; ++gone)  // deleted
        lines.push_back(std::to_string(gone * 11 + 3));
    WritePacket(fx.dir.file("2.pckt"), 2, lines);

    // The packet engine writes the index itself, its triggers held off within each of its
    // transactions: the index must match the rows, and the triggers be back for other writers.
    // Its merging, held during the run, is let go again.
    const auto checkIndex = [&] {
        ExpectIndexMatchesRows(ref.Db());
        Statement st = ref.Db().Prepare(
            "select count(*) from sqlite_master where type = 'trigger' and name like 'b_words_%'");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.ColumnInt(0), 3);
        EXPECT_EQ(AutomergeOption(ref.Db()), 4);
    };
    checkIndex();
    Tally t;
    RunQueries(ref.Db(), 600, t);
    Install(ref, fx.dir.file("2.pckt"));
    checkIndex();
    RunQueries(ref.Db(), 600, t);
    ref.Db().Exec("update b set pname = 'Щукинол' where id = 21; delete from b where id = 22");
    checkIndex();
    // The index filled anew from the rows answers alike.
    RebuildSearchIndex(ref.Db(), "pname");
    RunQueries(ref.Db(), 200, t);

    // The queries did exercise the index, and found rows with it.
    RecordProperty("statements", t.statements);
    std::printf("statements: %d, narrowed: %d, found rows: %d\n", t.statements, t.indexed, t.found);
    EXPECT_GT(t.indexed, t.statements / 2);
    EXPECT_GT(t.found, t.indexed / 5);
}

TEST(SearchIndex, AnOlderFileGetsItsIndexWithTheSchemaUpgrade) {
    FixtureReference fx(true);
    fx.Add({{1, "Но-шпа", "Дротаверин"}, {2, "НО-ШПА форте", ""}, {3, "Аспирин", "Но-шпа"}});
    fx.Exec("update b set ndx1 = 'спазм гладкой мускулатуры', ndx2 = 'спазмолитик' where id = 2");
    // Files of before also carry the wide covering index that the word index replaces.
    fx.Exec("create index b_search on b (pname collate RU, id, synonim, ndx1, ndx2, g, status)");
    Reference ref(fx.dir.str());
    EXPECT_FALSE(ref.SearchIndexed());
    InitUpd(ref);
    ASSERT_TRUE(ref.SearchIndexed());
    EXPECT_TRUE(ref.Db().Prepare("select 1 from sqlite_master where name = 'b_search'").Step() ==
                false);
    // The narrow table of the index words is made from the rows, and the searches of the index
    // words read it.
    ExpectPlainColumnsMatchRows(ref.Db());
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchSql("мускул", "pname", true)),
              (std::vector<std::int64_t>{2}));
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchOrderedSql("мускул", "pname", "b_list")),
              (std::vector<std::int64_t>{2}));
    const std::string sql = *UniversalSearchSql("шпа", "pname", true);
    ASSERT_NE(sql, *UniversalSearchSql("шпа", "pname"));
    EXPECT_EQ(Ids(ref.Db(), sql), (std::vector<std::int64_t>{3, 1, 2}));

    // Writes of any kind keep it current.
    ref.Db().Exec("update b set pname='Дротаверин' where id=1");
    ref.Db().Exec("delete from b where id=3");
    ref.Db().Exec("insert into b (id, pname, synonim) values (4, 'но-шпа', '')");
    EXPECT_EQ(Ids(ref.Db(), sql), (std::vector<std::int64_t>{4, 2}));
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchSql("дрота", "pname", true)),
              (std::vector<std::int64_t>{1}));
    ref.Db().Exec(
        "update b set ndx2 = 'миотропный' where id = 2; update b set id = 7 where id = 4");
    ExpectPlainColumnsMatchRows(ref.Db());
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchSql("миотроп", "pname", true)),
              (std::vector<std::int64_t>{2}));

    // A copy left stale by a missing trigger is made anew by the upgrade.
    ref.Db().Exec("drop trigger b_plain_au; update b set ndx1 = 'колика' where id = 2");
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchSql("колик", "pname", true)).size(), 0u);
    InitUpd(ref);
    ExpectPlainColumnsMatchRows(ref.Db());
    EXPECT_EQ(Ids(ref.Db(), *UniversalSearchSql("колик", "pname", true)),
              (std::vector<std::int64_t>{2}));
}

// The check of each row against the word index: the rows its query finds, read once.
TEST(SearchIndex, TheRowCheckAnswersFromTheQuerysRows) {
    FixtureReference fx;
    fx.Add(
        {{1, "Но-шпа", ""}, {2, "Мигренол", ""}, {3, "Аспирин", "Мигренол"}, {4, "Шпатель", ""}});
    Reference ref(fx.dir.str());
    const auto rows = [&](const std::string& query) {
        return Ids(ref.Db(), "select id from b where b_words_has(id, '" + query + "') order by id");
    };
    EXPECT_EQ(rows("\"шпа\""), (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(rows("\"миг\" AND \"рен\""), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(rows("{pname} : \"миг\""), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(rows("\"щщщ\""), (std::vector<std::int64_t>{}));
    EXPECT_EQ(Ids(ref.Db(), "select id from b where b_words_has(null, '\"шпа\"') is null"),
              (std::vector<std::int64_t>{1, 2, 3, 4}));
    // A query the index cannot read fails the statement with the index's own words.
    EXPECT_THROW(rows("\"шпа"), Error);
}

// A run cut short (the program killed) leaves the index's merging held: the next start lets it
// go, and merging by slices finds the segments to merge.
TEST(SearchIndex, MergingHeldByARunCutShortIsLetGo) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    for (int i = 1; i <= 12; ++i)  // a segment each
        ref.Db().Exec("insert into b (id, pname, synonim) values (" + std::to_string(i) +
                      ", 'Препарат " + std::to_string(i) + "', '')");
    HoldSearchIndexMerges(ref.Db());
    EXPECT_EQ(AutomergeOption(ref.Db()), 0);
    EXPECT_TRUE(MergeSearchIndex(ref.Db(), 64));
    int slices = 0;  // and tells when nothing is left to merge
    while (MergeSearchIndex(ref.Db(), 64) && ++slices < 100) {
    }
    EXPECT_LT(slices, 100);
    InitUpd(ref);
    EXPECT_EQ(AutomergeOption(ref.Db()), 4);
    ExpectIndexMatchesRows(ref.Db());
}

// The index table builder writes through a connection of its own on the same thread as the
// run's ticks, whose writes stay open between them: it has them committed instead of waiting
// for a lock nothing would free.
TEST(SearchIndex, TheIndexTableBuilderRunsBetweenTheTicksOfARun) {
    FixtureReference fx;
    Reference ref(fx.dir.str());
    WritePacket(fx.dir.file("1.pckt"), 1,
                {PrepLine(1, "Аспирин"), PrepLine(2, "Бисептол"), PrepLine(3, "Валидол")});
    ref.qMain.Open();
    auto run = ApplyPacket(ref, fx.dir.file("1.pckt"));
    run->Tick(std::chrono::seconds(1), 1);
    EXPECT_NO_THROW(RebuildIndexTable(ref, {}));
    while (run->Running())
        run->Tick(std::chrono::seconds(1), 1);
    EXPECT_EQ(run->CurrentState(), PacketRun::State::Completed);
    ExpectIndexMatchesRows(ref.Db());
}

TEST(SearchIndex, AnIndexOfTheOlderFormIsMadeAnew) {
    FixtureReference fx;
    fx.Add({{1, "Но-шпа", "Дротаверин"}, {2, "Мигренол", ""}, {3, "Аспирин", "Мигренол"}});
    Reference ref(fx.dir.str());
    // The form of before: positions kept, and phrases asked for.
    ref.Db().Exec(
        "drop table b_words; create virtual table b_words using fts5(pname, synonim, ndx1, ndx2, "
        "content='b', content_rowid='id', tokenize='trigram');"
        "insert into b_words (b_words) values ('rebuild')");
    const std::string sql = *UniversalSearchSql("игрено", "pname", true);
    EXPECT_EQ(Ids(ref.Db(), sql), (std::vector<std::int64_t>{3, 2}));

    InitUpd(ref);
    Statement st = ref.Db().Prepare("select sql from sqlite_master where name = 'b_words'");
    ASSERT_TRUE(st.Step());
    EXPECT_NE(st.ColumnText(0).find(kSearchIndexDetail), std::string::npos);
    EXPECT_EQ(Ids(ref.Db(), sql), (std::vector<std::int64_t>{3, 2}));
    ref.Db().Exec("update b set synonim = '' where id = 3");
    EXPECT_EQ(Ids(ref.Db(), sql), (std::vector<std::int64_t>{2}));
}

// A word in most rows is found by the scan, a rare one through the index: the same rows.
TEST(SearchIndex, TheCommandsScanForAWordInMostRows) {
    FixtureReference fx;
    fx.Exec(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2400) "
        "insert into b (id, pname, synonim, g, status) select i, 'Препарат ' || i || "
        "case when i % 10 = 0 then ' форте' else '' end, "
        "case when i % 300 = 0 then 'Редкостин' else '' end, 0, 0 from n");
    Reference ref(fx.dir.str());
    const std::string col = "pname";
    const struct {
        std::string text;
        bool scans;
    } cases[] = {{"препарат", true}, {"редкост", false}, {"арат 12", true}};
    for (const auto& c : cases) {
        // The word columns are scanned in name order, each row looked up.
        UniversalSearch(ref, c.text);
        const std::string plain = *UniversalSearchSql(c.text, col);
        EXPECT_EQ(ref.qMain.Sql(), c.scans
                                       ? *UniversalSearchOrderedSql(c.text, col, "b_list", false)
                                       : *UniversalSearchSql(c.text, col, true))
            << c.text;
        EXPECT_EQ(Ids(ref.Db(), ref.qMain.Sql()), Ids(ref.Db(), plain)) << c.text;
        EXPECT_GT(ref.qMain.RecordCount(), 0) << c.text;

        FilterTableName(ref, " " + c.text);
        EXPECT_EQ(ref.qMain.Sql() == NameFilterSql(" " + c.text, col), c.scans) << c.text;
        const ExtendedCriteria criteria{.name = c.text};
        ExtendedSearch(ref, criteria);
        EXPECT_EQ(ref.qMain.Sql() == *ExtendedSearchOrderedSql(criteria, col, "b_list", false),
                  c.scans)
            << c.text;
        EXPECT_EQ(Ids(ref.Db(), ref.qMain.Sql()), Ids(ref.Db(), *ExtendedSearchSql(criteria, col)))
            << c.text;
    }
    // A word in a tenth of the names: the scan of the names costs less than as many look-ups,
    // the scan of the word columns does not; more than a page of candidates is read in name
    // order.
    FilterTableName(ref, " форте");
    EXPECT_EQ(ref.qMain.Sql(), NameFilterSql(" форте", col));
    UniversalSearch(ref, "форте");
    EXPECT_EQ(ref.qMain.Sql(), *UniversalSearchOrderedSql("форте", col, "b_list"));
    EXPECT_EQ(ref.qMain.RecordCount(), 240);
    EXPECT_EQ(Ids(ref.Db(), ref.qMain.Sql()), Ids(ref.Db(), *UniversalSearchSql("форте", col)));
}
