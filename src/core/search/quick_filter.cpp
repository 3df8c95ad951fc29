/*
 * Carries out the quick filter's commands on the reference's main list qMain. Each command builds
 * a statement from statements.h, reopens qMain with it, and returns a CommandResult that tells the
 * caller whether the list changed, whether to redraw, and what status or message to show.
 * FilterEnter sends empty text to the reset (N15Click) and any other text to SubmitFilter.
 * SubmitFilter chooses the universal search or the name filter. A locate that restores or seeks a
 * row always comes after the reopen, since the reopen replaces the list's rows.
 */
#include "search/quick_filter.h"

#include "search/index_choice.h"
#include "search/search_words_bound.h"
#include "search/statements.h"
#include "search/text_search.h"
#include "util/cp1251.h"
#include "util/log.h"
#include "util/text.h"

namespace orv {
namespace {

// The status callback is optional; without one, progress text is dropped.
void Show(const StatusFn& status, const std::string& text) {
    if (status)
        status(text);
}

// The test is whether the current statement contains "where", compared in lower case.
bool IsFiltered(const DataSet& list) {
    return LowerText(list.Sql()).find("where") != std::string::npos;
}

void Reopen(DataSet& list, std::string sql) {
    list.SetSql(std::move(sql));
    list.Open();
}

bool HasCurrentRow(const DataSet& set) {
    return set.Active() && !set.IsEmpty();
}

// Whether some name may start with `text` (apart from case). Those that do lie in one range of
// the name order, which the name index finds at once; the locate after a name filter would
// otherwise read the whole list to learn that none does.
bool SomeNameMayStartWith(Reference& ref, std::string_view text) {
    // When it cannot tell, it answers true so that the caller's locate still runs. This covers an
    // empty text and a reference without a list index.
    if (text.empty() || ListIndex(ref).empty())
        return true;
    std::string prefix;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = DecodeUtf8(text, pos);
        // A NUL character cannot be bound, and the highest code point is the range's own upper
        // bound, so neither can form the range.
        if (c == 0 || c >= 0x10FFFF)
            return true;
        AppendUtf8(prefix, c);
    }
    const std::string& col = ref.NameColumn();
    // The range runs from the prefix up to the prefix followed by char(1114111), the highest code
    // point. limit 1 stops at the first row found.
    Statement st = ref.Db().Prepare("select 1 from b where " + col + " >= ?1 and " + col +
                                    " < ?1 || char(1114111) limit 1");
    st.Bind(1, prefix);
    return st.Step();
}

}  // namespace

std::string FoundStatus(const DataSet& list) {
    return "Запрос выполнен. Найдено " + std::to_string(list.RecordCount());
}

// While the list is still loading, its count is not known yet, so the text is kept in
// statusBeforeCount to be completed later. Once loaded, a text "Найдено " with 12 rows becomes
// "Найдено 12".
void SetCountedStatus(CommandResult& r, const DataSet& list, std::string text) {
    if (list.Loading()) {
        r.status.reset();
        r.statusBeforeCount = std::move(text);
    } else {
        r.status = text + std::to_string(list.RecordCount());
        r.statusBeforeCount.reset();
    }
}

CommandResult LocateFilterText(DataSet& active, const std::string& nameColumn,
                               std::string_view text) {
    CommandResult r;
    r.highlightSearchWords = false;
    // Locate runs only on a list with a current row. An empty or closed list reads as not found
    // without calling it.
    const bool found =
        HasCurrentRow(active) &&
        active.Locate(nameColumn, Trim(text), {.caseInsensitive = true, .partialKey = true});
    if (found) {
        r.redraw = true;
    } else {
        r.status = "Препарат не найден.";
    }
    return r;
}

CommandResult FilterTableName(Reference& ref, std::string_view text) {
    CommandResult r;
    // An empty text on a list that is not filtered changes nothing, so the default result is
    // returned as it is.
    if (Trim(text).empty() && !IsFiltered(ref.qMain))
        return r;
    const BoundedSearchText words = BoundSearchWords(text);
    Reopen(ref.qMain, NameFilterStatement(ref, words.text));
    r.listChanged = true;
    if (words.cut)
        SetCountedStatus(r, ref.qMain, SearchWordsCutNote() + "Найдено ");
    // The locate after the filter is skipped on an empty list, and when no name can start with the
    // text.
    if (!ref.qMain.IsEmpty() && SomeNameMayStartWith(ref, text)) {
        ref.qMain.Locate(ref.NameColumn(), std::string(text),
                         {.caseInsensitive = true, .partialKey = true});
    }
    r.redraw = true;
    return r;
}

