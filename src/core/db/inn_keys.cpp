/*
 * Keeps table inn mapping each preparation id of b to the key InnKey derives from its unscrambled
 * n13 text, and table inn_rules recording the kInnKeyRules version those keys were made with.
 * EnsureInnKeys refills every key when inn is missing or that version differs; Refill does so
 * inside a savepoint. InnKeyWriter changes one id's key, removing its row when the key comes out
 * empty. Preparations that share a key are analogues: AnaloguesSql gives a statement selecting
 * them, and AnaloguesOf a list grouped by folded name, with up to three manufacturers each and the
 * count of distinct names.
 */
#include "db/inn_keys.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "util/cp1251.h"
#include "util/inn_key.h"
#include "util/text.h"

namespace orv {

namespace {
// Stored names are lowered before comparing, so `name` must be given in lower case.
bool HasTable(Database& db, std::string_view name) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == name)
            return true;
    }
    return false;
}

// The index on innkey serves the lookups of every id sharing a key.
const char* const kInnTableSql =
    "create table inn (id integer primary key, innkey text not null);"
    "create index inn_key on inn (innkey);";
const char* const kRulesTableSql = "create table inn_rules (version integer not null);";

// 0 for keys made before the version was kept.
int StoredRules(Database& db) {
    if (!HasTable(db, "inn_rules"))
        return 0;
    // SetRulesSql keeps a single row; max still gives one value if more are present.
    Statement st = db.Prepare("select max(version) from inn_rules");
    return st.Step() ? static_cast<int>(st.ColumnInt(0)) : 0;
}

// Replaces whatever version rows exist with the current one.
std::string SetRulesSql() {
    return "delete from inn_rules; insert into inn_rules (version) values (" +
           std::to_string(kInnKeyRules) + ");";
}

// Every key made anew, in a savepoint: inside a caller's transaction as well as on its own.
int Refill(Database& db) {
    // Creates any missing table, empties inn and sets each key again; the version is written only
    // after all keys are in.
    Savepoint sp(db, "inn_upgrade", "ключей МНН");
    if (!HasTable(db, "inn"))
        db.Exec(kInnTableSql);
    if (!HasTable(db, "inn_rules"))
        db.Exec(kRulesTableSql);
    db.Exec("delete from inn");
    InnKeyWriter writer(db);
    // Rows whose n13 is NULL get no key.
    Statement rows = db.Prepare("select id, n13 from b where n13 is not null");
    while (rows.Step()) {
        writer.Set(rows.ColumnInt(0), UnscrambleFromStorage(ValueToText(rows.Column(1))));
    }
    Statement count = db.Prepare("select count(*) from inn");
    // Counts rows actually keyed: Set stores nothing for an empty key, so this can be less than
    // the rows read.
    const int keyed = count.Step() ? static_cast<int>(count.ColumnInt(0)) : 0;
    db.Exec(SetRulesSql());
    sp.Release();
    return keyed;
}
}  // namespace

// Creation script for a new file; it includes the version row, so EnsureInnKeys later finds the
// current rules and does not refill.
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

// An empty key means no row: any old one is removed.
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
    // Changes() tells whether the update touched a row; only if none did is the row inserted.
    if (db_.Changes() > 0)
        return;
    put_.Reset();
    put_.Bind(1, id);
    put_.Bind(2, key);
    put_.Step();
    put_.Reset();
}

// Deleting an id that has no row changes nothing.
void InnKeyWriter::Remove(std::int64_t id) {
    remove_.Reset();
    remove_.Bind(1, id);
    remove_.Step();
    remove_.Reset();
}

// Empty text when the id has no key.
std::string InnKeyOf(Database& db, std::int64_t id) {
    Statement st = db.Prepare("select innkey from inn where id = ?1");
    st.Bind(1, id);
    return st.Step() ? st.ColumnText(0) : std::string();
}

// The id goes into the text as decimal digits; the preparation itself is among the rows, and an id
// without a key matches nothing.
std::string AnaloguesSql(std::int64_t id, const std::string& nameColumn) {
    const std::string n = std::to_string(id);
    return "select * from b where id in (select id from inn where innkey = (select innkey from "
           "inn where id=" +
           n + ")) order by " + nameColumn;
}

