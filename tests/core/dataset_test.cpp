#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "db/group_tree.h"
#include "db/reference.h"
#include "db/reversed_order.h"
#include "db/russian_collation.h"
#include "support/fixture_reference.h"
#include "util/error.h"
#include "util/text.h"

using namespace orv;
using orv::test::FixtureReference;

namespace {
class ListFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        fx.Add({{3, "Но-шпа", "Дротаверин,Спазмол", -1},
                {1, "Аспирин", "Ацетилсалициловая кислота", -2},
                {2, "анальгин", ""},
                {4, "Ёршик", ""},
                {5, "Ежевика", ""}});
        fx.Exec("update b set n1 = x'41', n12 = '7' where id = 3");
    }
    FixtureReference fx;
};
}  // namespace

TEST_F(ListFixture, ListIsOrderedByNameAndReadsFullRowOnDemand) {
    Reference ref(fx.dir.str());
    EXPECT_EQ(ref.NameColumn(), "pname");
    EXPECT_EQ(ref.qMain.Sql(), "select * from b order by pname");
    ref.qMain.Open();
    std::vector<std::string> names;
    for (ref.qMain.First(); !ref.qMain.Eof(); ref.qMain.Next())
        names.push_back(ref.qMain.AsText("pname"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"анальгин", "Аспирин", "Ежевика", "Ёршик", "Но-шпа"}));
    EXPECT_EQ(ref.qMain.RecordCount(), 5);
    EXPECT_EQ(ref.TotalPreparations(), 5);

    ASSERT_TRUE(ref.qMain.Locate("id", std::int64_t{3}));
    EXPECT_EQ(ref.qMain.AsText("n12"), "7");  // not a light column: read from the table
    EXPECT_EQ(ref.qMain.AsInteger("n12"), 7);
    EXPECT_EQ(std::get<Blob>(ref.qMain.Field("n1")).bytes, "A");
    EXPECT_EQ(ref.qMain.AsText("n2"), "");  // NULL reads as empty
    EXPECT_EQ(ref.qMain.AsInteger("md"), 0);
    EXPECT_THROW(ref.qMain.Field("nosuch"), Error);
}

TEST_F(ListFixture, LocateExactPrefixAndCase) {
    Reference ref(fx.dir.str());
    ref.qMain.Open();
    struct Case {
        const char* text;
        LocateOptions opt;
        bool found;
        int id;
    };
    const Case cases[] = {
        {"но", {true, true}, true, 3},        {"НО-ШПА", {true, false}, true, 3},
        {"НО-ШПА", {false, false}, false, 0}, {"Но-ш", {false, true}, true, 3},
        {"ан", {false, true}, true, 2},       {"Ан", {false, true}, false, 0},
        {"ёр", {true, true}, true, 4},        {"", {true, true}, true, 2},
        {"Я", {true, true}, false, 0},
    };
    for (const auto& c : cases) {
        ref.qMain.Locate("id", std::int64_t{1});
        bool found = ref.qMain.Locate("pname", std::string(c.text), c.opt);
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(ref.qMain.AsInteger("id"), c.found ? c.id : 1)
            << c.text;  // stays put when not found
    }
    EXPECT_TRUE(ref.qMain.Locate("id", std::string("5")));
    EXPECT_EQ(ref.qMain.AsText("pname"), "Ежевика");
}

TEST_F(ListFixture, EditPostInsertDelete) {
    Reference ref(fx.dir.str());
    ref.tGroups.Open();
    ref.tGroups.Insert();
    ref.tGroups.SetField("id", std::int64_t{9});
    ref.tGroups.SetField("pname", std::string("Спазмолитики"));
    ref.tGroups.Post();
    EXPECT_EQ(ref.tGroups.RecordCount(), 1);
    ref.tGroups.Edit();
    ref.tGroups.SetField("pname", std::string("Спазмолитики миотропные"));
    ref.tGroups.Post();
    ref.tGroups.Open();
    ASSERT_TRUE(ref.tGroups.Locate("id", std::int64_t{9}));
    EXPECT_EQ(ref.tGroups.AsText("pname"), "Спазмолитики миотропные");
    ref.tGroups.Delete();
    EXPECT_TRUE(ref.tGroups.IsEmpty());
    ref.tGroups.Open();
    EXPECT_EQ(ref.tGroups.RecordCount(), 0);
}

