#pragma once
// The word index of the searches: FTS5 trigrams over the plain columns of b (the name, the
// synonyms and the two index word columns), read from b itself and kept current by triggers,
// so every write of a row updates it in the same transaction. The searches use it only to
// narrow the rows their own `like` then checks.
#include <array>
#include <string>

#include "db/database.h"

namespace orv {

inline constexpr const char* kSearchIndexTable = "b_words";
// A word of fewer characters has no trigram: the index cannot narrow it.
inline constexpr size_t kSearchIndexGram = 3;
// Without positions a query cannot ask for a phrase: it asks for the trigrams of a word one by
// one, every row holding the word among the rows it finds.
inline constexpr const char* kSearchIndexDetail = "detail=column";

// The function `b_words_has(id, 'query')`: whether the index's query finds the row `id`. It reads
// the query's rows once per statement and then answers each row from them, so a statement that
// walks the names in order checks each against the index at the cost of a look-up in memory.
inline constexpr const char* kSearchIndexHas = "b_words_has";
void RegisterSearchIndexFunctions(sqlite3* db);

// Reads the schema only: safe on a connection that refuses writes.
bool HasSearchIndex(Database& db);

// The two index word columns of b, copied row by row into a narrow table of their own (kept by
// triggers, in the transaction of each write of b). A search that must check the index words of
// most rows reads them there and the names from the list index, never the pages of b, which
// hold the rows' description texts: a tenth of the reading, and of the memory a mapped file
// shows. The indexed statements join it as `b_plain` on `b_plain.id = b.id`.
inline constexpr const char* kPlainColumnsTable = "b_plain";
// Whether the table is there (the schema only).
bool HasPlainColumns(Database& db);

// Creates and fills the index, and the narrow table of the index words, when the file has none or
// one of an older form (the schema upgrade); nothing else.
void EnsureSearchIndex(Database& db, const std::string& nameColumn);

// Fills the index and the narrow table anew from b, creating them when missing.
void RebuildSearchIndex(Database& db, const std::string& nameColumn);

// The index merges its segments on each commit of a writer, by lumps of up to several hundred
// pages that make every third commit of a packet run several times longer. A run holds that
// off (`Hold`, committed at once) and merges by slices of its own (`MergeSearchIndex`: at most
// `pages` written; whether anything was), then lets it go again. A run cut short leaves the
// merging held: the schema upgrade lets it go.
void HoldSearchIndexMerges(Database& db);
void ReleaseSearchIndexMerges(Database& db);
bool MergeSearchIndex(Database& db, int pages);

// Writes the index beside one writer's own statements on b, in place of the triggers. A
// trigger that writes the index makes every statement on b keep a statement journal, and the
// index writes its pending rows out at each one: a segment for every row, merged over and over
// (more than half the work of a large packet). The writer holds the triggers off inside its
// own transaction only: Suspend drops them, Restore makes them again before the commit, so that
// every committed state has them for any other writer.
class SearchIndexWriter {
  public:
    SearchIndexWriter(Database& db, const std::string& nameColumn);

    void Suspend();  // nothing to do when already held off
    // Nothing to do when the transaction is gone (the database rolled it back itself, and the
    // triggers with it).
    void Restore();

    // A row's indexed columns as b holds them; `found` false when b has no such row.
    struct Entry {
        bool found = false;
        std::array<Value, 4> columns;
        bool operator==(const Entry&) const = default;
    };
    Entry Read(std::int64_t id);
    void Add(std::int64_t id, const Entry& entry);
    void Remove(std::int64_t id, const Entry& entry);

  private:
    void Write(Statement& st, std::int64_t id, const Entry& entry);

    Database& db_;
    std::string triggers_;
    Statement read_;
    Statement add_;
    Statement remove_;
    bool suspended_ = false;
};

}  // namespace orv
