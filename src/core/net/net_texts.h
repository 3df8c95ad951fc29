#pragma once
// The user's texts of the internet update and the packet download.
#include <string>

namespace orv {

inline constexpr const char* kProxyUserRefused = "Неверный пользователь Proxy";
inline constexpr const char* kFileNotFound = "Файл не найден ";  // + the request path
inline constexpr const char* kProxyFailure = "Ошибка прокси-сервера, проверьте настройки.";
inline constexpr const char* kServerConnectionFailed = "Ошибка соединения с сервером.";
inline constexpr const char* kAbortedByUser = "Прервано пользователем";
inline constexpr const char* kStatusChecking = "Проверка обновлений...";
inline constexpr const char* kStatusReady = "Готово";

inline std::string DownloadingStatus(int n) {
    return "Скачиваем пакет №" + std::to_string(n) + "...";
}
inline std::string InstallingStatus(int n) {
    return "Подгружаем пакет №" + std::to_string(n) + "...";
}
// The switched-off check in the update log: nothing was asked, nothing looked at.
inline constexpr const char* kCheckSwitchedOffLine =
    "Проверка обновлений отключена в настройках: сервер не запрашивался.";

// "сервер http://…/, папка /srv/orvanta/" for the first line of a run; a server nobody set is
// named so, never left as an empty slot.
inline std::string ServerAndFolderText(const std::string& server, const std::string& dir) {
    return "сервер " + (server.empty() ? std::string("не задан") : server) + ", папка " + dir;
}
inline std::string CurrentText(int last) {
    return "Справочник актуален: установлен пакет №" + std::to_string(last);
}
inline std::string NotCurrentText(int newest, int last) {
    return "Справочник не обновлён до пакета №" + std::to_string(newest) + ": установлен №" +
           std::to_string(last);
}

inline std::string InstalledStatus(int n) {
    return "Пакет №" + std::to_string(n) + " - OK";
}

}  // namespace orv
