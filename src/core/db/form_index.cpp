/*
 * Keeps a contentless FTS5 index of word forms beside table b, with a mark table holding the
 * WordForms mark the index was filled with and a rows table holding a digest of each indexed row's
 * forms. EnsureFormIndex compares the stored mark with the current one: on a match it only
 * restores the default merge settings if a run left them held; otherwise it drops, recreates and
 * refills all three tables inside one savepoint. FormIndexWriter prepares its statements once and
 * records a digest with every row it adds. Remove issues the FTS5 'delete' command only when the
 * forms given match that digest; otherwise it clears the stored mark that EnsureFormIndex
 * compares. FormQuery turns search text into an AND of quoted forms, optionally limited to some
 * columns.
 */
#include "db/form_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "util/cp1251.h"
#include "util/log.h"
#include "util/text.h"
#include "words/word_forms.h"

namespace orv {
namespace {

// Holds the single mark row written by Fill after every row is indexed.
constexpr const char* kMarkTable = "b_forms_mark";

// Read by EnsureFormIndex; on until SetFormIndexKept turns it off.
std::atomic<bool> g_kept{true};

// The index's own defaults (search_index.cpp holds its twin's).
constexpr int kDefaultAutomerge = 4;
constexpr int kDefaultCrisisMerge = 16;
// Used while merges are held (automerge 0): more segments may pile up in a level before FTS5
// forces a merge.
constexpr int kHeldCrisisMerge = 64;

// Joins the section columns in kFormSections order, e.g. "name, synonim, n8, ...", so index
// columns and bound values line up by position.
std::string IndexColumns() {
    std::string s;
    for (const FormSection& sec : kFormSections)
        s += std::string(s.empty() ? "" : ", ") + sec.column;
    return s;
}

// The columns of b that feed the index's columns, in the same order.
std::string SourceColumns(const std::string& nameColumn) {
    std::string s;
    for (const FormSection& sec : kFormSections) {
        // Only the name section differs: b's name column is passed in, while every other section
        // has the same column name in b and in the index.
        const std::string col = std::string_view(sec.column) == "name" ? nameColumn : sec.column;
        s += (s.empty() ? "" : ", ") + col;
    }
    return s;
}

// Placeholders(2) with the 14 sections gives ", ?2, ?3, ..., ?15", matching Write, which binds
// section i at i + 2.
std::string Placeholders(int first) {
    std::string s;
    for (size_t i = 0; i < kFormSections.size(); ++i)
        s += ", ?" + std::to_string(first + static_cast<int>(i));
    return s;
}

// One row per indexed id with the digest of the forms it was given; Remove needs it to know
// whether those forms can still be deleted exactly.
constexpr const char* kRowsTable = "b_forms_rows";

// Three statements in one text for a single Exec; detail=column keeps which column a form occurs
// in but not its position.
std::string CreateSql() {
    const std::string t = kFormIndexTable;
    // The forms are letters and digits already folded, separated by spaces: the ascii
    // tokenizer splits them at the spaces and changes nothing else (it keeps "й" as it is),
    // without looking up each character's class as unicode61 does. An index made before with
    // unicode61 gives the same tokens for the same forms, and stays as it is.
    // No content: a row is forgotten by the forms it was given, which b_forms_rows vouches
    // for (the rows the index holds, each with a digest of its forms).
    return "create virtual table " + t + " using fts5(" + IndexColumns() +
           ", content='', tokenize='ascii', detail=column);"
           "create table " +
           kMarkTable + " (mark text); create table " + kRowsTable +
           " (id integer primary key, digest integer);";
}

// "if exists" lets a rebuild run on a file that has none of the tables yet.
std::string DropSql() {
    return std::string("drop table if exists ") + kFormIndexTable + "; drop table if exists " +
           kMarkTable + "; drop table if exists " + kRowsTable + ";";
}

// Each column is ended by a newline before hashing, so ("ab", "") and ("a", "b") give different
// texts.
std::int64_t Digest(const FormIndexWriter::Entry& entry) {
    std::string all;
    for (const std::string& c : entry.columns)
        all += c + '\n';
    return static_cast<std::int64_t>(std::hash<std::string>()(all));
}

// The table is looked for first, so a file without it yields an empty mark instead of a failed
// prepare.
std::string StoredMark(Database& db) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == kMarkTable) {
            Statement st = db.Prepare(std::string("select mark from ") + kMarkTable);
            return st.Step() ? st.ColumnText(0) : std::string();
        }
    }
    return {};
}

