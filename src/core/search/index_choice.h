#pragma once
// Of the two statements of one search (statements.h), the one that reads less here.
#include <string>

#include <optional>
#include <string_view>

#include "db/reference.h"
#include "search/statements.h"

namespace orv {

// What the plain statement scans: the names alone (the narrow list index, quick to read) or
// the word columns too (the wide search index, several times slower).
enum class PlainScan { Names, Texts };

// `plain` when the words are in so many rows that the scan costs less: it reads an index once
// and stops at the first page, where the word index adds its own query. Otherwise `narrowed`
// (the candidates looked up by id and sorted) for a few candidates, and `ordered` (read in name
// order, each row checked against the word index) for more; "" for `ordered` keeps `narrowed`.
// All give the same rows in the same order. A small reference keeps `narrowed`.
std::string ChooseStatement(Reference& ref, const std::string& plain, const std::string& narrowed,
                            const std::string& ordered, PlainScan scan);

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
