/*
 * Helpers for packet files kept in a local directory and for the installed-packet history:
 * building the "N.pckt" path, listing the consecutive files ready to install, moving a damaged
 * file aside with its note, and composing the texts and SQL the update dialogs show.
 * CollectPacketStatistics joins the packet list from InitUpd with the row counts per packet.
 */
#include "update/local_packets.h"

#include <filesystem>
#include <map>

#include "db/schema.h"
#include "update/day_number.h"
#include "util/error.h"
#include "util/paths.h"
#include "util/russian_count.h"

namespace orv {

std::string PacketFilePath(const std::string& dir, int number) {
    // The number is appended directly, so dir must end with a separator: "upd/" and 5 give
    // "upd/5.pckt".
    return dir + std::to_string(number) + ".pckt";
}

std::vector<std::string> DuePacketFiles(const std::string& dir, int lastInstalled,
                                        int newestAvailable) {
    std::vector<std::string> files;
    for (int n = lastInstalled + 1; n <= newestAvailable; ++n) {
        std::string path = PacketFilePath(dir, n);
        // Stops at the first missing file: with last 3, newest 7 and no 6.pckt, only 4 and 5 are
        // returned, keeping installation in order.
        if (!FileExists(path))
            break;
        files.push_back(std::move(path));
    }
    return files;
}

std::string SetDamagedPacketAside(const std::string& path) {
    std::string aside = path + ".bad";
    std::error_code ec;
    // The error_code form reports failure as our Error with the system message instead of a
    // filesystem exception.
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        throw Error("Не удалось переименовать повреждённый файл " + path + " в " + aside + ": " +
                    ec.message());
    }
    return aside;
}

std::string DamagedPacketNote(int number, const std::string& damage) {
    const std::string name = std::to_string(number) + ".pckt";
    return "Файл " + name + " повреждён (" + damage + "); он сохранён как " + name +
           ".bad, пакет будет загружен с сервера заново.";
}

std::string DuePacketsQuestionCaption(const std::string& firstFile) {
    return "Пакет обновления " + std::filesystem::path(firstFile).filename().string();
}

PacketHistory CollectPacketStatistics(Reference& ref) {
    PacketHistory h;
    h.upd = InitUpd(ref);
    std::map<int, int> counts;
    for (const auto& c : PacketStatistics(ref.Db()))
        counts[c.packet] = c.rows;
    for (const auto& p : h.upd.packets) {
        auto it = counts.find(p.id);
        // A packet with no counted rows shows 0; counts of packets absent from the list are
        // dropped.
        h.rows.push_back({p.id, p.dt, FormatDayNumber(p.dt), it == counts.end() ? 0 : it->second});
    }
    return h;
}

std::string TotalRecordsText(int total) {
    return "В базе " + CountText(total, kRecordForms) + ".";
}

std::string ShowPacketQuestion(int number) {
    return "Показать пакет обновления №" + std::to_string(number) + "?";
}

std::string PacketListSql(int number) {
    return "select * from b where status=" + std::to_string(number);
}

}  // namespace orv