TEST_F(ListFixture, TreeQueryLeavesOutDeletedGroupsAndLooseRows) {
    fx.Exec("insert into g (id, pname) values (1, 'Спазмолитики'), (2, 'НПВС'), (3, 'Deleted')");
    Reference ref(fx.dir.str());
    ref.qGroups.Open();
    EXPECT_EQ(ref.qGroups.RecordCount(), 4);  // two groups, two preparations
    EXPECT_FALSE(ref.qGroups.Locate("id", std::int64_t{-3}));
    ASSERT_TRUE(ref.qGroups.Locate("id", std::int64_t{3}));
    EXPECT_EQ(ref.qGroups.AsInteger("gr"), -1);
}

// The tree read a level at a time holds exactly the nodes of the tree statement, under the same
// parents, each level in name order: "Deleted" and empty groups, preparations of a missing or
// a "Deleted" group (at the top) and preparations outside the tree.
TEST_F(ListFixture, TreeReadByLevelsHasTheNodesOfTheTreeStatement) {
    fx.Add({{6, "Ацикловир", "", -4},
            {7, "Беталок", "", -3},
            {8, "Вольтарен", "", -2},
            {9, "апап", "", -2},
            {10, "Без группы", "", 0}});
    fx.Exec(
        "insert into g (id, pname) values (1, 'Спазмолитики'), (2, 'НПВС'), "
        "(3, 'Deleted'), (5, 'антибиотики'), (6, 'Пустая')");
    Reference ref(fx.dir.str());
    Database& db = ref.Db();
    std::map<std::int64_t, std::int64_t> statement;  // node -> parent
    ref.qGroups.Open();
    for (int r = 0; r < ref.qGroups.RecordCount(); ++r)
        statement[std::atoll(ref.qGroups.TextAt(r, "id").c_str())] =
            std::atoll(ref.qGroups.TextAt(r, "gr").c_str());

    std::map<std::int64_t, std::int64_t> read;
    auto inOrder = [](const std::vector<TreeNode>& nodes) {
        for (size_t i = 1; i < nodes.size(); ++i) {
            if (RussianCompare(nodes[i - 1].name, nodes[i].name) > 0)
                return false;
        }
        return true;
    };
    const std::vector<TreeNode> top = ReadTreeTop(db, ref.NameColumn());
    EXPECT_TRUE(inOrder(top));
    for (const TreeNode& node : top) {
        read[node.key] = 0;
        const std::vector<TreeNode> children = ReadTreeChildren(db, ref.NameColumn(), node.key);
        EXPECT_EQ(node.hasChildren, !children.empty()) << node.name;
        EXPECT_TRUE(inOrder(children)) << node.name;
        for (const TreeNode& child : children)
            read[child.key] = node.key;
    }
    // Preparations of the missing group 4 and of "Deleted" (3) stand at the top.
    for (const std::int64_t loose : {6, 7})
        statement[loose] = 0;
    EXPECT_EQ(read, statement);

    const struct {
        std::int64_t id;
        std::optional<std::int64_t> parent;
    } parents[] = {{3, -1}, {8, -2}, {6, 0}, {7, 0}, {10, std::nullopt}, {99, std::nullopt}};
    for (const auto& p : parents)
        EXPECT_EQ(TreeParentOf(db, p.id), p.parent) << p.id;
}

TEST_F(ListFixture, FailingStatementCarriesSqliteMessageAndLeavesSetClosed) {
    Reference ref(fx.dir.str());
    ref.qMain.SetSql("select * from b where nosuch = 1 order by pname");
    try {
        ref.qMain.Open();
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("nosuch"), std::string::npos);
    }
    EXPECT_FALSE(ref.qMain.Active());
    EXPECT_EQ(ref.qMain.RecordCount(), 0);
}

namespace {
// A list long enough for many batches: names out of id order, with ties, so that the order
// of the result is the statement's and not the table's.
class LongListFixture : public ::testing::Test {
  protected:
    static constexpr int kRows = 1500;
    void SetUp() override {
        Database db(fx.path());
        db.Begin();
        Statement st = db.Prepare("insert into b (id, pname, synonim, g) values (?, ?, ?, -1)");
        for (int id = 1; id <= kRows; ++id) {
            st.Reset();
            st.Bind(1, std::int64_t{id});
            st.Bind(2, "Препарат " + std::to_string((id * 7919) % 500));
            st.Bind(3, id % 3 == 0 ? "форте" : "");
            st.Step();
        }
        db.Commit();
    }
    static std::vector<std::int64_t> Ids(Reference& ref, const std::string& sql) {
        std::vector<std::int64_t> ids;
        Statement st = ref.Db().Prepare("select id from (" + sql + ")");
        while (st.Step())
            ids.push_back(st.ColumnInt(0));
        return ids;
    }
    FixtureReference fx;
};
}  // namespace

