#include "search/statements.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "db/jet_like.h"
#include "db/search_index.h"
#include "search/conditions.h"
#include "util/cp1251.h"
#include "util/text.h"

namespace orv {
namespace {

// A condition is kept only if something but the letters "or" is left in it.
std::string AndIfNotEmpty(const std::string& condition) {
    std::string rest;
    for (size_t i = 0; i < condition.size(); ++i) {
        if (condition.compare(i, 2, "or") == 0) {
            ++i;
            continue;
        }
        rest += condition[i];
    }
    return Trim(rest).empty() ? std::string() : " and " + condition;
}

// Joins the non-empty conditions, each followed by the joiner.
template <size_t N>
std::string JoinEach(const std::array<std::string, N>& conditions, std::string_view joiner) {
    std::string joined;
    for (const auto& c : conditions) {
        if (Trim(c).empty())
            continue;
        joined += c;
        joined += joiner;
    }
    return joined;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Any subset of a condition's words still narrows to a superset of its rows: the longest few
// are the most selective and keep the index's query small.
constexpr size_t kMostIndexedWords = 8;
// A choice among more alternatives than this reads the index more than it saves.
constexpr size_t kMostIndexedAlternatives = 32;

size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The trigrams of a word the index is asked for: one every three characters. Any of a word's
// trigrams narrows to a superset of its rows; the overlapping ones between would add little
// and cost a read each. The last characters are left to the `like` when they do not fill a
// trigram of their own: a trigram over a word's end is mostly an inflection common to many
// words, whose long list of rows the index would read for little narrowing.
std::vector<std::string> SpacedTrigrams(const std::string& word) {
    std::vector<size_t> starts;  // byte offset of each character
    for (size_t i = 0; i < word.size(); ++i) {
        if ((static_cast<unsigned char>(word[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    starts.push_back(word.size());
    const size_t chars = starts.size() - 1;
    std::vector<std::string> out;
    for (size_t c = 0; c + kSearchIndexGram <= chars; c += kSearchIndexGram)
        out.push_back(word.substr(starts[c], starts[c + kSearchIndexGram] - starts[c]));
    return out;
}

// The index's query for "every word of the text in the column" (any indexed column when
// column is empty); "" when no word is long enough for the index.
std::string AllWordsQuery(const std::vector<std::string>& words, const std::string& column) {
    std::vector<const std::string*> indexed;
    for (const auto& w : words) {
        if (CharCount(w) >= kSearchIndexGram)
            indexed.push_back(&w);
    }
    std::stable_sort(indexed.begin(), indexed.end(),
                     [](const auto* a, const auto* b) { return CharCount(*a) > CharCount(*b); });
    if (indexed.size() > kMostIndexedWords)
        indexed.resize(kMostIndexedWords);
    std::string q;
    for (const std::string* w : indexed) {
        for (const std::string& trigram : SpacedTrigrams(*w)) {
            if (!q.empty())
                q += " AND ";
            if (!column.empty())
                q += "{" + column + "} : ";
            q += '"';
            for (char c : trigram) {
                q += c;
                if (c == '"')
                    q += '"';
            }
            q += '"';
        }
    }
    return q;
}

// Rows that may match, by the index: "" when the query cannot narrow anything. `checked` asks
// for the index to be checked for each row read some other way (in name order) rather than to
// lead the read: its rows are then read once and each row is looked up among them.
std::string CandidatesClause(const std::string& query, bool checked = false,
                             const std::string& id = "id") {
    if (query.empty())
        return {};
    std::string literal;
    for (char c : query) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    if (checked)
        return std::string(kSearchIndexHas) + "(" + id + ", '" + literal + "')";
    return id + " in (select rowid from " + kSearchIndexTable + " where " + kSearchIndexTable +
           " match '" + literal + "')";
}

// The rows of b beside their index words in the narrow table: a check of the index words reads
// that table and, with the list index covering the list's columns, no page of b at all.
std::string FromB(const std::string& listIndex) {
    const std::string plain = kPlainColumnsTable;
    return std::string("select b.* from b") +
           (listIndex.empty() ? std::string() : " indexed by " + listIndex) + " join " + plain +
           " on " + plain + ".id = b.id";
}

// The index word columns as the statements of FromB name them.
std::string PlainColumn(const char* column) {
    return std::string(kPlainColumnsTable) + "." + column;
}

// Ties of the name (the collation ignores case) keep the order of the name index: by id.
std::string IndexedOrder(const std::string& nameColumn, const std::string& id = "id") {
    return " order by " + nameColumn + ", " + id;
}

// Names that start with `word` (as its prefix pattern accepts them, apart from case) lie in one
// range of the name order: the collation compares case-folded characters one by one, so each
// sorts at or after the word and before the word followed by the highest character. The range
// lets the name index seek to them. "" when a character of the word is one the pattern and the
// collation might fold differently.
std::string PrefixRange(const std::string& word, const std::string& nameColumn) {
    if (word.empty())
        return {};
    std::string literal;
    for (size_t pos = 0; pos < word.size();) {
        const char32_t c = DecodeUtf8(word, pos);
        const char32_t folded = FoldCase(c);
        if (FoldCase(UpperChar(c)) != folded || FoldCase(LowerChar(c)) != folded || c == 0x10FFFF)
            return {};
        AppendUtf8(literal, c);
        if (c == U'\'')
            literal += '\'';
    }
    return " and " + nameColumn + " >= '" + literal + "' and " + nameColumn + " < '" + literal +
           "' || char(1114111)";
}

std::string ExtendedQuery(const ExtendedCriteria& criteria, const std::string& nameColumn) {
    const std::array<std::pair<const std::string*, std::string>, 4> parts{{
        {&criteria.name, nameColumn},
        {&criteria.synonyms, "synonim"},
        {&criteria.indications, "ndx1"},
        {&criteria.action, "ndx2"},
    }};
    std::string q;
    for (const auto& [text, column] : parts) {
        const std::string part = AllWordsQuery(LikeWords(" " + LinesToWords(*text), false), column);
        if (part.empty())
            continue;
        if (!q.empty())
            q += " AND ";
        q += part;
    }
    return q;
}

}  // namespace

std::string LinesToWords(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string NameFilterSql(std::string_view text, const std::string& nameColumn, bool indexed) {
    const std::string condition = AndIfNotEmpty(LikeCondition(text, nameColumn, false));
    // A prefix word reads only its own stretch of the name index, and in the list's order: the
    // first page comes without reading the rest.
    const std::string range =
        indexed && !condition.empty() ? PrefixRange(PrefixWord(text), nameColumn) : std::string();
    if (!range.empty())
        return "select * from b where id>0" + range + condition + IndexedOrder(nameColumn);
    const std::string candidates =
        indexed && !condition.empty()
            ? CandidatesClause(AllWordsQuery(LikeWords(text, false), nameColumn))
            : std::string();
    if (!candidates.empty())
        return "select * from b where id>0 and " + candidates + condition +
               IndexedOrder(nameColumn);
    return "select * from b where id>0 " + condition + " order by " + nameColumn;
}

namespace {
// " where (<the words on any column>)"; "" when the text gives no condition. `plain` names the
// index word columns in the narrow table (FromB).
std::string UniversalClause(const std::string& words, const std::string& nameColumn,
                            bool plain = false) {
    const std::string joined = JoinEach(
        std::array<std::string, 4>{
            LikeCondition(words, nameColumn, false), LikeCondition(words, "synonim", false),
            LikeCondition(words, plain ? PlainColumn("ndx1") : "ndx1", false),
            LikeCondition(words, plain ? PlainColumn("ndx2") : "ndx2", false)},
        " or ");
    if (!EndsWith(joined, " or "))
        return {};
    return " where (" + joined.substr(0, joined.size() - 3) + ")";
}
}  // namespace

std::optional<std::string> UniversalSearchOrderedSql(std::string_view text,
                                                     const std::string& nameColumn,
                                                     const std::string& listIndex, bool checked) {
    const std::string words = " " + LinesToWords(text);
    const std::string clause = UniversalClause(words, nameColumn, true);
    if (clause.empty())
        return std::nullopt;
    const std::string candidates =
        checked ? CandidatesClause(AllWordsQuery(LikeWords(words, false), ""), true, "b.id")
                : std::string();
    const std::string where =
        candidates.empty() ? clause : " where " + candidates + " and" + clause.substr(6);
    return FromB(listIndex) + where + IndexedOrder(nameColumn, "b.id");
}

std::optional<std::string> UniversalSearchSql(std::string_view text, const std::string& nameColumn,
                                              bool indexed) {
    const std::string words = " " + LinesToWords(text);
    const std::string clause = UniversalClause(words, nameColumn);
    if (clause.empty())
        return std::nullopt;
    // The same words on every column: a row has them all in one of its columns.
    const std::string candidates =
        indexed ? CandidatesClause(AllWordsQuery(LikeWords(words, false), ""), false, "b.id")
                : std::string();
    if (!candidates.empty())
        return FromB("") + " where " + candidates + " and" +
               UniversalClause(words, nameColumn, true).substr(6) +
               IndexedOrder(nameColumn, "b.id");
    return "select * from b " + clause + " order by " + nameColumn;
}

std::string SynonymCondition(std::string_view name, std::string_view synonim,
                             std::string_view searchText, const std::string& nameColumn) {
    std::string list(name);
    list += ',';
    list += synonim;
    const std::string names = ListCondition(list, nameColumn);
    const std::string words = LikeCondition(searchText, "synonim", false);
    // Joined only when both exist: a dangling " or " would break the statement.
    std::string condition = names;
    if (!names.empty() && !words.empty())
        condition += " or ";
    condition += words;
    return AndIfNotEmpty(condition);
}

std::string SynonymCandidates(std::string_view name, std::string_view synonim,
                              std::string_view searchText, const std::string& nameColumn) {
    std::string list(name);
    list += ',';
    list += synonim;
    std::vector<std::string> alternatives;
    for (const std::string& piece : SplitText(list, ",")) {
        const std::vector<std::string> words = LikeWords(Trim(piece), true);
        if (words.empty())
            continue;
        alternatives.push_back(AllWordsQuery(words, nameColumn));
    }
    const std::vector<std::string> words = LikeWords(searchText, false);
    if (!words.empty())
        alternatives.push_back(AllWordsQuery(words, "synonim"));
    if (alternatives.empty() || alternatives.size() > kMostIndexedAlternatives)
        return {};
    std::string q;
    for (const std::string& a : alternatives) {
        // One alternative the index cannot narrow lets every row through.
        if (a.empty())
            return {};
        if (!q.empty())
            q += " OR ";
        q += "(" + a + ")";
    }
    return q;
}

std::string SynonymSql(const std::string& condition, const std::string& nameColumn,
                       const std::string& candidates) {
    const std::string clause = CandidatesClause(candidates);
    if (!clause.empty() && !condition.empty())
        return "select * from b where " + clause + " and (id>0" + condition + ")" +
               IndexedOrder(nameColumn);
    return "select * from b where id>0" + condition + " order by " + nameColumn;
}

std::string ResetSelectionSql(const std::string& nameColumn) {
    return "select * from b where id>0 order by " + nameColumn;
}

namespace {
std::string ExtendedCondition(const std::string& text, const std::string& column) {
    return LikeCondition(" " + LinesToWords(text), column, false);
}

// "<each criterion's condition> and " ...; "" when no criterion gives one. `plain` names the
// index word columns in the narrow table (FromB).
std::string ExtendedJoined(const ExtendedCriteria& criteria, const std::string& nameColumn,
                           bool plain = false) {
    const std::string joined = JoinEach(
        std::array<std::string, 4>{
            ExtendedCondition(criteria.name, nameColumn),
            ExtendedCondition(criteria.synonyms, "synonim"),
            ExtendedCondition(criteria.indications, plain ? PlainColumn("ndx1") : "ndx1"),
            ExtendedCondition(criteria.action, plain ? PlainColumn("ndx2") : "ndx2")},
        " and ");
    return EndsWith(joined, " and ") ? joined : std::string();
}
}  // namespace

std::optional<std::string> ExtendedSearchOrderedSql(const ExtendedCriteria& criteria,
                                                    const std::string& nameColumn,
                                                    const std::string& listIndex, bool checked) {
    const std::string joined = ExtendedJoined(criteria, nameColumn, true);
    if (joined.empty())
        return std::nullopt;
    // A condition on the name is checked from the name index itself, before any row is read:
    // that costs less than the word index's query over the common words of the other criteria.
    const std::string candidates =
        checked && ExtendedCondition(criteria.name, nameColumn).empty()
            ? CandidatesClause(ExtendedQuery(criteria, nameColumn), true, "b.id")
            : std::string();
    return FromB(listIndex) + "  where " + (candidates.empty() ? "" : candidates + " and ") +
           joined + " b.id>0 " + IndexedOrder(nameColumn, "b.id");
}

std::optional<std::string> ExtendedSearchSql(const ExtendedCriteria& criteria,
                                             const std::string& nameColumn, bool indexed) {
    const std::string joined = ExtendedJoined(criteria, nameColumn);
    if (joined.empty())
        return std::nullopt;
    const std::string candidates =
        indexed ? CandidatesClause(ExtendedQuery(criteria, nameColumn), false, "b.id")
                : std::string();
    if (!candidates.empty())
        return FromB("") + "  where " + candidates + " and " +
               ExtendedJoined(criteria, nameColumn, true) + " b.id>0 " +
               IndexedOrder(nameColumn, "b.id");
    return "select * from b  where " + joined + " id>0  order by " + nameColumn;
}

std::optional<int> PacketNumberOfEntry(std::string_view entry) {
    const size_t bracket = entry.find(" (");
    const std::string number =
        Trim(bracket == std::string_view::npos ? std::string_view() : entry.substr(0, bracket));
    std::int32_t value = 0;
    if (!ParseIntegerText(number, value))
        return std::nullopt;
    return value;
}

std::string PacketFilterSql(int packet, const std::string& nameColumn) {
    return "select * from b where status=" + std::to_string(packet) + " order by " + nameColumn;
}

}  // namespace orv
