// A partner program for tests and for the makers of ordering programs: sends requests to the
// reference's mailbox and prints the replies that come back to its own.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "util/cp1251.h"
#include "util/user_socket.h"

namespace orv::cli {
namespace {

// "CODE W$B $$$ TEXT" -> "orvanta-partner-W-B", or "" when the request has no return address.
std::string ReturnMailbox(const std::string& request) {
    // Example: '001$2$$$text' finds '$$$' at 5, takes the address '1$2' from index 2 and yields
    // the partner prefix followed by '1-2'; in '00$$$text' the marker is at 2, below 3, so there
    // is no address.
    const size_t marker = request.find("$$$");
    if (marker == std::string::npos || marker < 3)
        return {};
    // The first two characters are the request code, so the address runs from index 2 up to the
    // marker.
    std::string address = request.substr(2, marker - 2);
    const size_t dollar = address.find('$');
    // Without a '$' inside the address there is no W$B pair and no reply mailbox.
    if (dollar == std::string::npos)
        return {};
    return "orvanta-partner-" + address.substr(0, dollar) + "-" + address.substr(dollar + 1);
}

// Returns false only when no connection is made within 3 seconds; the write and the disconnect
// each wait up to 3 seconds, but their outcome does not change the result.
bool SendOne(const QString& mailbox, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(UserSocketPath(mailbox.toStdString())));
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    socket.disconnectFromServer();
    // The disconnect may complete at once; the wait is needed only while the socket is still
    // closing.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(3000);
    return true;
}

int Run(Args& args) {
    const std::vector<std::string> requests = args.Options("--send");
    const QString target = QString::fromStdString(args.Option("--to").value_or("orvanta-query"));
    // With --replies 0 the requests are only sent: no event loop runs and Run returns once all
    // requests have gone out.
    const int replies = std::stoi(args.Option("--replies").value_or("0"));
    const int timeoutSec = std::stoi(args.Option("--timeout").value_or("10"));
    std::string listen = args.Option("--listen").value_or("");
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    if (requests.empty() && replies == 0)
        throw UsageError{"нужен хотя бы один --send ТЕКСТ или --replies N"};
    // A short --listen such as '1-2' gets the partner prefix; a name that already starts with the
    // program's prefix is used as given.
    if (!listen.empty() && listen.rfind("orvanta-", 0) != 0)
        listen = "orvanta-partner-" + listen;
    // Without --listen, the first request's return address decides where replies arrive; the
    // addresses of later requests are not consulted.
    if (listen.empty() && !requests.empty())
        listen = ReturnMailbox(requests.front());
    if (replies > 0 && listen.empty())
        throw UsageError{"ответы некуда получать: нет обратного адреса"};

    // QCoreApplication keeps a reference to argc and to the argv array, so both live in Run's
    // frame as long as app does.
    int argc = 1;
    char name[] = "orvanta-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QLocalServer server;
    // UserAccessOption limits the socket to the current user.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    int received = 0;
    if (!listen.empty()) {
        const QString path = QString::fromStdString(UserSocketPath(listen));
        // A socket file left by an earlier listener would make listen fail, so it is removed
        // first.
        QLocalServer::removeServer(path);
        if (!server.listen(path)) {
            std::cerr << "orvanta-cli partner: не удалось открыть почтовый ящик " << listen << "\n";
            return 1;
        }
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                // The two handlers share the reply; it goes with the socket (the server's child)
                // whether or not the partner ever disconnects.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QLocalSocket::readyRead,
                                 [s, buffer] { buffer->append(s->readAll()); });
                // On disconnect the last bytes are read, the whole reply is converted from CP1251
                // and printed as one line, and the loop quits once the expected number of replies
                // has arrived.
                QObject::connect(s, &QLocalSocket::disconnected, [&, s, buffer] {
                    buffer->append(s->readAll());
                    std::cout << Cp1251ToUtf8(std::string_view(buffer->constData(),
                                                               static_cast<size_t>(buffer->size())))
                              << std::endl;
                    s->deleteLater();
                    if (++received >= replies && replies > 0)
                        app.quit();
                });
            }
        });
    }
    // Requests are converted to CP1251 before sending; the first one that cannot be delivered ends
    // the run with 1 and leaves the later ones unsent.
    for (const auto& r : requests) {
        const std::string bytes = Utf8ToCp1251(r);
        if (!SendOne(target, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
            std::cerr << "orvanta-cli partner: справочник не отвечает (нет почтового ящика "
                      << target.toStdString() << ")\n";
            return 1;
        }
    }
    if (replies <= 0)
        return 0;
    // The timeout ends the loop with code 1; the loop starts only after all requests have gone
    // out, but the mailbox was opened before the first one was sent.
    QTimer::singleShot(timeoutSec * 1000, &app, [&] { app.exit(1); });
    const int rc = QCoreApplication::exec();
    // Fewer replies than asked for, whatever the cause, is reported and gives 1.
    if (received < replies) {
        std::cerr << "orvanta-cli partner: получено ответов " << received << " из " << replies
                  << "\n";
        return 1;
    }
    return rc == 0 ? 0 : 1;
}
}  // namespace

// Registers the command: its name, one-line summary, full help text and entry point.
const Command kPartnerCommand{
    "partner", "программа-партнёр: отправить запрос справочнику и напечатать ответы",
    "orvanta-cli partner --send ЗАПРОС [--send ЗАПРОС ...] [--replies N] [--timeout СЕК]\n"
    "                    [--listen W-B] [--to ЯЩИК]\n"
    "  Отправляет запросы в почтовый ящик справочника (по умолчанию orvanta-query).\n"
    "  Ящики у каждого пользователя свои: это локальные сокеты в $XDG_RUNTIME_DIR (без\n"
    "  него — в личной папке orvanta-UID во временной папке); ЯЩИК с «/» — полный путь.\n"
    "  Запрос: КОД [W$B] $$$ ТЕКСТ; КОД 00 — поиск, 01 — выборка; W$B — обратный адрес.\n"
    "  С обратным адресом слушает свой ящик orvanta-partner-W-B и печатает каждый ответ\n"
    "  (\"00$$$Название\" или \"01$$$Название\") отдельной строкой; --replies N — выйти после\n"
    "  N ответов (код 1, если за --timeout секунд, по умолчанию 10, их не пришло).\n"
    "  Пример: orvanta-cli partner --send '00$$$Но-шпа'\n",
    Run};

}  // namespace orv::cli
