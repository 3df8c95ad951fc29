/*
 * Runs the extended search form and the packet filter against the main list. ExtendedSearch bounds
 * each text criterion's words, then takes one of three paths: a search inside the descriptions
 * alone, that search within the statement of the other criteria, or a plain statement set on
 * qMain. PacketFilter reopens qMain on one packet's rows. Both return a CommandResult for the
 * window, with a message box and qMain untouched when the input gives nothing to search.
 */
#include "search/extended_search.h"

#include "search/index_choice.h"
#include "search/quick_filter.h"
#include "search/search_words_bound.h"
#include "search/text_search.h"

namespace orv {

CommandResult ExtendedSearch(Reference& ref, const ExtendedCriteria& typed,
                             const StatusFn& status) {
    CommandResult r;
    bool cut = false;
    // Cut accumulates over the four bounded fields, so a trim in any of them adds the note to the
    // final status; description and section pass through unbounded.
    auto bound = [&cut](const std::string& text) {
        BoundedSearchText words = BoundSearchWords(text);
        cut = cut || words.cut;
        return std::move(words.text);
    };
    const ExtendedCriteria criteria{.name = bound(typed.name),
                                    .synonyms = bound(typed.synonyms),
                                    .indications = bound(typed.indications),
                                    .action = bound(typed.action),
                                    .description = typed.description,
                                    .section = typed.section};
    // Judging by the branch below, nullopt means no field besides the description gives a
    // condition.
    const std::optional<std::string> sql =
        ExtendedSearchSql(criteria, ref.NameColumn(), ref.SearchIndexed());
    if (HasTextCriterion(criteria.description)) {
        // Alone, it is the search inside the descriptions; beside the others, one more
        // condition every row must meet.
        if (!sql)
            return TextSearch(ref, criteria.description, criteria.section, status);
        // The other criteria's full statement becomes the set the description search narrows.
        return TextSearchWithin(ref, *ExtendedSearchStatement(ref, criteria), criteria.description,
                                criteria.section, status);
    }
    if (!sql) {
        r.message = MessageBoxText{"Необходимо ввести критерии поиска!", "Недостаточно данных",
                                   MessageBoxText::Icon::Exclamation};
        return r;
    }
    // Shown before Open so the text is on the bar while the query runs.
    if (status)
        status("Выполнение запроса...");
    ref.qMain.SetSql(*ExtendedSearchStatement(ref, criteria));
    ref.qMain.Open();
    r.listChanged = true;
    // The row count is appended once qMain has read its rows; the cut note, when there is one,
    // leads.
    SetCountedStatus(r, ref.qMain,
                     (cut ? SearchWordsCutNote() : std::string()) + "Запрос выполнен. Найдено ");
    return r;
}

CommandResult PacketFilter(Reference& ref, const std::optional<std::string>& entry) {
    CommandResult r;
    if (!entry) {
        r.message = MessageBoxText{"Выберите пакет!", "", MessageBoxText::Icon::None};
        return r;
    }
    // Nullopt when the chosen entry names no packet number.
    const std::optional<int> packet = PacketNumberOfEntry(*entry);
    if (!packet) {
        r.message = MessageBoxText{"error!", "", MessageBoxText::Icon::None};
        return r;
    }
    ref.qMain.SetSql(PacketFilterSql(*packet, ref.NameColumn()));
    ref.qMain.Open();
    r.listChanged = true;
    SetCountedStatus(r, ref.qMain, "Запрос выполнен. Найдено ");
    return r;
}

}  // namespace orv
