/*
 * Retries a name lookup or filter under other readings of the typed text when the plain one finds
 * nothing: the text as typed on the other keyboard layout and, for Latin text, its
 * transliterations. LocateForgiving moves within the current data set. FilterEnterForgiving
 * re-filters qMain, probing each reading with StatementHasRows before applying it, and falls back
 * to offering close names. The NameMatcher comes through NameSource and may be absent, in which
 * case only the plain search runs.
 */
#include "search/forgiving_search.h"

#include <algorithm>

#include "search/keyboard_layout.h"
#include "search/name_matcher.h"
#include "search/open_preparation.h"
#include "search/quick_filter.h"
#include "search/statements.h"
#include "search/transliteration.h"
#include "util/cp1251.h"
#include "util/message_text.h"
#include "util/text.h"

namespace orv {
namespace {

// Longer than any name: a pasted page is no typing mistake, and re-reading it is wasted work.
constexpr size_t kMaxReadingBytes = 4 * NameMatcher::kMaxTextLetters;

// UTF-8 continuation bytes lie in 0x80..0xBF, so a 0xD0 or 0xD1 byte can only be a lead byte.
bool HasCyrillicLetter(std::string_view utf8) {
    // Cyrillic letters are two bytes in UTF-8, led by 0xD0 or 0xD1.
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0xD0 || b == 0xD1;
    });
}

bool HasRow(const DataSet& set) {
    return set.Active() && !set.IsEmpty();
}

// Universal chooses the universal search statement over the name filter; either may give nullopt,
// which callers skip.
std::optional<std::string> FilterSql(Reference& ref, std::string_view text, bool universal) {
    if (universal)
        return UniversalSearchSql(text, ref.NameColumn(), ref.SearchIndexed());
    return NameFilterSql(text, ref.NameColumn(), ref.SearchIndexed());
}

}  // namespace

std::vector<std::string> TextReadings(const NameMatcher& matcher, std::string_view text) {
    std::vector<std::string> out;
    const std::string typed = Trim(text);
    // Empty or over-long text yields no readings, so neither caller retries.
    if (typed.empty() || typed.size() > kMaxReadingBytes)
        return out;
    // Readings that are empty, equal to the typed text apart from case, or already listed are
    // dropped, so each is tried once and none repeats the failed search.
    const std::string own = LowerText(typed);
    const auto add = [&](const std::string& reading) {
        std::string r = LowerText(Trim(reading));
        if (!r.empty() && r != own && std::find(out.begin(), out.end(), r) == out.end())
            out.push_back(std::move(r));
    };
    // The order is the priority the callers follow, since they stop at the first reading that
    // finds something: layout swap, exact transliteration candidates, then plain transliteration.
    const bool latin = HasLatinLetter(typed);
    if (latin)
        add(LatinKeysToRussian(typed));
    if (HasCyrillicLetter(typed))
        add(RussianKeysToLatin(typed));
    if (latin) {
        // Only plain readings: a spelling that needed a correction is a suggestion, not a reading.
        for (const NameCandidate& c : matcher.Suggest(typed, kMaxNameSuggestions)) {
            if (c.reason == MatchReason::Translit && c.cost == 0)
                add(c.reading);
        }
        add(TransliterateLatin(typed));
    }
    return out;
}

std::string ShownForStatus(std::string_view reading) {
    return "Показано для «" + CutForMessage(reading, 60) + "»";
}

CommandResult LocateForgiving(DataSet& active, const std::string& nameColumn,
                              const NameSource& names, std::string_view text) {
    CommandResult r = LocateFilterText(active, nameColumn, text);
    // Nothing more is tried when the plain locate already moved (redraw) or the set has no rows to
    // search.
    if (r.redraw || !HasRow(active))
        return r;
    const NameMatcher* matcher = names ? names() : nullptr;
    if (matcher == nullptr)
        return r;
    for (const std::string& reading : TextReadings(*matcher, text)) {
        // Case-insensitive partial-key match: the reading may be the start of a name.
        if (active.Locate(nameColumn, reading, {.caseInsensitive = true, .partialKey = true})) {
            r.redraw = true;
            r.status = ShownForStatus(reading);
            return r;
        }
    }
    return r;
}

CommandResult FilterEnterForgiving(Reference& ref, const NameSource& names, std::string_view text,
                                   bool universal, DataSet& active, const StatusFn& status) {
    CommandResult r = FilterEnter(ref, text, universal, active, status);
    // Only an applied filter that left qMain empty goes on; an empty text, a message box or rows
    // found return the first result as it is.
    if (Trim(text).empty() || !r.listChanged || r.message || HasRow(ref.qMain))
        return r;
    // An empty list says so, the names offered under the box or not; the blank page's empty
    // name must not be the last word on the status line.
    if (!r.status && !r.statusBeforeCount)
        SetCountedStatus(r, ref.qMain, "Запрос выполнен. Найдено ");
    const NameMatcher* matcher = names ? names() : nullptr;
    if (matcher == nullptr)
        return r;
    for (const std::string& reading : TextReadings(*matcher, text)) {
        const std::optional<std::string> sql = FilterSql(ref, reading, universal);
        // Each reading is probed with a one-row query, so qMain is reopened only for a reading
        // that has rows.
        if (!sql || !StatementHasRows(ref.Db(), *sql))
            continue;
        CommandResult found = FilterEnter(ref, reading, universal, active, status);
        if (universal)
            SetCountedStatus(found, ref.qMain, ShownForStatus(reading) + ". Найдено ");
        else
            found.status = ShownForStatus(reading);
        // The box shows the reading that produced the list rather than what was typed.
        found.filterText = reading;
        return found;
    }
    // No reading found rows: the empty list stays and close names are offered under the box.
    r.suggestions = SuggestNames(*matcher, text);
    return r;
}

std::vector<NameSuggestion> SuggestNames(const NameMatcher& matcher, std::string_view text,
                                         size_t limit) {
    std::vector<NameSuggestion> out;
    // The same length bound as the readings.
    if (Trim(text).size() > kMaxReadingBytes)
        return out;
    for (const NameCandidate& c : matcher.Suggest(text, limit))
        out.push_back({matcher.Id(c.preparation), matcher.Name(c.preparation)});
    return out;
}

CommandResult TakeSuggestion(Reference& ref, const NameSuggestion& suggestion) {
    CommandResult r = OpenPreparation(ref, suggestion.id);
    if (!r.redraw)
        return r;  // gone meanwhile: "Препарат не найден."
    // The name came from a suggestion, not from the typed words, so there is nothing to mark.
    r.highlightSearchWords = false;
    r.filterText = suggestion.name;
    return r;
}

bool StatementHasRows(Database& db, const std::string& sql) {
    // Wrapped as a subquery with limit 1, so the database stops at the first row; Step is true
    // only when a row exists.
    Statement st = db.Prepare("select 1 from (" + sql + ") limit 1");
    return st.Step();
}

}  // namespace orv