namespace {

// The ids of a manufacturer list as n11 holds it: "[12],[407]".
std::vector<std::int64_t> MakerIds(std::string_view list) {
    // Any non-digit ends a number: "[12],[407]" gives 12 and 407.
    std::vector<std::int64_t> ids;
    std::int64_t value = 0;
    bool inNumber = false;
    for (char c : list) {
        // Once value reaches 2^40 another digit takes the else branch, ending the number there and
        // dropping that digit, so value cannot overflow.
        if (c >= '0' && c <= '9' && value < (std::int64_t{1} << 40)) {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else {
            if (inNumber)
                ids.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    if (inNumber)
        ids.push_back(value);
    return ids;
}

// Manufacturer names by id, each read and unscrambled once.
class MakerNames {
  public:
    MakerNames(Database& db, const std::string& nameColumn)
        : find_(db.Prepare("select " + nameColumn + " from i where id = ?1")) {}

    // Names come in the order of the ids, with duplicates and empty names left out.
    std::vector<std::string> Of(const Value& n11) {
        std::vector<std::string> names;
        for (std::int64_t id : MakerIds(UnscrambleFromStorage(ValueToText(n11)))) {
            auto it = cache_.find(id);
            // Ids with no name are cached too, as empty text, so they are not read again.
            if (it == cache_.end())
                it = cache_.emplace(id, Read(id)).first;
            if (!it->second.empty() &&
                std::find(names.begin(), names.end(), it->second) == names.end())
                names.push_back(it->second);
        }
        return names;
    }

  private:
    std::string Read(std::int64_t id) {
        find_.Reset();
        find_.Bind(1, id);
        // A missing manufacturer reads as empty text, which Of leaves out.
        std::string name =
            find_.Step() ? Trim(CollapseSpaces(UnscrambleFromStorage(ValueToText(find_.Column(0)))))
                         : std::string();
        find_.Reset();
        return name;
    }

    Statement find_;
    std::map<std::int64_t, std::string> cache_;
};

// The grouping key: names differing only in case or spacing fall into one entry.
std::string FoldedName(const std::string& name) {
    return LowerText(Trim(CollapseSpaces(name)));
}

constexpr size_t kMakersShown = 3;

std::string MakersText(const std::vector<std::string>& makers) {
    std::string text;
    // At most the first three, each passed through CutQuoted with 60; five makers give "A, B, C и
    // др.".
    for (size_t i = 0; i < makers.size() && i < kMakersShown; ++i)
        text += (i ? ", " : "") + CutQuoted(makers[i], 60);
    if (makers.size() > kMakersShown)
        text += " и др.";
    return text;
}

}  // namespace

AnalogueList AnaloguesOf(Database& db, std::int64_t id, const std::string& nameColumn, int limit) {
    AnalogueList out;
    const std::string key = InnKeyOf(db, id);
    // A preparation without a key has no analogues: empty list, total 0.
    if (key.empty())
        return out;
    MakerNames makerNames(db, nameColumn);
    std::string ownName;
    std::vector<std::string> ownMakers;
    {
        Statement self = db.Prepare("select " + nameColumn + ", n11 from b where id = ?1");
        self.Bind(1, id);
        if (self.Step()) {
            ownName = FoldedName(self.ColumnText(0));
            ownMakers = makerNames.Of(self.Column(1));
        }
    }
    struct Entry {
        Analogue first;
        std::vector<std::string> makers;
    };
    std::vector<Entry> entries;
    std::map<std::string, size_t> byName;
    // Excludes the preparation itself; ordering by id within a name makes the first row of each
    // name give that entry's id.
    Statement st = db.Prepare("select b.id, b." + nameColumn +
                              ", b.n11 from inn join b on b.id = inn.id where inn.innkey = ?1 "
                              "and b.id <> ?2 order by b." +
                              nameColumn + ", b.id");
    st.Bind(1, key);
    st.Bind(2, id);
    // Names past the shown ones are only counted: their manufacturers are not read.
    std::unordered_set<std::string> namesBeyond;
    while (st.Step()) {
        const std::string name = st.ColumnText(1);
        const std::string folded = FoldedName(name);
        // A row is shown when its name already has an entry or fewer than `limit` entries exist
        // yet.
        const bool shown = byName.count(folded) > 0 || static_cast<int>(entries.size()) < limit;
        // Rows beyond the limit are only counted, except those with the preparation's own name,
        // whose manufacturers decide whether they count at all.
        if (!shown && folded != ownName) {
            namesBeyond.insert(folded);
            continue;
        }
        std::vector<std::string> makers = makerNames.Of(st.Column(2));
        // A row with the preparation's own name counts only through manufacturers it does not
        // share with it; with none left it is skipped.
        if (folded == ownName) {
            std::erase_if(makers, [&](const std::string& m) {
                return std::find(ownMakers.begin(), ownMakers.end(), m) != ownMakers.end();
            });
            if (makers.empty())
                continue;
        }
        if (!shown) {
            namesBeyond.insert(folded);
            continue;
        }
        // The first row of a name makes the entry; later rows of that name only add manufacturers
        // not yet listed.
        auto [it, added] = byName.emplace(folded, entries.size());
        if (added)
            entries.push_back({{st.ColumnInt(0), Trim(CollapseSpaces(name)), {}}, {}});
        std::vector<std::string>& all = entries[it->second].makers;
        for (std::string& m : makers) {
            if (std::find(all.begin(), all.end(), m) == all.end())
                all.push_back(std::move(m));
        }
    }
    // With limit 2 and names A, B, C, C: entries A and B, C beyond, total 3.
    out.total = static_cast<int>(entries.size() + namesBeyond.size());
    for (Entry& e : entries) {
        if (static_cast<int>(out.items.size()) >= limit)
            break;
        e.first.makers = MakersText(e.makers);
        out.items.push_back(std::move(e.first));
    }
    return out;
}

}  // namespace orv