// The text of a column as the page shows it: the sections unscrambled, markup stripped and
// character references decoded.
std::string ShownText(const Value& v) {
    // Blob values are sections scrambled for storage and are unscrambled first; any other value is
    // converted to text.
    if (const Blob* b = std::get_if<Blob>(&v))
        return StripMarkup(UnscrambleFromStorage(b->bytes));
    return StripMarkup(ValueToText(v));
}

std::string JoinedForms(WordForms& forms, const Value& v) {
    // A NULL column gets no forms: an empty string is indexed for it.
    if (IsNull(v))
        return {};
    return forms.JoinedFormsOf(ShownText(v));
}

void Fill(Database& db, const std::string& nameColumn,
          const std::function<void(std::int64_t, std::int64_t)>& progress) {
    std::int64_t total = 0;
    {
        // The count only serves progress reports.
        Statement st = db.Prepare("select count(*) from b");
        total = st.Step() ? st.ColumnInt(0) : 0;
    }
    FormIndexWriter writer(db, nameColumn);
    // Rows go in id order; Read skips nothing here because every id comes from b.
    Statement ids = db.Prepare("select id from b order by id");
    std::int64_t done = 0;
    while (ids.Step()) {
        const std::int64_t id = ids.ColumnInt(0);
        writer.Add(id, writer.Read(id));
        // Reports every 1000 rows and once more at the end: 2500 rows give 1000, 2000, then 2500
        // of 2500.
        if (progress && ++done % 1000 == 0)
            progress(done, total);
    }
    if (progress && total > 0)
        progress(total, total);
    // Written last, so a fill that throws before this line leaves no mark.
    Statement mark = db.Prepare(std::string("insert into ") + kMarkTable + " (mark) values (?)");
    mark.Bind(1, WordForms::Shared().Mark());
    mark.Step();
}

// FTS5 configuration: inserting the option's name into the table's own hidden column with rank as
// the value, e.g. ('automerge', 4).
void SetOption(Database& db, const char* option, int value) {
    const std::string t = kFormIndexTable;
    db.Exec("insert into " + t + " (" + t + ", rank) values ('" + option + "', " +
            std::to_string(value) + ")");
}

// Reads the _config table FTS5 keeps; no automerge row at all counts as not held.
bool MergesHeld(Database& db) {
    Statement st = db.Prepare(std::string("select v from ") + kFormIndexTable +
                              "_config where k = 'automerge'");
    return st.Step() && st.ColumnInt(0) == 0;
}

}  // namespace

// Exact, case-sensitive comparison against each of the sections in turn.
const FormSection* FindFormSection(std::string_view column) {
    for (const FormSection& sec : kFormSections) {
        if (column == sec.column)
            return &sec;
    }
    return nullptr;
}

// Stored table names are lowered before the comparison with the lower-case table name.
bool HasFormIndex(Database& db) {
    for (const auto& t : db.UserTables()) {
        if (LowerText(t) == kFormIndexTable)
            return true;
    }
    return false;
}

void SetFormIndexKept(bool kept) {
    g_kept = kept;
}

bool FormIndexKept() {
    return g_kept;
}

void EnsureFormIndex(Database& db, const std::string& nameColumn) {
    if (!FormIndexKept())
        return;
    if (HasFormIndex(db) && StoredMark(db) == WordForms::Shared().Mark()) {
        // The index is current; only merging held by HoldFormIndexMerges is put back to its
        // defaults.
        if (MergesHeld(db))
            ReleaseFormIndexMerges(db);
        return;
    }
    RebuildFormIndex(db, nameColumn);
}

void RebuildFormIndex(Database& db, const std::string& nameColumn,
                      const std::function<void(std::int64_t, std::int64_t)>& progress) {
    // Release is reached only after Fill returns, so the drop, create and fill stand or fall
    // together.
    Savepoint sp(db, "form_index", "индекса форм слов");
    db.Exec(DropSql() + CreateSql());
    Fill(db, nameColumn, progress);
    sp.Release();
}

void HoldFormIndexMerges(Database& db) {
    SetOption(db, "automerge", 0);
    SetOption(db, "crisismerge", kHeldCrisisMerge);
}

void ReleaseFormIndexMerges(Database& db) {
    SetOption(db, "automerge", kDefaultAutomerge);
    SetOption(db, "crisismerge", kDefaultCrisisMerge);
}

// Runs the FTS5 'merge' command; more than one row change counted across it is taken as work done
// beyond the command's own insert.
bool MergeFormIndex(Database& db, int pages) {
    const std::int64_t before = sqlite3_total_changes64(db.Handle());
    SetOption(db, "merge", pages);
    return sqlite3_total_changes64(db.Handle()) - before > 1;
}

