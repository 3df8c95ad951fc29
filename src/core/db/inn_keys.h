#pragma once
// Table `inn`: the plain INN key (util/inn_key.h) of every preparation that names one, kept
// beside table b because n13 is stored scrambled. The packet engine writes it with the row;
// an older database gets it, filled from its rows, from EnsureInnKeys. Table `inn_rules`
// holds the version of the rules the keys were made by, so that a change of the rules
// recomputes them.
#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"

namespace orv {

// The statements that make the empty tables of a new reference.
std::string InnTablesSql();

// Creates and fills `inn` when the database has none, or recomputes every key when they were
// made by other rules than the program's; nothing otherwise. All or nothing.
void EnsureInnKeys(Database& db);

// Recomputes every key from the rows, whatever rules made them; the number of preparations
// that have a key. All or nothing.
int RebuildInnKeys(Database& db);

// Keeps one row's key; the statements are prepared once per writer.
class InnKeyWriter {
  public:
    explicit InnKeyWriter(Database& db);
    // `inn` is the plain INN text; an INN that keys to "" removes the row's key.
    void Set(std::int64_t id, std::string_view inn);
    void Remove(std::int64_t id);

  private:
    Database& db_;
    Statement change_;
    Statement put_;
    Statement remove_;
};

// The key of preparation `id`; "" when it has none.
std::string InnKeyOf(Database& db, std::int64_t id);

// The list statement of the analogues of preparation `id`: every preparation with its key.
std::string AnaloguesSql(std::int64_t id, const std::string& nameColumn);

struct Analogue {
    std::int64_t id = 0;  // the first of the rows of this name
    std::string name;
    std::string makers;  // "Оринол-Синтез, Фармстандарт"; "" when none is known
};
struct AnalogueList {
    std::vector<Analogue> items;  // one per name, in name order
    int total = 0;                // all the names, however many `items` holds
};
// The other preparations with the key of `id`, at most `limit` names: each name once, with the
// manufacturers of all its rows (at most three, then "и др."). Rows of the name of `id` itself
// count only with a manufacturer that `id` does not have: another form of the same product is
// no choice.
AnalogueList AnaloguesOf(Database& db, std::int64_t id, const std::string& nameColumn, int limit);

}  // namespace orv
