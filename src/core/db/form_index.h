#pragma once
// The word-form index: for each preparation, which word forms (words/word_forms.h) occur in
// which of its sections, the names and the synonyms. An FTS5 table without content and without
// positions: it holds no text and no word order, so the scrambled sections stay unreadable.
// Each column's value is the sorted list of its distinct forms. The packet engine writes it
// through FormIndexWriter in the row's transaction; the schema upgrade and `reindex` fill it
// anew from b. A file whose index was made with other word forms (a dictionary came or went)
// is filled anew by the upgrade.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace orv {

class WordForms;

inline constexpr const char* kFormIndexTable = "b_forms";

// A column of the index: its name in the index (and, for a section, in b) and its title.
struct FormSection {
    const char* column;
    const char* title;
};
// The names, the synonyms and every section the page shows, in the page's order.
inline constexpr std::array<FormSection, 14> kFormSections = {{
    {"name", "Наименование"},
    {"synonim", "Синонимы"},
    {"n8", "Лекарственные формы"},
    {"n13", "Международное непатентованное наименование"},
    {"n1", "Состав"},
    {"n2", "Фармакологическое действие"},
    {"n5", "Показания к применению"},
    {"n6", "Противопоказания"},
    {"n3", "Побочное действие"},
    {"n4", "Взаимодействие"},
    {"n14", "Передозировка"},
    {"n15", "Особые указания"},
    {"n7", "Способ применения и дозы"},
    {"n9", "Условия хранения"},
}};
// The section of a column name ("n6"); nullptr for none.
const FormSection* FindFormSection(std::string_view column);

bool HasFormIndex(Database& db);
// Whether the upgrade and the packet engine keep the index: on, unless turned off to measure
// what keeping it costs (the benchmark's install without it).
void SetFormIndexKept(bool kept);
bool FormIndexKept();
// Creates and fills the index when the file has none, or one made with other word forms.
void EnsureFormIndex(Database& db, const std::string& nameColumn);
// Fills the index anew from b. `progress` (may be empty) gets the rows done and the total.
void RebuildFormIndex(
    Database& db, const std::string& nameColumn,
    const std::function<void(std::int64_t done, std::int64_t total)>& progress = {});

// A run holds the index's merging on commit and merges by slices (see search_index.h).
void HoldFormIndexMerges(Database& db);
void ReleaseFormIndexMerges(Database& db);
bool MergeFormIndex(Database& db, int pages);

// The index's query for rows in which every word of `text` occurs, in any form, in one of
// `columns` (every column when empty). nullopt when the text has no word. The forms are
// letters and digits only: the query is safe inside a string literal.
std::optional<std::string> FormQuery(std::string_view text, const std::vector<std::string>& columns,
                                     WordForms& forms);

// Writes the index beside the packet engine's statements on b, in its transaction.
class FormIndexWriter {
  public:
    FormIndexWriter(Database& db, const std::string& nameColumn);

    // A row's forms, column by column, as b holds it now; `found` false when b has no such row.
    struct Entry {
        bool found = false;
        std::array<std::string, kFormSections.size()> columns;
        bool operator==(const Entry&) const = default;
    };
    Entry Read(std::int64_t id);
    void Add(std::int64_t id, const Entry& entry);
    // Forgets the row by `entry`, its forms as b held them when it was last written. Nothing
    // to do for a row the index never had; a row whose text changed otherwise stays, and the
    // index is marked for the next upgrade to fill anew.
    void Remove(std::int64_t id, const Entry& entry);

  private:
    void Write(Statement& st, std::int64_t id, const Entry& entry);

    WordForms& forms_;
    Statement read_;
    Statement add_;
    Statement remove_;
    Statement held_;
    Statement hold_;
    Statement release_;
    Statement forget_;
};

}  // namespace orv