CommandResult UniversalSearch(Reference& ref, std::string_view text, const StatusFn& status) {
    CommandResult r;
    const BoundedSearchText words = BoundSearchWords(text);
    const std::optional<std::string> sql =
        UniversalSearchSql(words.text, ref.NameColumn(), ref.SearchIndexed());
    // A text that gives no condition leaves qMain as it was and only asks for the message box.
    if (!sql) {
        r.message = MessageBoxText{"Необходимо ввести критерии поиска!", "Недостаточно данных",
                                   MessageBoxText::Icon::Exclamation};
        return r;
    }
    Show(status, "Выполнение запроса...");
    Reopen(ref.qMain, *UniversalSearchStatement(ref, words.text));
    r.listChanged = true;
    // The text as typed finds nothing: its words in any form may.
    if (ref.qMain.IsEmpty() && UniversalFormsFallback(ref, words.text, r))
        return r;
    SetCountedStatus(
        r, ref.qMain,
        (words.cut ? SearchWordsCutNote() : std::string()) + "Запрос выполнен. Найдено ");
    r.highlightSearchWords = true;
    r.redraw = true;
    return r;
}

CommandResult SubmitFilter(Reference& ref, std::string_view text, bool universal,
                           const StatusFn& status) {
    if (universal)
        return UniversalSearch(ref, text, status);
    CommandResult r = FilterTableName(ref, text);
    // Results of the name filter never highlight the search words.
    r.highlightSearchWords = false;
    return r;
}

CommandResult FilterEnter(Reference& ref, std::string_view text, bool universal, DataSet& active,
                          const StatusFn& status) {
    // Only a truly empty text resets the list; a text of spaces still goes to the filter.
    CommandResult r =
        text.empty() ? N15Click(ref, active) : SubmitFilter(ref, text, universal, status);
    if (!r.highlightSearchWords)
        r.highlightSearchWords = false;
    return r;
}

CommandResult FilterTableSynonim(Reference& ref, std::string_view filterText,
                                 const StatusFn& status) {
    CommandResult r;
    DataSet& list = ref.qMain;
    const std::string& nameColumn = ref.NameColumn();
    // An empty list has no current row: its name, synonyms and id read as empty and 0.
    const bool hasRow = HasCurrentRow(list);
    const std::string name = hasRow ? list.AsText(nameColumn) : std::string();
    const std::string synonim = hasRow ? list.AsText("synonim") : std::string();
    // With a blank filter the current name is searched, led by a space that makes it an anywhere
    // word.
    const std::string searchText = Trim(filterText).empty() ? " " + name : std::string(filterText);

    const std::string condition = SynonymCondition(name, synonim, searchText, nameColumn);
    if (condition.empty() && !IsFiltered(list))
        return r;

    Show(status, "Производится выборка по синонимам...");
    // The id is read before the reopen, which replaces the rows. It is used afterwards to return
    // to the same row.
    const int id = hasRow ? ValueToIntDef(list.Field("id"), 0) : 0;
    const std::string candidates = ref.SearchIndexed()
                                       ? SynonymCandidates(name, synonim, searchText, nameColumn)
                                       : std::string();
    Reopen(list, SynonymStatement(ref, condition, candidates));
    r.listChanged = true;
    list.Locate("id", std::int64_t{id});
    r.redraw = true;
    r.showListPage = true;
    r.status = "Готово";
    return r;
}

CommandResult N15Click(Reference& ref, DataSet& active) {
    CommandResult r;
    r.highlightSearchWords = false;
    // The reset must never bother the user: every error is swallowed. A list without a
    // current row (an empty selection) still resets, to the first row.
    int id = 0;
    try {
        if (HasCurrentRow(active))
            id = ValueToIntDef(active.Field("id"), 0);
    } catch (...) {
        LogCaught("search", "сброс выборки, текущая строка");
    }
    try {
        // listChanged is set before the reopen, so a reopen that throws is still reported as a
        // change.
        r.listChanged = true;
        Reopen(ref.qMain, ResetSelectionSql(ref.NameColumn()));
        ref.qMain.Locate("id", std::int64_t{id});
    } catch (...) {
        LogCaught("search", "сброс выборки");
    }
    return r;
}

CommandResult ShowAll(Reference& ref) {
    CommandResult r;
    Reopen(ref.qMain, kShowAllSql);
    r.listChanged = true;
    return r;
}

}  // namespace orv
