#pragma once
// The search inside the descriptions ("Текст описания"): every typed word must occur, in any of
// its forms, in the chosen section (db/form_index.h). The existing searches keep their exact
// meaning; the universal search falls back on word forms only when its text finds nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/reference.h"
#include "search/command_result.h"

namespace orv {

class WordForms;

// More typed words than this are refused with a message: a query of a whole pasted text would
// read the index once per word.
inline constexpr std::size_t kMaxTextSearchWords = 16;

// The choice "во всех разделах".
inline constexpr const char* kAllSectionsTitle = "во всех разделах";

// The list statement of the search: the rows the index finds, in name order. `section` is an
// index column ("n6"; "" for every one). nullopt when the text has no word.
std::optional<std::string> TextSearchSql(std::string_view text, const std::string& section,
                                         const std::string& nameColumn, WordForms& forms);

// The distinct forms of the typed words, for the page to mark every form of them.
std::vector<std::string> TypedForms(std::string_view text, WordForms& forms);

// The command. No word: "Необходимо ввести критерии поиска!"; too many words, an unknown section
// or a file without the index: a box saying so. Otherwise the list is the result with
// "Запрос выполнен. Найдено N", and `highlightForms` carries the forms to mark.
CommandResult TextSearch(Reference& ref, std::string_view text, const std::string& section,
                         const StatusFn& status = {});

// Whether the text has a word for the search.
bool HasTextCriterion(std::string_view text);

// The same search inside the rows of another search's list statement `listSql` (its order
// kept): what the extended search runs when the text is one of several criteria.
CommandResult TextSearchWithin(Reference& ref, const std::string& listSql, std::string_view text,
                               const std::string& section, const StatusFn& status = {});

// The universal search's fallback: the rows where every word occurs in any form in the names,
// synonyms, indications or action; the status "Показано по формам слова «…». Найдено N". Reopens
// the list and fills `r` when it finds any; false (nothing touched) when it finds none or the file
// has no index.
bool UniversalFormsFallback(Reference& ref, std::string_view text, CommandResult& r);

}  // namespace orv
