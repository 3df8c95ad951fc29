// How current the reference is, for an administrator's script: the last installed packet and
// its date, the last time the update server was reached, the last failed check with its
// message. The exit code says whether it is overdue.
#include <iostream>

#include "cli/commands.h"
#include "db/database.h"
#include "net/server_address.h"
#include "update/check_record.h"
#include "util/error.h"
#include "util/paths.h"

namespace orv::cli {
namespace {
int Run(Args& args) {
    std::string dir = args.Dir();
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    const std::string file = dir + "source.bin";
    if (!FileExists(file))
        throw Error("Файл " + file + " не найден!");
    Database db(file);
    const ReferenceAge age = ReadReferenceAge(db, !UpdateServerAddress().empty());
    std::cout << "Последний пакет: "
              << (age.lastPacket > 0 ? std::to_string(age.lastPacket) : std::string("нет")) << "\n";
    std::cout << "Дата пакета: " << (age.lastPacketDate.empty() ? "нет" : age.lastPacketDate)
              << "\n";
    std::cout << "Последняя удачная проверка: " << CheckTimeText(age.check.lastSuccess) << "\n";
    std::cout << "Последняя ошибка проверки: " << CheckTimeText(age.check.lastFailure);
    if (!age.check.lastFailure.empty())
        std::cout << ": " << age.check.failureText;
    std::cout << "\n";
    const std::string warning = OverdueWarning(age);
    if (!warning.empty()) {
        std::cout << "Просрочен: " << warning << "\n";
        return 1;
    }
    std::cout << "Просрочен: нет (сервер недоступен дольше " << age.overdueDays
              << " дн. — предупреждение)\n";
    return 0;
}
}  // namespace

const Command kStatusCommand{
    "status", "актуальность справочника: последний пакет, последняя проверка, ошибка",
    "orvanta-cli status [--dir ПАПКА]\n"
    "  Печатает последний установленный пакет и его дату, время последней удачной проверки\n"
    "  сервера обновлений (программой или orvanta-cli update) и последнюю ошибку проверки с\n"
    "  её текстом. Код 1 — справочник просрочен: сервер задан, а удачной проверки не было\n"
    "  дольше заданного числа дней (настройка overduedays, 7 по умолчанию); иначе код 0.\n",
    Run};

}  // namespace orv::cli
