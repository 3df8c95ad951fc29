/*
 * Implements the interactions command. For 2 to 10 preparation codes it loads each preparation and
 * asks FindMentions where their interaction sections mention one another. It prints one
 * tab-separated line per mention, then a count of the mentions left unshown for each pair, and
 * reports missing sections on stderr.
 */
#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "db/reference.h"
#include "search/interactions.h"
#include "util/inn_key.h"
#include "util/text.h"
#include "words/word_forms.h"

namespace orv::cli {
namespace {

int Run(Args& args) {
    const std::string dir = args.Dir();
    const std::vector<std::string> codes = args.Positionals();
    std::vector<std::int64_t> ids;
    // Each code is trimmed and parsed as a 32-bit integer; a repeated code is warned about and
    // skipped, so '5 7 5' keeps {5, 7} and still passes the count check.
    for (const std::string& code : codes) {
        std::int32_t id = 0;
        if (!ParseIntegerText(Trim(code), id))
            throw UsageError{"код препарата должен быть целым числом: «" + CutQuoted(code, 40) +
                             "»"};
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            std::cerr << "orvanta-cli interactions: препарат с кодом " << id
                      << " указан дважды, взят один раз\n";
            continue;
        }
        ids.push_back(id);
    }
    // The count is checked after duplicates are dropped, so '5 5' fails with only one distinct
    // code.
    if (ids.size() < kMinTakenTogether || ids.size() > kMaxTakenTogether)
        throw UsageError{"укажите коды от 2 до 10 разных препаратов"};

    Reference ref(dir);
    std::vector<TakenPreparation> set;
    // set keeps the order of ids, and the report's from, to and index values are positions in it,
    // which is why the output maps them back through set[...].id.
    for (std::int64_t id : ids)
        set.push_back(LoadTakenPreparation(ref, id));
    const TakenTogetherReport report = FindMentions(set, WordForms::Shared());
    for (const Mention& m : report.mentions) {
        std::string how;
        // The marks of one mention are joined with '; ', with no separator before the first.
        for (const MentionMark& mark : m.marks)
            how += (how.empty() ? "" : "; ") + MarkDescription(m, mark);
        std::cout << set[m.from].id << '\t' << set[m.to].id << '\t' << how << '\t' << m.passage
                  << '\n';
    }
    for (const auto& cut : report.cuts) {
        std::cout << set[cut.from].id << '\t' << set[cut.to].id << "\tещё мест: " << cut.left
                  << " (не показаны)\n";
    }
    for (std::size_t i : report.withoutSection) {
        std::cerr << "orvanta-cli interactions: в описании препарата " << set[i].id
                  << " нет раздела «Взаимодействие»\n";
    }
    // The no-mention text goes to stdout and the exit code stays 0.
    if (report.mentions.empty())
        std::cout << kNoMentionsText << '\n';
    return 0;
}

}  // namespace

const Command kInteractionsCommand{
    "interactions", "что разделы «Взаимодействие» препаратов говорят друг о друге",
    "orvanta-cli interactions [--dir ПАПКА] КОД КОД [КОД...]\n"
    "  Совместный приём от 2 до 10 препаратов: для каждой упорядоченной пары (A, B) —\n"
    "  предложения раздела «Взаимодействие» препарата A, которые называют B: его названием\n"
    "  или синонимом (с большой буквы, в любой форме слова), словом его МНН или названием\n"
    "  его фармакологической группы (в любой форме слова: «антикоагулянтов» — группа\n"
    "  «Антикоагулянты»; «НПВС» — нестероидные противовоспалительные средства).\n"
    "  Одна строка на место, через табуляцию: код A, код B, как назван B (название,\n"
    "  синоним, МНН, группа — и слова текста), предложение. Не больше 20 мест на пару.\n"
    "  Когда упоминаний нет, печатает: «Упоминаний друг о друге в разделах «Взаимодействие»\n"
    "  не найдено. Это не значит, что взаимодействия нет.»\n"
    "  Код, указанный дважды, берётся один раз. Неизвестный код — код выхода 1.\n",
    Run};

}  // namespace orv::cli