TEST_F(LongListFixture, BatchedListHasTheStatementsRowsInItsOrder) {
    const char* const statements[] = {
        "select * from b order by pname",
        "select * from b where synonim like '%форте%' order by pname, id desc",
        "select * from b where id <= 5 order by pname",  // within the first batch
        "select * from b where id < 0",                  // nothing
    };
    Reference ref(fx.dir.str());
    ref.qMain.SetBatchRows(7, 50);
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        const std::vector<std::int64_t> expected = Ids(ref, sql);
        ref.qMain.SetSql(sql);
        ref.qMain.Open();
        EXPECT_LE(ref.qMain.LoadedCount(), static_cast<int>(expected.size()));
        std::vector<std::int64_t> walked;
        for (ref.qMain.First(); !ref.qMain.Eof(); ref.qMain.Next())
            walked.push_back(ref.qMain.AsInteger("id"));
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(ref.qMain.RecordCount(), static_cast<int>(expected.size()));
        EXPECT_FALSE(ref.qMain.Loading());
        EXPECT_EQ(ref.qMain.IsEmpty(), expected.empty());
        // The count alone, asked for first, is the whole result too.
        ref.qMain.Open();
        EXPECT_EQ(ref.qMain.RecordCount(), static_cast<int>(expected.size()));
    }
}

TEST_F(LongListFixture, RowsPastTheFirstBatchAreReachedByEveryMove) {
    Reference ref(fx.dir.str());
    const std::string sql = ref.InitialListSql();
    const std::vector<std::int64_t> ids = Ids(ref, sql);
    DataSet& list = ref.qMain;
    list.SetBatchRows(10, 64);
    auto open = [&] {
        list.SetSql(sql);
        list.Open();
    };

    open();
    const std::int64_t far = ids[ids.size() - 3];
    ASSERT_TRUE(list.Locate("id", Value{far}));
    EXPECT_EQ(list.RecNo(), kRows - 3);
    EXPECT_EQ(list.AsInteger("id"), far);
    EXPECT_EQ(list.AsText("synonim"), far % 3 == 0 ? "форте" : "");  // the full row on demand
    EXPECT_FALSE(list.Locate("id", Value{std::int64_t{kRows + 1}}));
    EXPECT_EQ(list.RecNo(), kRows - 3);

    open();
    list.Last();
    EXPECT_EQ(list.RecNo(), kRows - 1);
    EXPECT_EQ(list.AsInteger("id"), ids.back());

    open();
    list.SetRecNo(1000);
    EXPECT_EQ(list.AsInteger("id"), ids[1000]);
    open();
    list.SetRecNo(kRows + 50);  // past the end: the last row
    EXPECT_EQ(list.RecNo(), kRows - 1);

    open();
    EXPECT_EQ(list.TextAt(1200, "id"), std::to_string(ids[1200]));
    EXPECT_EQ(list.TextAt(kRows, "id"), "");

    // Reopened while the first read is still going: only the new statement's rows.
    open();
    list.SetSql("select * from b where id > 1400 order by id");
    list.Open();
    EXPECT_EQ(list.RecordCount(), 100);
    EXPECT_EQ(list.AsInteger("id"), 1401);

    open();
    list.Delete();  // the row goes from the table and from the whole list
    EXPECT_EQ(list.RecordCount(), kRows - 1);
    EXPECT_EQ(list.AsInteger("id"), ids[1]);
}

