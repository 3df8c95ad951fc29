/*
 * Runs the search of the descriptions by word forms: every typed word, in any of its forms, must
 * be found by the form index, either alone or inside another search's list statement. It also
 * serves as the universal search's fallback. Refusal checks a command's input before anything
 * runs, and FormQuery turns the text into the index's match expression. Either ListSql or the
 * splice in TextSearchWithin then makes the list statement that Run opens on ref.qMain. Every path
 * that opens the list also sets highlightForms from the shared WordForms, so the page marks the
 * typed words' forms rather than the literal words.
 */
#include "search/text_search.h"

#include <algorithm>

#include "db/form_index.h"
#include "search/quick_filter.h"
#include "util/error.h"
#include "util/message_text.h"
#include "words/word_forms.h"

namespace orv {
namespace {

// The columns the universal search reads: names, synonyms, indications (n5) and action (n2).
const std::vector<std::string> kUniversalColumns = {"name", "synonim", "n5", "n2"};

// The rows the index matches, limited to id>0 and ordered by the name column. The match expression
// is written into the statement's text between single quotes, not bound.
std::string ListSql(const std::string& query, const std::string& nameColumn) {
    return std::string("select * from b where id in (select rowid from ") + kFormIndexTable +
           " where " + kFormIndexTable + " match '" + query + "') and id>0 order by " + nameColumn;
}

std::size_t WordCount(std::string_view text) {
    std::size_t n = 0;
    // Once the count passes kMaxTextSearchWords the callback returns false, so the walk may stop
    // there. Callers only compare the result with 0 and with the limit, and for that a count
    // stopped one past the limit is enough.
    ForEachWord(text, [&n](const TextWord&) { return ++n <= kMaxTextSearchWords; });
    return n;
}

MessageBoxText Box(std::string text) {
    return MessageBoxText{std::move(text), "Поиск по тексту описания",
                          MessageBoxText::Icon::Exclamation};
}

}  // namespace

std::optional<std::string> TextSearchSql(std::string_view text, const std::string& section,
                                         const std::string& nameColumn, WordForms& forms) {
    std::vector<std::string> columns;
    // An empty section leaves the column list empty, which the header gives as the search over
    // every section.
    if (!section.empty())
        columns.push_back(section);
    const std::optional<std::string> query = FormQuery(text, columns, forms);
    if (!query)
        return std::nullopt;
    return ListSql(*query, nameColumn);
}

std::vector<std::string> TypedForms(std::string_view text, WordForms& forms) {
    return forms.FormsOf(text);
}

bool HasTextCriterion(std::string_view text) {
    return WordCount(text) > 0;
}

namespace {

// The checks of both forms of the command; nullopt when the search may run.
std::optional<MessageBoxText> Refusal(Reference& ref, std::string_view text,
                                      const std::string& section) {
    // The section is checked before the words, so an unknown section is reported even when nothing
    // is typed. The name is cut to 40 characters for the box.
    if (!section.empty() && !FindFormSection(section))
        return Box("Раздел «" + CutForMessage(section, 40) + "» не найден");
    const std::size_t words = WordCount(text);
    if (words == 0) {
        return MessageBoxText{"Необходимо ввести критерии поиска!", "Недостаточно данных",
                              MessageBoxText::Icon::Exclamation};
    }
    if (words > kMaxTextSearchWords) {
        return Box("Слишком много слов для поиска: не больше " +
                   std::to_string(kMaxTextSearchWords));
    }
    if (!HasFormIndex(ref.Db()))
        return Box("В базе нет индекса форм слов. Перестройте индекс: «orvanta-cli reindex»");
    return std::nullopt;
}

CommandResult Run(Reference& ref, const std::string& sql, std::string_view text,
                  const StatusFn& status) {
    CommandResult r;
    // status may be empty; it is called only once, before the statement runs.
    if (status)
        status("Выполнение запроса...");
    ref.qMain.SetSql(sql);
    ref.qMain.Open();
    r.listChanged = true;
    SetCountedStatus(r, ref.qMain, "Запрос выполнен. Найдено ");
    // The page marks the forms of the typed words instead of the literal words.
    r.highlightSearchWords = false;
    r.highlightForms = TypedForms(text, WordForms::Shared());
    return r;
}

}  // namespace

CommandResult TextSearchWithin(Reference& ref, const std::string& listSql, std::string_view text,
                               const std::string& section, const StatusFn& status) {
    CommandResult r;
    if (auto refusal = Refusal(ref, text, section)) {
        r.message = *refusal;
        return r;
    }
    std::vector<std::string> columns;
    if (!section.empty())
        columns.push_back(section);
    // Refusal has already found at least one word and the form index, and FormQuery's result is
    // read without a check on that ground.
    const std::string query = *FormQuery(text, columns, WordForms::Shared());
    // The list statements read b (joined with the narrow table of the index words when
    // indexed) up to " where ": the condition goes first, on b's id.
    const size_t where = listSql.find(" where ");
    // A list statement without " where " cannot take the condition, so this throws rather than
    // running the text search over the whole table.
    if (where == std::string::npos)
        throw Error("Не удалось добавить условие поиска по тексту описания");
    // 7 is the length of " where ". For "select * from b where id>0 order by pname" this gives
    // "select * from b where b.id in (select rowid from … match '…') and id>0 order by pname".
    // Only the first " where " is cut, so the original condition and order follow the new one.
    const std::string sql = listSql.substr(0, where + 7) + "b.id in (select rowid from " +
                            kFormIndexTable + " where " + kFormIndexTable + " match '" + query +
                            "') and " + listSql.substr(where + 7);
    return Run(ref, sql, text, status);
}

CommandResult TextSearch(Reference& ref, std::string_view text, const std::string& section,
                         const StatusFn& status) {
    CommandResult r;
    if (auto refusal = Refusal(ref, text, section)) {
        r.message = *refusal;
        return r;
    }
    // TextSearchSql is read without a check, as in TextSearchWithin, because Refusal has passed.
    return Run(ref, *TextSearchSql(text, section, ref.NameColumn(), WordForms::Shared()), text,
               status);
}

bool UniversalFormsFallback(Reference& ref, std::string_view text, CommandResult& r) {
    const std::size_t words = WordCount(text);
    // Unlike TextSearch, this gives no message. Any reason to skip returns false with r untouched,
    // so the caller keeps its own result.
    if (words == 0 || words > kMaxTextSearchWords || !HasFormIndex(ref.Db()))
        return false;
    WordForms& forms = WordForms::Shared();
    const std::optional<std::string> query = FormQuery(text, kUniversalColumns, forms);
    if (!query)
        return false;
    {
        // Probes for one matching row, with the expression bound, before qMain is touched. The
        // braces end the statement before the list reopens, and with no match both the list and r
        // stay as they were.
        Statement st = ref.Db().Prepare(std::string("select 1 from ") + kFormIndexTable +
                                        " where " + kFormIndexTable + " match ?1 limit 1");
        st.Bind(1, *query);
        if (!st.Step())
            return false;
    }
    ref.qMain.SetSql(ListSql(*query, ref.NameColumn()));
    ref.qMain.Open();
    r.listChanged = true;
    // As the forgiving name search says what it showed instead.
    SetCountedStatus(
        r, ref.qMain,
        "Показано по формам слова «" + CutForMessage(std::string(text), 60) + "». Найдено ");
    r.highlightSearchWords = false;
    r.highlightForms = TypedForms(text, forms);
    // Only this path asks for a redraw; Run does not.
    r.redraw = true;
    return true;
}

}  // namespace orv
