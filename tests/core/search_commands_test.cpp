/*
 * Tests the search commands of a reference: the name filter, universal and extended search,
 * synonym selection, incremental locate with its debounce, the packet filter, reset and show-all,
 * and the index-table rebuild. Each fixture test starts from ten preparations added through
 * FixtureReference. Four of them also get indications and action texts with their index words, and
 * then the main list qMain is opened. A test runs commands against that Reference and checks the
 * returned CommandResult flags, the list's SQL, its names in order and the row the cursor lands
 * on. Two tests need no database: BoundSearchWords and PercentDone are checked on plain values.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "db/reference.h"
#include "search/extended_search.h"
#include "search/index_rebuild.h"
#include "search/quick_filter.h"
#include "search/search_words_bound.h"
#include "support/fixture_reference.h"
#include "util/error.h"
#include "util/text.h"

using namespace orv;
using orv::test::FixtureReference;

namespace {

// One row's two free texts, keyed by preparation id, which SetUp writes after the rows exist.
struct Texts {
    int id;
    const char* indications;  // n5
    const char* action;       // n2
};

class SearchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The rows cover prefix and anywhere matches, synonyms that point at other names, and
        // literal %, comma and brackets (row 10). Rows 5 and 6 carry 12 as the value the packet
        // filter later matches with status=12.
        fx.Add({{1, "Но-шпа", "Дротаверин, Спазмол"},
                {2, "Дротаверин", "Но-шпа"},
                {3, "Спазмол", ""},
                {4, "Но-шпа форте", "Дротаверин"},
                {5, "Аспирин", "Ацетилсалициловая кислота", 0, 12},
                {6, "Аспирин Кардио", "Ацетилсалициловая кислота", 0, 12},
                {7, "Парацетамол", "", 0, 3},
                {8, "Анальгин", ""},
                {9, "Кардиомагнил", "Аспирин Кардио"},
                {10, "Витамин C 1,5% [форте]", ""}});
        // Only rows 1, 5, 7 and 8 get texts. Row 5's action holds markup and entities, and the
        // rebuild test shows they never reach the index words.
        const Texts texts[] = {
            {1, "Спазмы гладкой мускулатуры", "Спазмолитическое действие"},
            {5, "Головная боль, 2 раза в день",
             "Жаропонижающее, <strong>противовоспалительное</strong>&nbsp;&amp;"},
            {7, "Головная боль, лихорадка", "Жаропонижающее и болеутоляющее"},
            {8, "Зубная боль", "Анальгетическое действие"},
        };
        // The texts go through a separate connection before the Reference is built, so qMain opens
        // on finished rows.
        Database db(fx.path());
        for (const auto& t : texts) {
            Statement st =
                db.Prepare("update b set n5 = ?, n2 = ?, ndx1 = ?, ndx2 = ? where id = ?");
            // The stored texts are bound as blobs after ScrambleForStorage. The words the
            // universal search reads go into ndx1 and ndx2 through IndexWords.
            st.Bind(1, Blob{ScrambleForStorage(t.indications)});
            st.Bind(2, Blob{ScrambleForStorage(t.action)});
            st.Bind(3, IndexWords(t.indications));
            st.Bind(4, IndexWords(t.action));
            st.Bind(5, std::int64_t{t.id});
            st.Step();
        }
        // The Reference is built only here, after all writes; opening qMain lets Names() and
        // Current() work straight away.
        ref.emplace(fx.dir.str());
        ref->qMain.Open();
    }

    // Walks the whole list and puts the cursor back on the row it found, so a later Current()
    // still reports where the command landed. A closed list gives an empty vector rather than a
    // read of a closed data set.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        DataSet& q = ref->qMain;
        if (!q.Active())
            return names;
        const int at = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            names.push_back(q.AsText("pname"));
        q.SetRecNo(at);
        return names;
    }
    std::string Current() { return ref->qMain.AsText("pname"); }
    // Moves the list cursor to the row with that id, and fails the test if the row is not in the
    // list.
    void GoTo(int id) { ASSERT_TRUE(ref->qMain.Locate("id", std::int64_t{id})); }

    FixtureReference fx;
    // Held in an optional so SetUp can build it after the fixture rows and texts are in place.
    std::optional<Reference> ref;
};

using List = std::vector<std::string>;

}  // namespace

TEST_F(SearchFixture, NameFilterNarrowsAndLandsOnThePrefixMatch) {
    // The first word "но" is a prefix word: the range from 'но' up to 'но' followed by
    // char(1114111), the highest Unicode code point, reads only names starting with it. Each
    // letter becomes a [Upper lower] class for case. The second word "шпа" may occur anywhere.
    CommandResult r = FilterTableName(*ref, "но шпа");
    EXPECT_TRUE(r.listChanged);
    EXPECT_TRUE(r.redraw);
    // The prefix word reads only its own stretch of the name index.
    EXPECT_EQ(ref->qMain.Sql(),
              "select * from b where id>0 and pname >= 'но' and pname < 'но' || char(1114111) and "
              "pname like '[Нн][Оо]%' and pname like '%[Шш][Пп][Аа]%' order by pname, id");
    EXPECT_EQ(Names(), (List{"Но-шпа", "Но-шпа форте"}));
    // The cursor lands on the first name that starts with the prefix.
    EXPECT_EQ(Current(), "Но-шпа");

    // A first word is a prefix word unless a space comes before it.
    FilterTableName(*ref, "кардио");
    EXPECT_EQ(Names(), (List{"Кардиомагнил"}));
    // With a leading space "кардио" is an anywhere word, so "Аспирин Кардио" joins the list too.
    FilterTableName(*ref, " кардио");
    EXPECT_EQ(Names(), (List{"Аспирин Кардио", "Кардиомагнил"}));
    EXPECT_EQ(Current(), "Аспирин Кардио");  // no name begins with " кардио": first row

    // An empty text resets a filtered list to the first row...
    r = FilterTableName(*ref, "  ");
    EXPECT_TRUE(r.listChanged);
    EXPECT_EQ(ref->qMain.Sql(), "select * from b where id>0  order by pname");
    EXPECT_EQ(ref->qMain.RecordCount(), 10);
    EXPECT_EQ(ref->qMain.RecNo(), 0);
    // ...and does nothing on an unfiltered one.
    ShowAll(*ref);
    r = FilterTableName(*ref, "");
    EXPECT_FALSE(r.listChanged);
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(ref->qMain.Sql(), "select * from b order by pname");
}

// Here 1501 words are typed, but " шп" repeats count once under the word bound. The remaining
// words "но шп" must still find both Но-шпа rows in all three commands.
TEST_F(SearchFixture, SearchesOfAThousandWordsAndMoreRun) {
    std::string many = "но";
    for (int i = 0; i < 1500; ++i)
        many += " шп";
    FilterTableName(*ref, many);
    EXPECT_EQ(Names(), (List{"Но-шпа", "Но-шпа форте"}));
    UniversalSearch(*ref, many + " форте");
    EXPECT_EQ(Names(), (List{"Но-шпа форте"}));
    ExtendedCriteria c;
    c.name = many;
    ExtendedSearch(*ref, c);
    EXPECT_EQ(Names(), (List{"Но-шпа", "Но-шпа форте"}));
}

// Four things are checked here. Text that loses no word comes back exactly as typed, spaces
// included. Case variants collapse to the first spelling. %, CR and LF split words, which are
// rejoined by one space. Past 64 distinct words the rest is dropped and cut is set: 100 words
// w0..w99 keep " w0" to " w63".
TEST(BoundSearchWords, KeepsEachWordOnceAndNoMoreThanTheBound) {
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += " w" + std::to_string(i);
    std::string first64 = " w0";
    for (int i = 1; i < 64; ++i)
        first64 += " w" + std::to_string(i);
    const struct {
        std::string text, bounded;
        bool cut;
    } cases[] = {
        {"но шпа", "но шпа", false},
        {"  но   шпа ", "  но   шпа ", false},  // nothing to leave out: as typed
        {"кардио Кардио КАРДИО кардио", "кардио", false},
        {" аспирин кардио аспирин", " аспирин кардио", false},  // still an anywhere first word
        {"но%шпа\r\nшпа", "но шпа", false},
        {many, first64, true},
        {many + many, first64, true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const BoundedSearchText b = BoundSearchWords(c.text);
        EXPECT_EQ(b.text, c.bounded);
        EXPECT_EQ(b.cut, c.cut);
    }
}

// A pasted paragraph: repeats count once, and past the bound the search says it was cut.
TEST_F(SearchFixture, LongTextsSearchTheirFirstDistinctWords) {
    // Alternating "кардио"/"Кардио" 10001 times is one distinct word, so the status has no cut
    // note.
    std::string repeated = "кардио";
    for (int i = 0; i < 10000; ++i)
        repeated += i % 2 ? " кардио" : " Кардио";
    CommandResult r = UniversalSearch(*ref, repeated);
    EXPECT_EQ(Names(), (List{"Аспирин Кардио", "Кардиомагнил"}));
    EXPECT_EQ(r.status, std::optional<std::string>("Запрос выполнен. Найдено 2"));

    // 10001 distinct words pass the bound, so each command's status starts with
    // SearchWordsCutNote(). The name filter's status has no "Запрос выполнен." part.
    std::string distinct = "кардио";
    for (int i = 0; i < 10000; ++i)
        distinct += " w" + std::to_string(i);
    r = UniversalSearch(*ref, distinct);
    EXPECT_EQ(r.status, SearchWordsCutNote() + "Запрос выполнен. Найдено 0");
    r = FilterTableName(*ref, distinct);
    EXPECT_EQ(r.status, SearchWordsCutNote() + "Найдено 0");
    ExtendedCriteria c;
    c.indications = distinct;
    r = ExtendedSearch(*ref, c);
    EXPECT_EQ(r.status, SearchWordsCutNote() + "Запрос выполнен. Найдено 0");
}

// %, comma and brackets are matched as typed. The underscore is not a one-character wildcard, and
// "." does not match the comma in "1,5".
TEST_F(SearchFixture, TypedCharactersMatchLiterally) {
    FilterTableName(*ref, " 1,5%");
    EXPECT_EQ(Names(), (List{"Витамин C 1,5% [форте]"}));
    FilterTableName(*ref, " [форте]");
    EXPECT_EQ(Names(), (List{"Витамин C 1,5% [форте]"}));
    FilterTableName(*ref, " _");  // no wildcard: no name holds an underscore
    EXPECT_EQ(Names(), (List{}));
    FilterTableName(*ref, " 1.5");
    EXPECT_EQ(Names(), (List{}));
}

// The progress callback is called once, before the query runs. Кардиомагнил is found through its
// synonym "Аспирин Кардио", not its name.
TEST_F(SearchFixture, UniversalSearchCoversNamesSynonymsAndIndexes) {
    std::vector<std::string> shown;
    CommandResult r =
        UniversalSearch(*ref, "аспирин", [&](const std::string& s) { shown.push_back(s); });
    EXPECT_EQ(shown, (List{"Выполнение запроса..."}));
    EXPECT_EQ(Names(), (List{"Аспирин", "Аспирин Кардио", "Кардиомагнил"}));
    EXPECT_EQ(r.status, "Запрос выполнен. Найдено 3");
    EXPECT_EQ(r.highlightSearchWords, true);
    EXPECT_TRUE(r.redraw);

    // Index words: "боль" in the indications; the 2 and the one-letter word never matter.
    UniversalSearch(*ref, "боль");
    EXPECT_EQ(Names(), (List{"Анальгин", "Аспирин", "Парацетамол"}));
    // All words must match: only row 7's action holds both.
    UniversalSearch(*ref, "жаропонижающее болеутоляющее");
    EXPECT_EQ(Names(), (List{"Парацетамол"}));

    // No words: the message, nothing else changes.
    const std::string before = ref->qMain.Sql();
    r = UniversalSearch(*ref, "   ");
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, "Необходимо ввести критерии поиска!");
    EXPECT_EQ(r.message->title, "Недостаточно данных");
    EXPECT_EQ(r.message->icon, MessageBoxText::Icon::Exclamation);
    EXPECT_FALSE(r.listChanged);
    EXPECT_FALSE(r.highlightSearchWords);
    EXPECT_EQ(ref->qMain.Sql(), before);
}

TEST_F(SearchFixture, EnterAndSubmitChooseTheCommandAndTheHighlight) {
    // With true, Enter runs the universal search (three rows, highlighted). SubmitFilter with
    // false runs the name filter, which finds only names containing the word.
    CommandResult r = FilterEnter(*ref, "аспирин", true, ref->qMain);
    EXPECT_EQ(r.highlightSearchWords, true);
    EXPECT_EQ(Names().size(), 3u);

    r = SubmitFilter(*ref, "аспирин", false);
    EXPECT_EQ(r.highlightSearchWords, false);
    EXPECT_EQ(Names(), (List{"Аспирин", "Аспирин Кардио"}));

    // Enter in an empty box resets and keeps the current preparation.
    GoTo(6);
    // Enter in an empty box lists all ten rows but keeps the cursor on row 6 and asks for no
    // redraw.
    r = FilterEnter(*ref, "", false, ref->qMain);
    EXPECT_EQ(r.highlightSearchWords, false);
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(ref->qMain.Sql(), "select * from b where id>0 order by pname");
    EXPECT_EQ(ref->qMain.RecordCount(), 10);
    EXPECT_EQ(Current(), "Аспирин Кардио");

    // Universal search of nothing after Enter: the message; highlight was cleared by Enter.
    r = FilterEnter(*ref, " ", true, ref->qMain);
    EXPECT_TRUE(r.message);
    EXPECT_EQ(r.highlightSearchWords, false);
}

TEST_F(SearchFixture, IncrementalLocate) {
    GoTo(3);
    // The text is trimmed and matched case-blind against the start of pname, so "  но-ш " moves
    // from row 3 to Но-шпа.
    CommandResult r = LocateFilterText(ref->qMain, "pname", "  но-ш ");
    EXPECT_TRUE(r.redraw);
    EXPECT_EQ(r.highlightSearchWords, false);
    EXPECT_EQ(Current(), "Но-шпа");
    r = LocateFilterText(ref->qMain, "pname", "АСП");
    EXPECT_EQ(Current(), "Аспирин");
    // A miss reports a status, asks for no redraw and leaves the cursor where it was; empty text
    // goes to row 0.
    r = LocateFilterText(ref->qMain, "pname", "ящерица");
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(r.status, "Препарат не найден.");
    EXPECT_EQ(Current(), "Аспирин");
    r = LocateFilterText(ref->qMain, "pname", "");
    EXPECT_EQ(ref->qMain.RecNo(), 0);

    // The debounce: one locate per burst of typing, on the first quiet tick.
    FilterDelay delay;
    delay.Changed();
    EXPECT_FALSE(delay.Tick());  // a change within this period
    delay.Changed();
    EXPECT_FALSE(delay.Tick());
    EXPECT_TRUE(delay.Tick());  // a whole quiet period
    EXPECT_TRUE(delay.Tick());  // (the window disables the timer after the locate)
}

TEST_F(SearchFixture, SynonymSelection) {
    GoTo(1);  // Но-шпа: Дротаверин, Спазмол
    std::vector<std::string> shown;
    CommandResult r =
        FilterTableSynonim(*ref, "", [&](const std::string& s) { shown.push_back(s); });
    EXPECT_EQ(shown, (List{"Производится выборка по синонимам..."}));
    EXPECT_EQ(r.status, "Готово");
    EXPECT_TRUE(r.redraw);
    EXPECT_TRUE(r.showListPage);
    // Each name is cut into three-character pieces for the FTS match; a tail under three
    // characters is left out. Дротаверин (10 letters) gives Дро, тав, ери with "н" dropped, and
    // Спазмол gives Спа, змо. The like tests then keep exact names, case-blind with "-" in
    // brackets, or synonyms containing the current name.
    EXPECT_EQ(ref->qMain.Sql(),
              "select * from b where id in (select rowid from b_words where b_words match "
              "'({pname} : \"Но-\" AND {pname} : \"шпа\") OR ({pname} : \"Дро\" AND "
              "{pname} : \"тав\" AND {pname} : \"ери\") OR ({pname} : \"Спа\" AND {pname} : "
              "\"змо\") OR ({synonim} : \"Но-\" "
              "AND {synonim} : \"шпа\")') and (id>0 and  pname like "
              "'[Нн][Оо][-][Шш][Пп][Аа]' or pname like "
              "'[Дд][Рр][Оо][Тт][Аа][Вв][Ее][Рр][Ии][Нн]' or pname like "
              "'[Сс][Пп][Аа][Зз][Мм][Оо][Лл]' or "
              "synonim like '%[Нн][Оо][-][Шш][Пп][Аа]%') order by pname, id");
    // Но-шпа форте is not an exact name, so it stays out. Дротаверин is in by name, and its
    // synonym Но-шпа would also admit it.
    EXPECT_EQ(Names(), (List{"Дротаверин", "Но-шпа", "Спазмол"}));
    EXPECT_EQ(Current(), "Но-шпа");

    // Typed text replaces the name's words in the synonym test.
    GoTo(3);  // Спазмол, no synonyms
    // The selection holds rows whose synonyms contain дротаверин (1 and 4) plus the current row by
    // its own name. The cursor stays on Спазмол.
    FilterTableSynonim(*ref, "дротаверин");
    EXPECT_EQ(Names(), (List{"Но-шпа", "Но-шпа форте", "Спазмол"}));
    EXPECT_EQ(Current(), "Спазмол");

    // An empty list has no current row: with typed text it still selects.
    FilterTableName(*ref, "ящерица");
    ASSERT_TRUE(ref->qMain.IsEmpty());
    // With no current row, only the typed word is tested against synonyms: Кардиомагнил's synonym
    // holds "Кардио".
    r = FilterTableSynonim(*ref, " кардио");
    EXPECT_TRUE(r.listChanged);
    EXPECT_EQ(Names(), (List{"Кардиомагнил"}));
}

TEST_F(SearchFixture, ResetAndShowAll) {
    FilterTableName(*ref, "аспирин");
    GoTo(6);
    // N15Click returns the full list, keeps the cursor on row 6, clears highlight and asks for no
    // redraw.
    CommandResult r = N15Click(*ref, ref->qMain);
    EXPECT_TRUE(r.listChanged);
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(r.highlightSearchWords, false);
    EXPECT_EQ(ref->qMain.RecordCount(), 10);
    EXPECT_EQ(Current(), "Аспирин Кардио");

    // Errors are swallowed: the list stays closed, nothing is thrown.
    fx.Exec("alter table b rename to b_gone");
    EXPECT_NO_THROW(N15Click(*ref, ref->qMain));
    EXPECT_FALSE(ref->qMain.Active());
    EXPECT_THROW(ShowAll(*ref), Error);
    fx.Exec("alter table b_gone rename to b");

    FilterTableName(*ref, "аспирин");
    r = ShowAll(*ref);
    EXPECT_EQ(ref->qMain.Sql(), "select * from b order by pname");
    EXPECT_EQ(ref->qMain.RecNo(), 0);
    EXPECT_FALSE(r.redraw);
    EXPECT_FALSE(r.highlightSearchWords);
}

TEST_F(SearchFixture, ExtendedSearchAndPacketFilter) {
    std::vector<std::string> shown;
    // The words of one field are split on CR LF and must all appear in the indications. Unlike the
    // universal search, no redraw or highlight is asked for.
    CommandResult r = ExtendedSearch(*ref, {.indications = "боль\r\nголовная"},
                                     [&](const std::string& s) { shown.push_back(s); });
    EXPECT_EQ(shown, (List{"Выполнение запроса..."}));
    EXPECT_EQ(Names(), (List{"Аспирин", "Парацетамол"}));
    EXPECT_EQ(r.status, "Запрос выполнен. Найдено 2");
    EXPECT_FALSE(r.redraw);
    EXPECT_FALSE(r.highlightSearchWords);

    // Filled fields combine with AND.
    ExtendedSearch(*ref, {.name = "пара", .indications = "боль"});
    EXPECT_EQ(Names(), (List{"Парацетамол"}));
    ExtendedSearch(*ref, {.action = "боль"});  // in the indications only ("болеутоляющее" lacks it)
    EXPECT_EQ(Names(), (List{}));
    ExtendedSearch(*ref, {.synonyms = "кислота", .action = "противовоспалительное"});
    EXPECT_EQ(Names(), (List{"Аспирин"}));
    ExtendedSearch(*ref, {.indications = "ра"});           // two letters: only inside longer words
    EXPECT_EQ(Names(), (List{"Аспирин", "Парацетамол"}));  // раза, лихорадка

    const std::string before = ref->qMain.Sql();
    // Fields of only spaces or line breaks count as empty: message, SQL kept.
    r = ExtendedSearch(*ref, {.name = " ", .indications = "\r\n"});
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, "Необходимо ввести критерии поиска!");
    EXPECT_EQ(ref->qMain.Sql(), before);

    // The number before the parenthesised part of the packet label becomes the status test; 12
    // selects rows 5 and 6.
    r = PacketFilter(*ref, "12 (09.12.2026 10:15:00)");
    EXPECT_EQ(ref->qMain.Sql(), "select * from b where status=12 order by pname");
    EXPECT_EQ(Names(), (List{"Аспирин", "Аспирин Кардио"}));
    EXPECT_EQ(r.status, "Запрос выполнен. Найдено 2");
    EXPECT_FALSE(r.redraw);

    // No packet and a label with no leading number both give a message and keep the previous SQL.
    r = PacketFilter(*ref, std::nullopt);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, "Выберите пакет!");
    r = PacketFilter(*ref, "двенадцать (09.12.2026)");
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, "error!");
    EXPECT_EQ(ref->qMain.Sql(), "select * from b where status=12 order by pname");
}

TEST_F(SearchFixture, HostileTextRunsAndChangesNothing) {
    // Dumps every row's id, name, synonyms and ndx1 in id order, then all user table names, so any
    // change to data or schema alters the string.
    auto snapshot = [&] {
        std::ostringstream out;
        Statement st = ref->Db().Prepare(
            "select group_concat(id || '|' || pname || '|' || ifnull(synonim, '') || '|' || "
            "ifnull(ndx1, ''), ';') "
            "from (select * from b order by id)");
        st.Step();
        out << st.ColumnText(0);
        for (const auto& t : ref->Db().UserTables())
            out << "/" << t;
        return out.str();
    };
    const std::string before = snapshot();
    // Quotes, SQL fragments, LIKE and GLOB metacharacters, an embedded NUL (kept by the explicit
    // length 23), control bytes, very long runs, non-Cyrillic scripts and invalid UTF-8.
    const std::vector<std::string> texts = {
        "'",
        "''; drop table b; --",
        "') or 1=1 or ('",
        "\" or \"\"=\"",
        "[",
        "]",
        "[!]",
        "[!a-z]",
        "[a-",
        "%_*?#",
        "_",
        "\\",
        "x' union select * from settings --",
        std::string("a\0b'; delete from b; --", 23),
        "\x01\x02\x1b\x7f\t\r\n",
        std::string(10000, 'a'),
        std::string(3000, '\''),
        "中文 テキスト 😀 Ωμέγα عربى",
        "\xff\xfe\xc3",
        " ; ; ; ",
        "or or or",
        "where",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        ShowAll(*ref);
        GoTo(1);
        // sqlite3_total_changes64 counts rows changed on this connection; it must not grow while
        // every command runs on the text.
        const auto changes = sqlite3_total_changes64(ref->Db().Handle());
        EXPECT_NO_THROW(FilterTableName(*ref, t));
        EXPECT_NO_THROW(UniversalSearch(*ref, t));
        EXPECT_NO_THROW(LocateFilterText(ref->qMain, "pname", t));
        EXPECT_NO_THROW(FilterTableSynonim(*ref, t));
        EXPECT_NO_THROW(
            ExtendedSearch(*ref, {.name = t, .synonyms = t, .indications = t, .action = t}));
        EXPECT_NO_THROW(PacketFilter(*ref, t));
        EXPECT_NO_THROW(PacketFilter(*ref, t + " (x)"));
        EXPECT_EQ(sqlite3_total_changes64(ref->Db().Handle()), changes);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SearchFixture, NamesWithQuotesAndBracketsSelectTheirSynonyms) {
    // An apostrophe, brackets and an underscore in names and synonyms. Row 11's synonym equals row
    // 12's name exactly, so selecting synonyms of 11 must return both rows.
    fx.Exec(
        "insert into b (id, pname, synonim) values (11, 'Д''Ор [форте]', 'Капли_1'), (12, "
        "'Капли_1', '')");
    ref->qMain.Open();
    GoTo(11);
    FilterTableSynonim(*ref, "");
    EXPECT_EQ(Names(), (List{"Д'Ор [форте]", "Капли_1"}));
}

TEST(PercentDone, RoundsHalvesToEven) {
    // Each case is done, total and expected percent. Halves go to the even neighbour: 1/8 = 12.5
    // gives 12, 3/8 = 37.5 gives 38, 1/200 = 0.5 gives 0, 3/200 = 1.5 gives 2 and 5/200 = 2.5
    // gives 2. 0/0 gives 0.
    const int cases[][3] = {{1, 3, 33},  {2, 3, 67},  {3, 3, 100}, {1, 8, 12}, {3, 8, 38},
                            {1, 200, 0}, {3, 200, 2}, {5, 200, 2}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentDone(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST_F(SearchFixture, RebuildIndexCoversTheListAndRepairsTheSearchIndex) {
    // Splits a space-separated word bag and sorts it; a leading or trailing space leaves an empty
    // word that sorts first.
    auto sortedWords = [](const std::string& bag) {
        std::vector<std::string> w = SplitText(bag, " ");
        std::sort(w.begin(), w.end());
        return w;
    };
    auto ndxRows = [&] {
        Statement st = ref->Db().Prepare("select count(*), count(distinct id) from ndx");
        st.Step();
        return std::pair(st.ColumnInt(0), st.ColumnInt(1));
    };
    // The search index of 7 went stale: a universal search misses it.
    fx.Exec("update b set ndx1 = 'старое ' where id in (1, 7)");
    UniversalSearch(*ref, "лихорадка");
    EXPECT_EQ(Names(), (List{}));

    ref->qMain.SetSql("select * from b where id in (5, 7, 8) order by pname");
    ref->qMain.Open();
    // Two passes over the three-row list each report 33, 67 and 100 percent, then the word forms
    // and an empty string. They leave the list at Eof and exactly one ndx row per id, so a repeat
    // adds no duplicates.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> shown;
        RebuildIndexTable(*ref, [&](const std::string& s) { shown.push_back(s); });
        EXPECT_EQ(shown, (List{"Построение таблиц индексов...", "33%", "67%", "100%",
                               "Формы слов: 100%", ""}));
        EXPECT_TRUE(ref->qMain.Eof());
        EXPECT_EQ(ndxRows(), std::pair(std::int64_t{3}, std::int64_t{3}));
    }
    Statement st = ref->Db().Prepare("select n1, n2 from ndx where id = 5");
    ASSERT_TRUE(st.Step());
    // Row 5's indications keep only longer words: "2" and "в" are dropped.
    EXPECT_EQ(sortedWords(st.ColumnText(0)), (List{"", "боль", "головная", "день", "раза"}));
    EXPECT_EQ(sortedWords(st.ColumnText(1)), (List{"", "жаропонижающее", "противовоспалительное"}));

    UniversalSearch(*ref, "лихорадка");
    EXPECT_EQ(Names(), (List{"Парацетамол"}));
    // A row outside the list keeps its stale index.
    Statement stale = ref->Db().Prepare("select ndx1 from b where id = 1");
    stale.Step();
    EXPECT_EQ(stale.ColumnText(0), "старое ");
}

TEST_F(SearchFixture, RebuildOfAnEmptyListAndOfAMissingTable) {
    // Joins the schema object names, the ndx row count and every ndx1 in b into one string for
    // comparing before and after.
    auto state = [&] {
        Statement st = ref->Db().Prepare(
            "select (select group_concat(name) from sqlite_master), (select count(*) from ndx), "
            "(select group_concat(ifnull(ndx1, '')) from b)");
        st.Step();
        return st.ColumnText(0) + "/" + st.ColumnText(1) + "/" + st.ColumnText(2);
    };
    const std::string before = state();
    FilterTableName(*ref, "ящерица");
    std::vector<std::string> shown;
    // An empty list writes no ndx rows and reports no row percentages, yet the state is unchanged.
    RebuildIndexTable(*ref, [&](const std::string& s) { shown.push_back(s); });
    // The word forms are filled anew for the whole table, whatever the list.
    EXPECT_EQ(shown, (List{"Построение таблиц индексов...", "Формы слов: 100%", ""}));
    EXPECT_EQ(state(), before);

    // Without ndx the rebuild throws after its first message only.
    fx.Exec("drop table ndx");
    ShowAll(*ref);
    shown.clear();
    EXPECT_THROW(RebuildIndexTable(*ref, [&](const std::string& s) { shown.push_back(s); }), Error);
    EXPECT_EQ(shown, (List{"Построение таблиц индексов..."}));
}