TEST_F(LongListFixture, ListReadsWhatItsConnectionSeesAndBlocksNoWriter) {
    Reference ref(fx.dir.str());
    DataSet& list = ref.qMain;
    list.SetBatchRows(10, 64);

    // Inside a transaction of ours, the list has its rows as they stand in it.
    ref.Db().Begin();
    ref.Db().Exec("insert into b (id, pname) values (5000, 'Новый')");
    list.Open();
    EXPECT_TRUE(list.Locate("id", Value{std::int64_t{5000}}));
    EXPECT_EQ(list.RecordCount(), kRows + 1);
    ref.Db().Rollback();

    // A list being read holds nothing open on the program's connection: a write made right
    // after opening it is committed at once, as another connection sees.
    list.Open();
    ref.Db().Exec("update b set pname = 'Изменён' where id = 1");
    Database other(fx.path());
    Statement st = other.Prepare("select pname from b where id = 1");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), "Изменён");
    EXPECT_EQ(list.RecordCount(), kRows);
}

TEST(ReversedOrder, TurnsTheClosingOrderRoundOrRefuses) {
    const struct {
        const char* sql;
        const char* reversed;
    } cases[] = {
        {"select * from b order by pname", "select * from b order by pname desc"},
        {"select b.* from b join p on p.id = b.id where x order by b.pname, b.id",
         "select b.* from b join p on p.id = b.id where x order by b.pname desc, b.id desc"},
        {"select * from b ORDER  BY pname collate RU asc, id DESC",
         "select * from b order by pname collate RU desc, id asc"},
        // Only the statement's own order: one inside a subquery or a literal is not it.
        {"select * from b where id in (select id from c order by id) order by pname",
         "select * from b where id in (select id from c order by id) order by pname desc"},
        {"select * from b where pname = 'a order by x' order by pname",
         "select * from b where pname = 'a order by x' order by pname desc"},
        {"select * from b where id in (select id from c order by id)", ""},
        {"select * from b", ""},
        {"select * from b order by pname limit 10", ""},
        {"select * from b order by pname nulls first", ""},
        {"select * from b order by pname,", ""},
        {"select x from (select * from b order by pname) where id > 0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReversedOrderSql(c.sql), c.reversed) << c.sql;
}

namespace {
// gate(x) holds the list's reader thread after its first rows until it is opened, so that a
// test sees the list still being read for as long as it needs; other threads pass at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    int passed = 0;
    int holdAfter = 0;
    std::thread::id mainThread = std::this_thread::get_id();

    void Close(int after) {
        std::lock_guard lock(mutex);
        open = false;
        passed = 0;
        holdAfter = after;
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};
Gate gate;

void GateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    if (std::this_thread::get_id() != gate.mainThread) {
        std::unique_lock lock(gate.mutex);
        if (!gate.open && ++gate.passed > gate.holdAfter)
            gate.opened.wait_for(lock, std::chrono::seconds(30), [] { return gate.open; });
    }
    sqlite3_result_int(ctx, 1);
}

int RegisterGate(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_create_function(db, "gate", 1, SQLITE_UTF8, nullptr, GateFunction, nullptr,
                                   nullptr);
}
}  // namespace

// End on a list still being read: the last rows at once, the cursor on the list's true last
// row, and on the same row of the whole list once the rest has come.
TEST_F(LongListFixture, EndShowsTheLastRowsBeforeTheRestAndKeepsTheRow) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(RegisterGate));
    struct Unregister {
        ~Unregister() {
            gate.Open();
            sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(RegisterGate));
        }
    } unregister;
    Reference ref(fx.dir.str());
    DataSet& list = ref.qMain;
    list.SetBatchRows(10, 64);
    const std::string sql = "select * from b where gate(id) order by id";
    const std::vector<std::int64_t> ids = Ids(ref, sql);
    const int last = static_cast<int>(ids.size()) - 1;
    auto openHeld = [&] {
        list.Close();  // the earlier reader ends before the gate closes on it
        gate.Close(30);
        list.SetSql(sql);
        list.Open();
        ASSERT_TRUE(list.Loading());
    };

    openHeld();
    const int before = list.Generation();
    list.LastAhead();
    ASSERT_TRUE(list.InTail());
    EXPECT_NE(list.Generation(), before);
    EXPECT_TRUE(list.Loading());
    EXPECT_EQ(list.LoadedCount(), 10);
    EXPECT_EQ(list.RecNo(), 9);
    EXPECT_EQ(list.AsInteger("id"), ids.back());
    EXPECT_EQ(list.AsText("synonim"), ids.back() % 3 == 0 ? "форте" : "");  // read on demand
    EXPECT_EQ(list.TextAt(0, "id"), std::to_string(ids[static_cast<size_t>(last - 9)]));
    list.Next();
    EXPECT_TRUE(list.Eof());
    list.SetRecNo(7);  // the view moves within the last rows
    EXPECT_EQ(list.AsInteger("id"), ids[static_cast<size_t>(last - 2)]);
    gate.Open();
    EXPECT_EQ(list.RecordCount(), static_cast<int>(ids.size()));
    EXPECT_FALSE(list.InTail());
    EXPECT_EQ(list.RecNo(), last - 2);
    EXPECT_EQ(list.AsInteger("id"), ids[static_cast<size_t>(last - 2)]);

    // Up from the first of the last rows goes on in the whole list.
    openHeld();
    list.LastAhead();
    list.SetRecNo(0);
    gate.Open();
    list.Prior();
    EXPECT_FALSE(list.InTail());
    EXPECT_EQ(list.AsInteger("id"), ids[static_cast<size_t>(last - 10)]);

    // First and a found row leave the last rows for the list from its top.
    openHeld();
    list.LastAhead();
    list.First();
    EXPECT_FALSE(list.InTail());
    EXPECT_EQ(list.AsInteger("id"), ids.front());
    list.LastAhead();
    ASSERT_TRUE(list.Locate("id", Value{ids[3]}));
    EXPECT_FALSE(list.InTail());
    EXPECT_EQ(list.RecNo(), 3);
    gate.Open();

    // A row sought and not found leaves the cursor where it was.
    openHeld();
    list.LastAhead();
    gate.Open();
    EXPECT_FALSE(list.Locate("id", Value{std::int64_t{99999}}));
    EXPECT_EQ(list.RecNo(), last);
    EXPECT_EQ(list.AsInteger("id"), ids.back());

    // An edit goes to the row of the whole list.
    openHeld();
    list.LastAhead();
    gate.Open();
    list.Edit();
    list.SetField("synonim", Value{std::string("правка")});
    list.Post();
    EXPECT_EQ(Ids(ref, "select * from b where synonim = 'правка'"),
              std::vector<std::int64_t>{ids.back()});
}

