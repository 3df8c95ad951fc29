#include "search/index_choice.h"

#include <algorithm>
#include <cmath>

#include "db/search_index.h"
#include "util/cp1251.h"
#include "util/error.h"

namespace orv {
namespace {

// Below this many rows either statement is instant: the choice is not worth its query.
constexpr std::int64_t kSmallReference = 2000;
// The scan wins once the index lets through this share of the rows (1 / n), measured on
// generated references of 30,000 and 300,000 preparations: a look-up of a candidate costs
// about what the scan of the names costs for 50 rows; the scan of the word columns looks each
// row up, and finds its first page sooner than the word index reads its rows of a word in an
// eighth of them.
std::int64_t ScanShare(PlainScan scan) {
    return scan == PlainScan::Names ? 50 : 8;
}
// The share of the index's rows is taken from the first of them, by id.
constexpr int kSampleRows = 2048;

// Fewer candidates than this are looked up and sorted; more are read in name order, each
// checked against the index. Measured at 300,000: a candidate looked up and sorted costs about
// 8 us, a name passed over in order 65 ns, and the first page's own rows about 3 ms, which
// meet near sqrt(3 * rows) candidates. A first page's worth is always looked up: read in
// order, it would pass over every name.
std::int64_t OrderedFrom(std::int64_t rows) {
    return std::max<std::int64_t>(
        DataSet::kFirstRows, static_cast<std::int64_t>(std::sqrt(3.0 * static_cast<double>(rows))));
}

// The string literal of the index's query in the statement, quotes included; "" when none.
std::string MatchLiteral(const std::string& sql) {
    const std::string key = std::string(kSearchIndexTable) + " match '";
    const size_t at = sql.find(key);
    if (at == std::string::npos)
        return {};
    const size_t open = at + key.size() - 1;
    for (size_t p = open + 1; p < sql.size(); ++p) {
        if (sql[p] != '\'')
            continue;
        if (p + 1 < sql.size() && sql[p + 1] == '\'') {
            ++p;
            continue;
        }
        return sql.substr(open, p - open + 1);
    }
    return {};
}

std::int64_t IntOf(Reference& ref, const std::string& sql) {
    Statement st = ref.Db().Prepare(sql);
    return st.Step() ? st.ColumnInt(0) : 0;
}

// The rows the index's query lets through, estimated from the first rows by id: a count of
// every candidate would cost as much as the search itself.
std::int64_t EstimatedCandidates(Reference& ref, const std::string& literal, std::int64_t rows) {
    const std::string t = kSearchIndexTable;
    Statement sample =
        ref.Db().Prepare("select count(*), max(id) from (select id from " + t +
                         "_docsize order by id limit " + std::to_string(kSampleRows) + ")");
    if (!sample.Step() || sample.ColumnInt(0) == 0)
        return 0;
    const std::int64_t sampled = sample.ColumnInt(0);
    const std::int64_t hits =
        IntOf(ref, "select count(*) from " + t + " where " + t + " match " + literal +
                       " and rowid <= " + std::to_string(sample.ColumnInt(1)));
    return hits * rows / sampled;
}

}  // namespace

std::string ListIndex(Reference& ref) {
    try {
        Statement st = ref.Db().Prepare("pragma index_xinfo('b_list')");
        return st.Step() && LowerText(st.ColumnText(2)) == LowerText(ref.NameColumn()) &&
                       st.ColumnText(4) == "RU"
                   ? "b_list"
                   : std::string();
    } catch (const Error&) {
        return {};
    }
}

std::string ChooseStatement(Reference& ref, const SearchForms& forms, PlainScan scan) {
    if (forms.plain == forms.narrowed)
        return forms.plain;
    const std::string literal = MatchLiteral(forms.narrowed);
    if (literal.empty())
        return forms.narrowed;
    // Only the speed depends on the choice: a reference that cannot answer it gets the
    // statement as it is, and its own error where the list runs it.
    try {
        // The highest id stands for the row count: a look-up, where count(*) would read an
        // index.
        const std::int64_t rows = IntOf(ref, "select max(id) from b");
        if (rows < kSmallReference)
            return forms.narrowed;
        const std::int64_t candidates = EstimatedCandidates(ref, literal, rows);
        if (candidates >= rows / ScanShare(scan))
            return forms.scan.empty() ? forms.plain : forms.scan;
        return forms.ordered.empty() || candidates < OrderedFrom(rows) ? forms.narrowed
                                                                       : forms.ordered;
    } catch (const Error&) {
        return forms.narrowed;
    }
}

std::string NameFilterStatement(Reference& ref, std::string_view text) {
    const std::string& col = ref.NameColumn();
    return ChooseStatement(ref,
                           {.plain = NameFilterSql(text, col),
                            .narrowed = NameFilterSql(text, col, ref.SearchIndexed())},
                           PlainScan::Names);
}

namespace {
// A search whose candidates may be many: read in name order, checked against the word index or
// not, beside the plain and the narrowed statement. nullopt when the text gives no condition.
template <class Sql, class OrderedSql>
std::optional<std::string> ChooseOrderedSearch(Reference& ref, const Sql& sql,
                                               const OrderedSql& ordered) {
    std::optional<std::string> indexed = sql(ref.SearchIndexed());
    if (!indexed)
        return indexed;
    const std::string list = ListIndex(ref);
    SearchForms forms{.plain = *sql(false), .narrowed = *indexed};
    if (!list.empty()) {
        forms.ordered = *ordered(list, true);
        forms.scan = *ordered(list, false);
    }
    return ChooseStatement(ref, forms, PlainScan::Texts);
}
}  // namespace

std::optional<std::string> UniversalSearchStatement(Reference& ref, std::string_view text) {
    const std::string& col = ref.NameColumn();
    return ChooseOrderedSearch(
        ref, [&](bool indexed) { return UniversalSearchSql(text, col, indexed); },
        [&](const std::string& list, bool checked) {
            return UniversalSearchOrderedSql(text, col, list, checked);
        });
}

std::string SynonymStatement(Reference& ref, const std::string& condition,
                             const std::string& candidates) {
    const std::string& col = ref.NameColumn();
    return ChooseStatement(
        ref,
        {.plain = SynonymSql(condition, col), .narrowed = SynonymSql(condition, col, candidates)},
        PlainScan::Names);
}

std::optional<std::string> ExtendedSearchStatement(Reference& ref,
                                                   const ExtendedCriteria& criteria) {
    const std::string& col = ref.NameColumn();
    return ChooseOrderedSearch(
        ref, [&](bool indexed) { return ExtendedSearchSql(criteria, col, indexed); },
        [&](const std::string& list, bool checked) {
            return ExtendedSearchOrderedSql(criteria, col, list, checked);
        });
}

}  // namespace orv
