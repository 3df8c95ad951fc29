/*
 * Implements the reindex command: it opens the reference's main list, rebuilds the search index
 * tables and then recomputes the INN keys, printing a row count after each step on stdout.
 */
#include <iostream>

#include "cli/commands.h"
#include "db/inn_keys.h"
#include "db/reference.h"
#include "search/index_rebuild.h"

namespace orv::cli {
namespace {

int Run(Args& args) {
    const std::string dir = args.Dir();
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    Reference ref(dir);
    ref.qMain.Open();
    std::string last;
    RebuildIndexTable(ref, [&last](const std::string& status) {
        // Progress statuses repeat; only a non-empty status that differs from the last printed one
        // reaches stderr.
        if (status == last || status.empty())
            return;
        last = status;
        std::cerr << status << "\n";
    });
    std::cout << "Индекс построен: " << ref.qMain.RecordCount() << " препарат(ов)\n";
    const int keyed = RebuildInnKeys(ref.Db());
    std::cout << "Ключи МНН пересчитаны: " << keyed << " препарат(ов)\n";
    return 0;
}

}  // namespace

const Command kRebuildIndexCommand{
    "reindex", "перестроить поисковые индексы (ndx, ndx1/ndx2, слова, формы слов) и ключи МНН",
    "orvanta-cli reindex [--dir ПАПКА]\n"
    "  Для каждого препарата заново строит слова показаний и фармакологического действия\n"
    "  в таблице ndx и в полях ndx1/ndx2 таблицы b, по которым ищут поиски, и заново\n"
    "  заполняет индекс слов (названия, синонимы, ndx1, ndx2), сужающий поиски, и индекс\n"
    "  форм слов всех разделов описания (поиск по тексту описания: search --text).\n"
    "  Затем заново вычисляет ключи МНН (таблица inn), по которым ищутся аналоги.\n"
    "  Ход работы (проценты) печатается в stderr.\n",
    Run};

}  // namespace orv::cli