// A statement whose order cannot be turned round is read whole; one whose rows are all in
// by then needs no tail either.
TEST_F(LongListFixture, EndWithoutAReversibleOrderWaitsForTheWholeList) {
    Reference ref(fx.dir.str());
    DataSet& list = ref.qMain;
    list.SetBatchRows(10, 64);
    for (const std::string sql : {"select * from b order by pname limit 1000",
                                  "select * from b where id < 5 order by pname, id"}) {
        SCOPED_TRACE(sql);
        const std::vector<std::int64_t> ids = Ids(ref, sql);
        list.SetSql(sql);
        list.Open();
        list.LastAhead();
        EXPECT_FALSE(list.InTail());
        EXPECT_FALSE(list.Loading());
        EXPECT_EQ(list.RecNo(), static_cast<int>(ids.size()) - 1);
        EXPECT_EQ(list.AsInteger("id"), ids.back());
    }
}

TEST(ReferenceOpen, BadFilesNameTheFileAndCreateNothing) {
    orv::test::TempDir dir;
    auto expectError = [&](const std::string& needle) {
        try {
            Reference ref(dir.str());
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
        }
    };
    expectError("source.bin");
    EXPECT_FALSE(std::filesystem::exists(dir.file("source.bin")));
    {
        std::ofstream f(dir.file("source.bin"));
        f << "this is not a database, just some text that is long enough to be a header....";
    }
    expectError("source.bin");
    std::filesystem::remove(dir.file("source.bin"));
    {
        Database db(dir.file("source.bin"), Database::Mode::CreateNew);
        db.Exec("create table x (id int)");
    }
    expectError("source.bin");
}

TEST(ReferenceOpen, NameColumnIsDetected) {
    orv::test::TempDir dir;
    {
        Database db(dir.file("source.bin"), Database::Mode::CreateNew);
        db.Exec(
            "create table b (id integer, name text collate RU, synonim text, g int, status int)");
        db.Exec("insert into b values (1, 'Бета', '', 0, 0), (2, 'альфа', '', 0, 0)");
    }
    Reference ref(dir.str());
    EXPECT_EQ(ref.NameColumn(), "name");
    ref.qMain.Open();
    EXPECT_EQ(ref.qMain.AsText("name"), "альфа");
}
