#include "db/search_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/cp1251.h"

namespace orv {
namespace {

std::string Columns(const std::string& name) {
    return name + ", synonim, ndx1, ndx2";
}

std::string TriggersSql(const std::string& name) {
    const std::string t = kSearchIndexTable;
    const std::string cols = Columns(name);
    const std::string newValues = "new.id, new." + name + ", new.synonim, new.ndx1, new.ndx2";
    const std::string oldValues = "old.id, old." + name + ", old.synonim, old.ndx1, old.ndx2";
    const std::string remove = "insert into " + t + " (" + t + ", rowid, " + cols +
                               ") values ('delete', " + oldValues + ");";
    const std::string add =
        "insert into " + t + " (rowid, " + cols + ") values (" + newValues + ");";
    // Only the columns it indexes wake the update trigger: a status change costs nothing.
    return "create trigger " + t + "_ai after insert on b begin " + add +
           " end;"
           "create trigger " +
           t + "_ad after delete on b begin " + remove +
           " end;"
           "create trigger " +
           t + "_au after update of id, " + cols + " on b begin " + remove + add + " end;";
}

std::string DropTriggersSql() {
    const std::string t = kSearchIndexTable;
    return "drop trigger if exists " + t + "_ai; drop trigger if exists " + t +
           "_ad; drop trigger if exists " + t + "_au;";
}

std::string CreateSql(const std::string& name) {
    // The columns of a row are kept for each trigram, not the positions: a third of the size.
    return "create virtual table " + std::string(kSearchIndexTable) + " using fts5(" +
           Columns(name) + ", content='b', content_rowid='id', tokenize='trigram', " +
           kSearchIndexDetail + ");" + TriggersSql(name);
}

// A savepoint works inside a caller's transaction as well as on its own.
void InSavepoint(Database& db, const std::string& sql) {
    Savepoint sp(db, "search_index", "индекса поиска");
    db.Exec(sql);
    sp.Release();
}

std::string FillSql() {
    const std::string t = kSearchIndexTable;
    return "insert into " + t + " (" + t + ") values ('rebuild');";
}

// An index of an older form (with positions) answers the same queries: it is made anew once.
bool IsCurrentForm(Database& db) {
    Statement st = db.Prepare("select sql from sqlite_master where lower(name) = ?");
    st.Bind(1, std::string(kSearchIndexTable));
    return st.Step() && LowerText(st.ColumnText(0)).find(kSearchIndexDetail) != std::string::npos;
}

std::string DropSql() {
    return DropTriggersSql() + "drop table if exists " + std::string(kSearchIndexTable) + ";";
}

constexpr const char* kWideIndex = "b_search";

std::string PlainTriggersSql() {
    const std::string t = kPlainColumnsTable;
    const std::string add =
        "insert or replace into " + t + " (id, ndx1, ndx2) values (new.id, new.ndx1, new.ndx2);";
    const std::string remove = "delete from " + t + " where id = old.id;";
    return "create trigger if not exists " + t + "_ai after insert on b begin " + add +
           " end;"
           "create trigger if not exists " +
           t + "_ad after delete on b begin " + remove +
           " end;"
           "create trigger if not exists " +
           t + "_au after update of id, ndx1, ndx2 on b begin " + remove + add + " end;";
}

std::string PlainFillSql() {
    const std::string t = kPlainColumnsTable;
    return "delete from " + t + "; insert into " + t +
           " (id, ndx1, ndx2) select id, ndx1, ndx2 from b;";
}

bool HasPlainTriggers(Database& db) {
    Statement st = db.Prepare(
        "select count(*) from sqlite_master where type = 'trigger' and lower(name) in (?, ?, ?)");
    const std::string t = kPlainColumnsTable;
    st.Bind(1, t + "_ai");
    st.Bind(2, t + "_ad");
    st.Bind(3, t + "_au");
    return st.Step() && st.ColumnInt(0) == 3;
}

void EnsurePlainColumns(Database& db) {
    if (!HasPlainColumns(db)) {
        InSavepoint(db, "create table " + std::string(kPlainColumnsTable) +
                            " (id integer primary key, ndx1 text, ndx2 text);" +
                            PlainTriggersSql() + PlainFillSql());
    } else if (!HasPlainTriggers(db)) {
        // Rows written while a trigger was missing may be stale: the copy is made anew.
        InSavepoint(db, PlainTriggersSql() + PlainFillSql());
    }
}

// The index's own defaults, and the level of segments at which it merges a whole level at
// once while a run holds its merging.
constexpr int kDefaultAutomerge = 4;
constexpr int kDefaultCrisisMerge = 16;
constexpr int kHeldCrisisMerge = 64;

void SetOption(Database& db, const char* option, int value) {
    const std::string t = kSearchIndexTable;
    db.Exec("insert into " + t + " (" + t + ", rank) values ('" + option + "', " +
            std::to_string(value) + ")");
}

bool MergesHeld(Database& db) {
    Statement st = db.Prepare("select v from " + std::string(kSearchIndexTable) +
                              "_config where k = 'automerge'");
    return st.Step() && st.ColumnInt(0) == 0;
}

// The rows one query of the index finds, in ascending order.
using FoundRows = std::vector<std::int64_t>;

// Runs the query on the calling statement's own connection; nullptr and the error set on `ctx`
// when it fails (a damaged index, an interrupted read).
std::unique_ptr<FoundRows> RunQuery(sqlite3_context* ctx, sqlite3_value* query) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string sql = std::string("select rowid from ") + kSearchIndexTable + " where " +
                            kSearchIndexTable + " match ?1";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    auto rows = std::make_unique<FoundRows>();
    if (rc == SQLITE_OK) {
        sqlite3_bind_value(st, 1, query);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows->push_back(sqlite3_column_int64(st, 0));
    }
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_result_error_code(ctx, sqlite3_extended_errcode(db));
        sqlite3_finalize(st);
        return nullptr;
    }
    sqlite3_finalize(st);
    if (!std::is_sorted(rows->begin(), rows->end()))
        std::sort(rows->begin(), rows->end());
    return rows;
}

void HasFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t id = sqlite3_value_int64(argv[0]);
    if (auto* rows = static_cast<FoundRows*>(sqlite3_get_auxdata(ctx, 1))) {
        sqlite3_result_int(ctx, std::binary_search(rows->begin(), rows->end(), id) ? 1 : 0);
        return;
    }
    std::unique_ptr<FoundRows> rows = RunQuery(ctx, argv[1]);
    if (!rows)
        return;
    sqlite3_result_int(ctx, std::binary_search(rows->begin(), rows->end(), id) ? 1 : 0);
    // Kept for the statement's next rows while the query is a constant of its text.
    sqlite3_set_auxdata(ctx, 1, rows.release(), [](void* p) { delete static_cast<FoundRows*>(p); });
}

// The covering index of the names with the index words, which the searches scanned before the
// word index: it held a copy of every row's index words (a quarter of the file) and made each
// written row cost a random page of it. The word index and the list index now serve its
// searches.
void DropWideIndex(Database& db) {
    {
        Statement st =
            db.Prepare("select 1 from sqlite_master where type = 'index' and lower(name) = ?");
        st.Bind(1, std::string(kWideIndex));
        if (!st.Step())
            return;
    }
    // Its pages only go to the free list: overwriting them with zeros would write them all.
    std::int64_t secure = 0;
    {
        Statement st = db.Prepare("pragma secure_delete");
        secure = st.Step() ? st.ColumnInt(0) : 0;
    }
    db.Exec("pragma secure_delete = 0");
    try {
        InSavepoint(db, std::string("drop index ") + kWideIndex);
    } catch (...) {
        db.Exec("pragma secure_delete = " + std::to_string(secure));
        throw;
    }
    db.Exec("pragma secure_delete = " + std::to_string(secure));
}

}  // namespace

void RegisterSearchIndexFunctions(sqlite3* db) {
    // It reads the database: not for the schema's own triggers and views.
    sqlite3_create_function_v2(db, kSearchIndexHas, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               HasFunction, nullptr, nullptr, nullptr);
}

