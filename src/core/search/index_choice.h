#pragma once
// Of the two statements of one search (statements.h), the one that reads less here.
#include <string>

#include <optional>
#include <string_view>

#include "db/reference.h"
#include "search/statements.h"

namespace orv {

// What the scan reads: the names alone (the list index holds them) or the word columns too
// (each row looked up in the table).
enum class PlainScan { Names, Texts };

// The forms of one search, all giving the same rows in the same order.
struct SearchForms {
    std::string plain;      // without the word index
    std::string narrowed;   // the word index's candidates looked up by id and sorted
    std::string ordered{};  // in name order, each row checked against the word index; "" none
    std::string scan{};     // in name order, each row checked by its `like`; "" keeps `plain`
};

// The form that reads least here. The scan when the words are in so many rows that it finds
// the first page at once, where the word index would first read its long lists of rows.
// Otherwise `narrowed` for a few candidates, and `ordered` for more (when there is one). A
// reference without the word index gets `plain`, a small one `narrowed`.
std::string ChooseStatement(Reference& ref, const SearchForms& forms, PlainScan scan);

// The name index the ordered statements read ("b_list"), or "" when the file has none on its
// name column.
std::string ListIndex(Reference& ref);

// The statements the searches run (and `--sql` prints): each builder of statements.h, indexed
// when the reference has the index, with the choice above made.
std::string NameFilterStatement(Reference& ref, std::string_view text);
std::optional<std::string> UniversalSearchStatement(Reference& ref, std::string_view text);
std::string SynonymStatement(Reference& ref, const std::string& condition,
                             const std::string& candidates);
std::optional<std::string> ExtendedSearchStatement(Reference& ref,
                                                   const ExtendedCriteria& criteria);

}  // namespace orv