std::optional<std::string> FormQuery(std::string_view text, const std::vector<std::string>& columns,
                                     WordForms& forms) {
    std::vector<std::string> wanted;
    ForEachWord(text, [&](const TextWord& w) {
        // Each word's folded text is mapped to its form; sorting and removing duplicates asks for
        // each form once.
        wanted.push_back(forms.FormOf(w.folded));
        return true;
    });
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty())
        return std::nullopt;
    std::string filter;
    // Builds a column filter such as "{n6 n5} : "; the size check keeps a space from coming before
    // the first column.
    if (!columns.empty()) {
        filter = "{";
        for (const std::string& c : columns)
            filter += (filter.size() > 1 ? " " : "") + c;
        filter += "} : ";
    }
    std::string q;
    for (const std::string& f : wanted)
        q += (q.empty() ? "" : " AND ") + filter + "\"" + f + "\"";
    return q;
}

// Every statement is prepared once and reused through Reset and Bind; remove_ is the FTS5 'delete'
// command, which for a table without content must be given the very values that were inserted.
FormIndexWriter::FormIndexWriter(Database& db, const std::string& nameColumn)
    : forms_(WordForms::Shared()),
      read_(db.Prepare("select " + SourceColumns(nameColumn) + " from b where id = ?1")),
      add_(db.Prepare(std::string("insert into ") + kFormIndexTable + " (rowid, " + IndexColumns() +
                      ") values (?1" + Placeholders(2) + ")")),
      remove_(db.Prepare(std::string("insert into ") + kFormIndexTable + " (" + kFormIndexTable +
                         ", rowid, " + IndexColumns() + ") values ('delete', ?1" + Placeholders(2) +
                         ")")),
      held_(db.Prepare(std::string("select digest from ") + kRowsTable + " where id = ?1")),
      hold_(db.Prepare(std::string("insert or replace into ") + kRowsTable +
                       " (id, digest) values (?1, ?2)")),
      release_(db.Prepare(std::string("delete from ") + kRowsTable + " where id = ?1")),
      forget_(db.Prepare(std::string("delete from ") + kMarkTable)) {}

FormIndexWriter::Entry FormIndexWriter::Read(std::int64_t id) {
    Entry e;
    // Reset after the step as well, so the statement does not stay open on b between calls.
    read_.Reset();
    read_.Bind(1, id);
    if (read_.Step()) {
        e.found = true;
        for (size_t i = 0; i < kFormSections.size(); ++i)
            e.columns[i] = JoinedForms(forms_, read_.Column(static_cast<int>(i)));
    }
    read_.Reset();
    return e;
}

// Binds the id to ?1 and section i to ?(i + 2), the order of add_ and remove_.
void FormIndexWriter::Write(Statement& st, std::int64_t id, const Entry& entry) {
    st.Reset();
    st.Bind(1, id);
    for (size_t i = 0; i < kFormSections.size(); ++i)
        st.Bind(static_cast<int>(i) + 2, entry.columns[i]);
    st.Step();
    st.Reset();
}

void FormIndexWriter::Add(std::int64_t id, const Entry& entry) {
    // Rows b does not have are neither indexed nor recorded.
    if (!entry.found)
        return;
    Write(add_, id, entry);
    // "insert or replace" overwrites the digest when the id is already recorded.
    hold_.Reset();
    hold_.Bind(1, id);
    hold_.Bind(2, Digest(entry));
    hold_.Step();
    hold_.Reset();
}

// The digest row is released in every case once it is found; the forms are deleted only when the
// entry was found and hashes to the recorded digest.
void FormIndexWriter::Remove(std::int64_t id, const Entry& entry) {
    held_.Reset();
    held_.Bind(1, id);
    if (!held_.Step()) {
        held_.Reset();
        return;  // never indexed: a row another writer put into b
    }
    const std::int64_t digest = held_.ColumnInt(0);
    held_.Reset();
    release_.Reset();
    release_.Bind(1, id);
    release_.Step();
    release_.Reset();
    if (entry.found && Digest(entry) == digest) {
        Write(remove_, id, entry);
        return;
    }
    // Its text changed behind the engine's back: forgetting other forms than it was given
    // would damage the index. Its old forms stay until the next upgrade fills it anew.
    LogLine("db", "индекс форм слов: препарат " + std::to_string(id) +
                      " изменён в обход пакетов, индекс будет перестроен");
    // Deletes every row of the mark table, so the mark EnsureFormIndex compares is gone.
    forget_.Reset();
    forget_.Step();
    forget_.Reset();
}

}  // namespace orv
