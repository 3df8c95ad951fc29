/*
 * Implements the search command, which runs one of the main window's list operations on the
 * reference and prints the resulting list. Run reads a Request from the options, checks the
 * --section name, opens the main list and moves to the subject preparation for the operations that
 * start from one. It then either prints the SELECT the operation would use (StatementOf) or
 * performs the operation (Perform) and prints the list with its current row marked. StatementOf
 * and Perform switch on the same Operation and must stay in step, case for case. Messages and
 * status go to stderr, the list to stdout.
 */
#include <iostream>
#include <optional>
#include <utility>

#include "cli/commands.h"
#include "db/form_index.h"
#include "db/inn_keys.h"
#include "db/reference.h"
#include "search/analogues.h"
#include "search/extended_search.h"
#include "search/index_choice.h"
#include "search/quick_filter.h"
#include "search/statements.h"
#include "search/text_search.h"
#include "util/error.h"
#include "util/message_text.h"
#include "util/text.h"
#include "words/word_forms.h"

namespace orv::cli {
namespace {

// Parses an option's value as a 32-bit preparation code; anything else is a usage error that
// quotes the value.
int IdOption(const std::string& option, const std::string& text) {
    std::int32_t id = 0;
    if (!ParseIntegerText(text, id))
        throw UsageError{option + ": нужен код препарата, а не «" + text + "»"};
    return id;
}

// Moves the main list's current row to the preparation with this id; when none is found it throws
// Error, not a usage error.
void GoToId(Reference& ref, int id) {
    if (!ref.qMain.Locate("id", std::int64_t{id}))
        throw Error("Препарат с кодом " + std::to_string(id) + " не найден");
}

// Prints each row's name with '* ' before the current one; it moves the cursor row by row and
// restores the original row afterwards, so callers see it unchanged. An inactive list prints
// nothing.
void PrintList(const Reference& ref, DataSet& list) {
    if (!list.Active())
        return;
    const int current = list.RecNo();
    for (int row = 0; row < list.RecordCount(); ++row) {
        list.SetRecNo(row);
        std::cout << (row == current ? "* " : "  ") << list.AsText(ref.NameColumn()) << "\n";
    }
    list.SetRecNo(current);
}

// A message means the program would have shown one: its text goes to stderr and the code is 1.
// Otherwise an explicit status is printed, or a status prefix followed by the list's row count,
// e.g. the prefix then 42.
int Report(const CommandResult& r, const DataSet& list) {
    if (r.message) {
        std::cerr << r.message->text << "\n";
        return 1;
    }
    if (r.status)
        std::cerr << *r.status << "\n";
    else if (r.statusBeforeCount)
        std::cerr << *r.statusBeforeCount << list.RecordCount() << "\n";
    return 0;
}

// The one operation a command line asks for, as read from its options.
enum class Operation {
    Name,
    Universal,
    Synonyms,
    Analogues,
    Text,
    Extended,
    Packet,
    ResetFrom,
    Locate,
    All
};

// One parsed command line: the operation, its argument and the extras that some operations take.
struct Request {
    std::string dir;
    bool sqlOnly = false;
    Operation operation = Operation::All;
    std::string argument;  // the operation's own option value
    std::string typed;     // --text beside --synonyms-of: the text typed in the filter
    std::optional<std::string> section;  // --section beside --text
    ExtendedCriteria criteria;
};

Request ReadRequest(Args& args) {
    Request req;
    req.dir = args.Dir();
    req.sqlOnly = args.Flag("--sql");
    const auto name = args.Option("--name");
    const auto universal = args.Option("--universal");
    const auto synonymsOf = args.Option("--synonyms-of");
    const auto text = args.Option("--text");
    const auto analoguesOf = args.Option("--analogues-of");
    const bool extended = args.Flag("--extended");
    req.criteria.name = args.Option("--ename").value_or("");
    req.criteria.synonyms = args.Option("--esyn").value_or("");
    req.criteria.indications = args.Option("--eind").value_or("");
    req.criteria.action = args.Option("--eact").value_or("");
    const auto packet = args.Option("--packet");
    const auto resetFrom = args.Option("--reset-from");
    const auto locate = args.Option("--locate");
    const auto section = args.Option("--section");
    const bool all = args.Flag("--all");
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    // --text alone searches the descriptions; beside --synonyms-of it is the typed text.
    const bool textSearch = text && !synonymsOf;
    // Each entry pairs whether an option was given with its operation, and exactly one may be
    // true. --all is an entry like the others, so a command line with no operation fails with
    // chosen 0 even though operation defaults to All.
    const std::pair<bool, Operation> asked[] = {{!!name, Operation::Name},
                                                {!!universal, Operation::Universal},
                                                {!!synonymsOf, Operation::Synonyms},
                                                {!!analoguesOf, Operation::Analogues},
                                                {extended, Operation::Extended},
                                                {!!packet, Operation::Packet},
                                                {!!resetFrom, Operation::ResetFrom},
                                                {!!locate, Operation::Locate},
                                                {all, Operation::All},
                                                {textSearch, Operation::Text}};
    int chosen = 0;
    for (const auto& [given, operation] : asked) {
        if (given) {
            ++chosen;
            req.operation = operation;
        }
    }
    if (chosen != 1)
        throw UsageError{"укажите ровно одну операцию поиска"};
    // --section beside --synonyms-of is refused as well, because there --text is not a search.
    if (section && !textSearch)
        throw UsageError{"--section используется только с --text"};
    // Exactly one operation was chosen, so at most one of these values is set and the chain picks
    // it; Extended and All get ''. Example: --synonyms-of 12 --text abc gives argument '12' and
    // typed 'abc'.
    req.argument = name.value_or(universal.value_or(synonymsOf.value_or(analoguesOf.value_or(
        packet.value_or(resetFrom.value_or(locate.value_or(textSearch ? *text : "")))))));
    req.typed = synonymsOf ? text.value_or("") : "";
    req.section = section;
    return req;
}

// An unknown section name gets an error listing every known column and title; no --section passes.
void CheckSection(const Request& req) {
    if (!req.section || FindFormSection(*req.section))
        return;
    std::string known;
    for (const FormSection& sec : kFormSections)
        known += std::string("\n  ") + sec.column + "  " + sec.title;
    throw UsageError{"--section: раздела «" + CutForMessage(*req.section, 40) +
                     "» нет. Разделы:" + known};
}

// The operations on one preparation start from it as the current row.
void GoToSubject(Reference& ref, const Request& req) {
    // Only the three one-preparation operations move the cursor; the code is parsed here, so a
    // non-number fails before any query.
    switch (req.operation) {
        case Operation::Synonyms:
            GoToId(ref, IdOption("--synonyms-of", req.argument));
            break;
        case Operation::Analogues:
            GoToId(ref, IdOption("--analogues-of", req.argument));
            break;
        case Operation::ResetFrom:
            GoToId(ref, IdOption("--reset-from", req.argument));
            break;
        default:
            break;
    }
}

std::optional<std::string> SynonymsSql(Reference& ref, const std::string& typed) {
    const std::string& col = ref.NameColumn();
    const std::string rowName = ref.qMain.AsText(col);
    // Blank typed text falls back to a space followed by the current row's name.
    const std::string search = Trim(typed).empty() ? " " + rowName : typed;
    const std::string synonim = ref.qMain.AsText("synonim");
    const std::string condition = SynonymCondition(rowName, synonim, search, col);
    // No condition means no query is run, so --sql prints nothing.
    if (condition.empty())
        return std::nullopt;
    // Candidate narrowing is computed only when the reference reports indexed search; otherwise an
    // empty string is passed.
    const std::string candidates =
        ref.SearchIndexed() ? SynonymCandidates(rowName, synonim, search, col) : std::string();
    return SynonymStatement(ref, condition, candidates);
}

// The packet list shows "number (date)"; the number alone is taken as such an entry.
std::string PacketEntry(const std::string& number) {
    // Example: '12' becomes '12 ()', the shape PacketNumberOfEntry reads from the packet list.
    return number + " ()";
}

// The SELECT the operation would run (--sql), or none where it would run no query.
std::optional<std::string> StatementOf(Reference& ref, const Request& req) {
    const std::string& col = ref.NameColumn();
    switch (req.operation) {
        case Operation::Name:
            // A blank name filter runs no query, so --sql prints nothing for it.
            if (Trim(req.argument).empty())
                return std::nullopt;
            return NameFilterStatement(ref, req.argument);
        case Operation::Universal:
            return UniversalSearchStatement(ref, req.argument);
        case Operation::Synonyms:
            return SynonymsSql(ref, req.typed);
        case Operation::Analogues:
            return AnaloguesSql(IdOption("--analogues-of", req.argument), col);
        case Operation::Text:
            return TextSearchSql(req.argument, req.section.value_or(""), col, WordForms::Shared());
        case Operation::Extended:
            return ExtendedSearchStatement(ref, req.criteria);
        case Operation::Packet: {
            const auto n = PacketNumberOfEntry(PacketEntry(req.argument));
            // A number that PacketNumberOfEntry cannot read yields no statement.
            if (!n)
                return std::nullopt;
            return PacketFilterSql(*n, col);
        }
        case Operation::ResetFrom:
            return ResetSelectionSql(col);
        case Operation::Locate:
            // Locate moves within the current list, so the statement is the list's present SQL.
            return ref.qMain.Sql();
        case Operation::All:
            break;
    }
    // All leaves the switch and ends here, at the show-all statement.
    return std::string(kShowAllSql);
}

// Mirrors StatementOf case for case, but runs the operation on the main list and returns its
// result for Report.
CommandResult Perform(Reference& ref, const Request& req) {
    switch (req.operation) {
        case Operation::Name:
            return SubmitFilter(ref, req.argument, false);
        case Operation::Universal:
            return SubmitFilter(ref, req.argument, true);
        case Operation::Synonyms:
            return FilterTableSynonim(ref, req.typed);
        case Operation::Analogues:
            return FilterTableAnalogues(ref, ref.qMain);
        case Operation::Text:
            return TextSearch(ref, req.argument, req.section.value_or(""));
        case Operation::Extended:
            return ExtendedSearch(ref, req.criteria);
        case Operation::Packet:
            return PacketFilter(ref, PacketEntry(req.argument));
        case Operation::ResetFrom:
            return N15Click(ref, ref.qMain);
        case Operation::Locate:
            return LocateFilterText(ref.qMain, ref.NameColumn(), req.argument);
        case Operation::All:
            break;
    }
    return ShowAll(ref);
}

int Run(Args& args) {
    const Request req = ReadRequest(args);
    CheckSection(req);
    Reference ref(req.dir);
    ref.qMain.Open();
    GoToSubject(ref, req);
    // --sql is handled after GoToSubject, so an unknown subject code fails even when only the
    // statement is wanted; a missing statement still exits 0.
    if (req.sqlOnly) {
        if (const auto sql = StatementOf(ref, req))
            std::cout << *sql << "\n";
        return 0;
    }
    const CommandResult r = Perform(ref, req);
    // Analogues that leave the list unchanged exit 1 after reporting, even when Report finds no
    // message.
    if (req.operation == Operation::Analogues && !r.listChanged) {
        // No usable INN: the status says why, the list stays.
        Report(r, ref.qMain);
        return 1;
    }
    const int code = Report(r, ref.qMain);
    // The list is printed only when no message was reported.
    if (code == 0)
        PrintList(ref, ref.qMain);
    return code;
}

}  // namespace

// Registers the command: its name, one-line summary, full help text and entry point.
const Command kSearchCommand{
    "search", "найти препараты, как фильтр и поиски главного окна",
    "orvanta-cli search [--dir ПАПКА] ОПЕРАЦИЯ [--sql]\n"
    "  Выполняет одну операцию над списком препаратов (вначале — полный список по алфавиту)\n"
    "  и печатает получившийся список: по одному наименованию в строке, текущая строка\n"
    "  отмечена «* ». Строка состояния или текст сообщения программы — в stderr.\n"
    "  С --sql печатает оператор SELECT, не выполняя его.\n"
    "Операции:\n"
    "  --name ТЕКСТ            фильтр по наименованию (Enter в поле фильтра)\n"
    "  --universal ТЕКСТ       универсальный поиск: наименования, синонимы, показания, действие\n"
    "  --synonyms-of КОД [--text ТЕКСТ]\n"
    "                          выборка по синонимам препарата КОД (ТЕКСТ — как в поле фильтра)\n"
    "  --analogues-of КОД      аналоги по МНН: препараты с тем же действующим веществом,\n"
    "                          что у препарата КОД (он сам — текущая строка)\n"
    "  --extended [--ename Т] [--esyn Т] [--eind Т] [--eact Т]\n"
    "                          расширенный поиск: наименование, синонимы, показания, действие\n"
    "  --text СЛОВА [--section РАЗДЕЛ]\n"
    "                          поиск по тексту описания: каждое слово в любой форме\n"
    "                          («кашель» найдёт «при кашле», «от кашля»); РАЗДЕЛ — имя поля:\n"
    "                          name, synonim, n1-n9, n13-n15 (n6 — противопоказания,\n"
    "                          n5 — показания); без --section — во всех разделах\n"
    "  --packet N              препараты, изменённые пакетом обновления N\n"
    "  --reset-from КОД        «Сбросить выборку», оставаясь на препарате КОД\n"
    "  --locate ТЕКСТ          перейти к первому наименованию, начинающемуся с ТЕКСТ\n"
    "  --all                   «Показать всё»\n"
    "Код выхода 1, если программа показала бы сообщение (например, «Необходимо ввести\n"
    "критерии поиска!») или у препарата для --analogues-of нет МНН.\n",
    Run};

}  // namespace orv::cli
