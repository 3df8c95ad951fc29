#include "db/inn_keys.h"

#include "util/cp1251.h"
#include "util/inn_key.h"
#include "util/log.h"
#include "util/text.h"

namespace orv {

namespace {
bool HasTable(Database& db, std::string_view name) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == name)
            return true;
    }
    return false;
}

const char* const kInnTableSql =
    "create table inn (id integer primary key, innkey text not null);"
    "create index inn_key on inn (innkey);";
const char* const kRulesTableSql = "create table inn_rules (version integer not null);";

// 0 for keys made before the version was kept.
int StoredRules(Database& db) {
    if (!HasTable(db, "inn_rules"))
        return 0;
    Statement st = db.Prepare("select max(version) from inn_rules");
    return st.Step() ? static_cast<int>(st.ColumnInt(0)) : 0;
}

std::string SetRulesSql() {
    return "delete from inn_rules; insert into inn_rules (version) values (" +
           std::to_string(kInnKeyRules) + ");";
}

// Every key made anew, in a savepoint: inside a caller's transaction as well as on its own.
int Refill(Database& db) {
    int keyed = 0;
    db.Exec("savepoint inn_upgrade");
    try {
        if (!HasTable(db, "inn"))
            db.Exec(kInnTableSql);
        if (!HasTable(db, "inn_rules"))
            db.Exec(kRulesTableSql);
        db.Exec("delete from inn");
        InnKeyWriter writer(db);
        Statement rows = db.Prepare("select id, n13 from b where n13 is not null");
        while (rows.Step()) {
            writer.Set(rows.ColumnInt(0), UnscrambleFromStorage(ValueToText(rows.Column(1))));
        }
        Statement count = db.Prepare("select count(*) from inn");
        keyed = count.Step() ? static_cast<int>(count.ColumnInt(0)) : 0;
        db.Exec(SetRulesSql());
        db.Exec("release inn_upgrade");
    } catch (...) {
        try {
            db.Exec("rollback to inn_upgrade");
            db.Exec("release inn_upgrade");
        } catch (...) {
            LogCaught("db", "откат заполнения ключей МНН");
        }
        throw;
    }
    return keyed;
}
}  // namespace

std::string InnTablesSql() {
    return std::string(kInnTableSql) + kRulesTableSql + SetRulesSql();
}

void EnsureInnKeys(Database& db) {
    if (HasTable(db, "inn") && StoredRules(db) == kInnKeyRules)
        return;
    Refill(db);
}

int RebuildInnKeys(Database& db) {
    return Refill(db);
}

// An update, then an insert when there was no row: "insert or replace" would make each
// statement keep a statement journal, and the word index would write its pending rows out at
// every one of them (search_index.h).
InnKeyWriter::InnKeyWriter(Database& db)
    : db_(db),
      change_(db.Prepare("update inn set innkey = ?2 where id = ?1")),
      put_(db.Prepare("insert into inn (id, innkey) values (?1, ?2)")),
      remove_(db.Prepare("delete from inn where id = ?1")) {}

void InnKeyWriter::Set(std::int64_t id, std::string_view inn) {
    const std::string key = InnKey(inn);
    if (key.empty()) {
        Remove(id);
        return;
    }
    change_.Reset();
    change_.Bind(1, id);
    change_.Bind(2, key);
    change_.Step();
    change_.Reset();
    if (db_.Changes() > 0)
        return;
    put_.Reset();
    put_.Bind(1, id);
    put_.Bind(2, key);
    put_.Step();
    put_.Reset();
}

void InnKeyWriter::Remove(std::int64_t id) {
    remove_.Reset();
    remove_.Bind(1, id);
    remove_.Step();
    remove_.Reset();
}

std::string InnKeyOf(Database& db, std::int64_t id) {
    Statement st = db.Prepare("select innkey from inn where id = ?1");
    st.Bind(1, id);
    return st.Step() ? st.ColumnText(0) : std::string();
}

std::string AnaloguesSql(std::int64_t id, const std::string& nameColumn) {
    const std::string n = std::to_string(id);
    return "select * from b where id in (select id from inn where innkey = (select innkey from "
           "inn where id=" +
           n + ")) order by " + nameColumn;
}

AnalogueList AnaloguesOf(Database& db, std::int64_t id, const std::string& nameColumn, int limit) {
    AnalogueList out;
    const std::string key = InnKeyOf(db, id);
    if (key.empty())
        return out;
    Statement st = db.Prepare("select b.id, b." + nameColumn +
                              " from inn join b on b.id = inn.id where inn.innkey = ?1 and "
                              "b.id <> ?2 order by b." +
                              nameColumn);
    st.Bind(1, key);
    st.Bind(2, id);
    while (st.Step()) {
        if (static_cast<int>(out.items.size()) < limit)
            out.items.push_back({st.ColumnInt(0), st.ColumnText(1)});
        ++out.total;
    }
    return out;
}

}  // namespace orv