bool HasSearchIndex(Database& db) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == kSearchIndexTable)
            return true;
    }
    return false;
}

bool HasPlainColumns(Database& db) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == kPlainColumnsTable)
            return true;
    }
    return false;
}

void EnsureSearchIndex(Database& db, const std::string& nameColumn) {
    if (!HasSearchIndex(db))
        InSavepoint(db, CreateSql(nameColumn) + FillSql());
    else if (!IsCurrentForm(db))
        InSavepoint(db, DropSql() + CreateSql(nameColumn) + FillSql());
    else if (MergesHeld(db))
        ReleaseSearchIndexMerges(db);
    EnsurePlainColumns(db);
    DropWideIndex(db);
}

void HoldSearchIndexMerges(Database& db) {
    SetOption(db, "automerge", 0);
    // Never a whole level at once while the run's own slices keep up.
    SetOption(db, "crisismerge", kHeldCrisisMerge);
}

void ReleaseSearchIndexMerges(Database& db) {
    SetOption(db, "automerge", kDefaultAutomerge);
    SetOption(db, "crisismerge", kDefaultCrisisMerge);
}

bool MergeSearchIndex(Database& db, int pages) {
    const std::int64_t before = sqlite3_total_changes64(db.Handle());
    SetOption(db, "merge", pages);
    // The command's own row, and the index's pages when it merged.
    return sqlite3_total_changes64(db.Handle()) - before > 1;
}

void RebuildSearchIndex(Database& db, const std::string& nameColumn) {
    if (HasSearchIndex(db) && IsCurrentForm(db))
        InSavepoint(db, FillSql());
    else
        InSavepoint(db, DropSql() + CreateSql(nameColumn) + FillSql());
    if (HasPlainColumns(db))
        InSavepoint(db, PlainTriggersSql() + PlainFillSql());
    else
        EnsurePlainColumns(db);
}

}  // namespace orv

namespace orv {

SearchIndexWriter::SearchIndexWriter(Database& db, const std::string& nameColumn)
    : db_(db),
      triggers_(TriggersSql(nameColumn)),
      read_(db.Prepare("select " + Columns(nameColumn) + " from b where id = ?1")),
      add_(db.Prepare("insert into " + std::string(kSearchIndexTable) + " (rowid, " +
                      Columns(nameColumn) + ") values (?1, ?2, ?3, ?4, ?5)")),
      remove_(db.Prepare("insert into " + std::string(kSearchIndexTable) + " (" +
                         kSearchIndexTable + ", rowid, " + Columns(nameColumn) +
                         ") values ('delete', ?1, ?2, ?3, ?4, ?5)")) {}

void SearchIndexWriter::Suspend() {
    if (suspended_)
        return;
    db_.Exec(DropTriggersSql());
    suspended_ = true;
}

void SearchIndexWriter::Restore() {
    if (!suspended_)
        return;
    suspended_ = false;
    if (!sqlite3_get_autocommit(db_.Handle()))
        db_.Exec(triggers_);
}

SearchIndexWriter::Entry SearchIndexWriter::Read(std::int64_t id) {
    Entry e;
    read_.Reset();
    read_.Bind(1, id);
    if (read_.Step()) {
        e.found = true;
        for (int i = 0; i < 4; ++i)
            e.columns[static_cast<size_t>(i)] = read_.Column(i);
    }
    read_.Reset();
    return e;
}

void SearchIndexWriter::Write(Statement& st, std::int64_t id, const Entry& entry) {
    st.Reset();
    st.Bind(1, id);
    for (int i = 0; i < 4; ++i)
        st.Bind(i + 2, entry.columns[static_cast<size_t>(i)]);
    st.Step();
    st.Reset();
}

void SearchIndexWriter::Add(std::int64_t id, const Entry& entry) {
    if (entry.found)
        Write(add_, id, entry);
}

void SearchIndexWriter::Remove(std::int64_t id, const Entry& entry) {
    if (entry.found)
        Write(remove_, id, entry);
}

}  // namespace orv
