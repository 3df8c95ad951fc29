// The unattended update without a desktop: packets on disk, then the server's list, download
// and installation of every missing packet. Every step goes to standard output and to the
// update log beside source.bin.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include "cli/commands.h"
#include "cli/stop.h"
#include "db/reference.h"
#include "net/download.h"
#include "net/list_request.h"
#include "net/net_texts.h"
#include "net/packet_list.h"
#include "net/proxy.h"
#include "net/server_address.h"
#include "update/check_record.h"
#include "update/local_packets.h"
#include "update/packet_engine.h"
#include "update/packet_file.h"
#include "update/update_log.h"
#include "util/log.h"
#include "util/paths.h"
#include "util/text.h"

namespace orv::cli {
namespace {

// Holds one update run. The database-derived proxy and client identifier are empty until Go fills
// them in, so Download and Install are meant to be called only from Go.
class UpdateRun {
  public:
    UpdateRun(Reference& ref, UpdateLog& log, std::string server, NetTimeouts timeouts, bool tty)
        : ref_(ref), log_(log), server_(std::move(server)), timeouts_(timeouts), tty_(tty) {}

    void Go();

  private:
    // Each status line goes both to standard output and to the update log. Lines meant only for
    // the administrator call log_.Write directly instead.
    void Say(const std::string& line) {
        std::cout << line << std::endl;
        log_.Write(line);
    }
    void Install(const std::string& path, int number);
    void Download(const ServerPacket& p);
    // A packet file on disk that is damaged goes aside when the server has the packet; true
    // then (it is to be fetched again).
    bool SetAsideIfDamaged(const std::string& path, int number, bool serverHasIt);

    Reference& ref_;
    UpdateLog& log_;
    std::string server_;
    NetTimeouts timeouts_;
    bool tty_;
    ProxySettings proxy_;
    std::string client_;
};

// Runs one packet to its end; the engine's error (with its line) ends the command. A stop
// signal stops it between two ticks: the rows written stay, the packet is not recorded.
void UpdateRun::Install(const std::string& path, int number) {
    Say(InstallingStatus(number));
    const auto start = std::chrono::steady_clock::now();
    // The run is created outside the try block so that the catch can still read FailedSection and
    // FailedLine from it.
    auto run = ApplyPacket(ref_, path);
    try {
        while (run->Running()) {
            // The stop signal is checked before every tick, so a stop lands between two ticks and
            // never inside one.
            if (StopSignal()) {
                run->Stop();
                Say(StoppedLogLine(number));
                ThrowIfStopped();
            }
            run->Tick();
        }
    } catch (const Error& e) {
        // For example, an engine error "X" in packet 12 becomes "X (пакет №12, <section>, строка
        // 40)".
        throw Error(std::string(e.what()) + " (пакет №" + std::to_string(number) + ", " +
                    run->FailedSection() + ", строка " + std::to_string(run->FailedLine()) + ")");
    }
    // A steady clock is used so that a change of the system time during installation does not
    // distort the measured seconds.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Say(InstalledStatus(number));
    // The detailed line with the total steps, seconds and preparations goes only to the log. The
    // terminal has already received the short status from Say.
    log_.Write(
        InstalledLogLine(number, run->Progress().stepsTotal, seconds, run->TotalPreparations()));
}

void UpdateRun::Download(const ServerPacket& p) {
    Say(DownloadingStatus(p.number));
    DownloadRequest r;
    r.object = PacketRequestPath(client_, p.number);
    r.url = server_ + r.object;
    // The download goes to upd.pckt first. According to the help text, N.pckt appears only once
    // the packet is whole.
    r.tempFile = ref_.FilePath("upd.pckt");
    r.finalFile = PacketFilePath(ref_.Dir(), p.number);
    r.expectedSize = p.size;
    r.packet = p.number;
    r.proxy = proxy_;
    r.timeouts = timeouts_;
    PacketDownload d(r);
    d.Run([&](const PacketDownload& x) {
        // The download is cancelled only while it is still Running. The state is checked after
        // d.Run returns.
        if (StopSignal() && x.CurrentState() == PacketDownload::State::Running) {
            d.Cancel();
            return;
        }
        // On a terminal, the carriage return rewrites a single progress line. When stderr is
        // redirected, no progress lines are written at all.
        if (tty_)
            std::cerr << "\r" << x.ProgressText() << "   " << std::flush;
    });
    if (tty_)
        std::cerr << "\n";
    if (d.CurrentState() == PacketDownload::State::Cancelled) {
        Say("Загрузка пакета №" + std::to_string(p.number) + " прервана.");
        // A cancellation here comes from a stop signal, so ThrowIfStopped is expected to end the
        // run as Stopped.
        ThrowIfStopped();
    }
    if (d.CurrentState() != PacketDownload::State::Completed) {
        // Any other unfinished state is an error. The detail is added in parentheses only when it
        // is non-empty.
        throw Error(d.Detail().empty() ? d.Error() : d.Error() + " (" + d.Detail() + ")");
    }
    std::cout << d.ProgressText() << std::endl;
    log_.Write(DownloadedNote(d));
}

// Returns false for an intact file. A damaged packet that the server does not list cannot be
// fetched again, so it ends the command instead of being set aside.
bool UpdateRun::SetAsideIfDamaged(const std::string& path, int number, bool serverHasIt) {
    const std::string damage = PacketFileDamage(path, number);
    if (damage.empty())
        return false;
    if (!serverHasIt)
        throw Error("Файл " + path + " повреждён: " + damage);
    SetDamagedPacketAside(path);
    Say(DamagedPacketNote(number, damage));
    return true;
}

void UpdateRun::Go() {
    proxy_ = ReadProxySettings(ref_.Db());
    // The proxy password is handed to the log before the first Say writes anything.
    log_.Hide(proxy_.pass);
    client_ = ClientIdentifier(ref_.Db());
    int last = InitUpd(ref_).lastInstalled;

    Say(std::string(kStatusChecking) + " " + WithoutCredentials(server_));
    ListRequest lr;
    lr.url = server_ + ListRequestPath(client_);
    lr.proxy = proxy_;
    lr.timeouts = timeouts_;
    // The list request keeps going only while no stop signal has been caught.
    lr.onProgress = [](std::int64_t) { return StopSignal() == 0; };
    std::string answer;
    try {
        answer = FetchList(lr);
    } catch (const ListRequestError& e) {
        // A failure caused by a stop ends the run as Stopped and is not recorded as a failed
        // check.
        ThrowIfStopped();
        const std::string why = std::string(e.what()) + " (" + e.Detail() + ")";
        RecordCheckFailure(ref_.Db(), why);
        throw Error(why);
    }
    // A check counts as successful as soon as the list arrives, before the list is parsed or
    // anything is installed.
    RecordCheckSuccess(ref_.Db());
    std::set<int> installed;
    for (const auto& item : InitUpd(ref_).packets)
        installed.insert(item.id);
    // An answer that lists nothing is no proof of being current: it is a fault of the server.
    std::vector<ServerPacket> list = RequirePacketList(answer, installed);
    // Installed strictly in order, whatever order the server wrote.
    std::sort(list.begin(), list.end(),
              [](const ServerPacket& a, const ServerPacket& b) { return a.number < b.number; });
    // The numbers on the server's list decide whether a damaged packet on disk can be fetched
    // again.
    std::set<int> listed;
    for (const auto& p : list)
        listed.insert(p.number);
    // Here the list is non-empty and sorted, so back() is the highest packet number on the server.
    const int newest = list.back().number;
    Say("На сервере пакетов: " + std::to_string(list.size()) + ", последний №" +
        std::to_string(newest) + "; установлен №" + std::to_string(last));

    // Packets already on disk go first, without asking; a damaged one is fetched again.
    for (const std::string& file : DuePacketFiles(ref_.Dir(), last, newest)) {
        ThrowIfStopped();
        // The number comes from the file name: "12.pckt" has the stem "12", giving 12.
        const int n = std::stoi(std::filesystem::path(file).stem().string());
        // After a damaged file is set aside, installation from disk stops. Later packets then wait
        // for the download phase, which keeps installation in ascending order.
        if (SetAsideIfDamaged(file, n, listed.count(n) > 0))
            break;
        Install(file, n);
    }
    // This is re-read because the disk installs above may have advanced the last installed packet.
    last = InitUpd(ref_).lastInstalled;

    // Everything missing is fetched first and installed afterwards, in ascending order. When a
    // download fails, the packets fetched before it are still installed.
    std::vector<ServerPacket> due;
    for (const auto& p : list) {
        // For example, with last = 10 and marked packets 9 to 13 on the list, due becomes 11, 12
        // and 13.
        if (p.marked && p.number > last)
            due.push_back(p);
    }
    // fetched counts the leading due packets that are on disk, whether downloaded now or already
    // present. It stops at the first failed download.
    size_t fetched = 0;
    std::string failure;
    for (; fetched < due.size(); ++fetched) {
        const ServerPacket& p = due[fetched];
        ThrowIfStopped();
        const std::string path = PacketFilePath(ref_.Dir(), p.number);
        // An intact file already on disk counts as fetched without a download. A damaged one is
        // set aside and then downloaded.
        if (FileExists(path) && !SetAsideIfDamaged(path, p.number, true))
            continue;  // downloaded before: installed from disk
        try {
            Download(p);
        } catch (const Error& e) {
            failure = e.what();
            break;
        }
    }
    // With due 11, 12 and 13, if the download of 13 fails, fetched is 2. Packets 11 and 12 are
    // installed, and then the saved failure is thrown.
    for (size_t i = 0; i < fetched; ++i) {
        ThrowIfStopped();
        Install(PacketFilePath(ref_.Dir(), due[i].number), due[i].number);
    }
    if (!failure.empty())
        throw Error(failure);

    // If the newest packet on the server is not marked, it is never due. In that case last stays
    // below newest and the run ends in an error.
    last = InitUpd(ref_).lastInstalled;
    if (last < newest)
        throw Error("Справочник не обновлён до пакета №" + std::to_string(newest) +
                    ": установлен №" + std::to_string(last));
    Say(std::string(kStatusReady) + ": установлен пакет №" + std::to_string(last));
}

int Run(Args& args) {
    std::string dir = args.Dir();
    auto serverOption = args.Option("--server");
    auto timeoutOption = args.Option("--timeout");
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    NetTimeouts timeouts;
    if (timeoutOption) {
        std::int32_t seconds = 0;
        // Zero, negative or non-numeric values are refused. Without the option, the default
        // NetTimeouts apply.
        if (!ParseIntegerText(*timeoutOption, seconds) || seconds < 1)
            throw UsageError{"--timeout: нужно целое число секунд больше 0"};
        timeouts.overallSeconds = seconds;
    }
    const std::string server =
        serverOption ? NormalizeServerAddress(*serverOption) : UpdateServerAddress();
    if (server.empty())
        throw Error(std::string(kNoServerSet) + " или параметром --server");
    // Progress output to the terminal depends only on whether stderr is a terminal.
    const bool tty = isatty(STDERR_FILENO) != 0;
    // Stop signals are caught before the log, the lock and any network work begin.
    CatchStopSignals();

    UpdateLog log(dir);
    log.Write("Начало обновления (orvanta-cli update), сервер " + server + ", папка " + dir);
    // end writes the closing log line with the exit code on every path: success, stop or error.
    auto end = [&log](int code) {
        log.Write("Конец обновления, код " + std::to_string(code));
        return code;
    };
    // The core's lines of this run reach the administrator's log as well as standard error.
    struct SinkBack {
        // The previous sink is restored when this scope ends, including when an exception is
        // propagating. Because sinkBack is declared after log, it is destroyed first, so the sink
        // that captures log is removed before the log goes away.
        ~SinkBack() { SetLogSink(std::move(before)); }
        LogSink before;
    } sinkBack{SetLogSink([&log](std::string_view area, std::string_view text) {
        WriteLogToStderr(area, text);
        log.Write(std::string(area) + ": " + std::string(text));
    })};
    try {
        // One update at a time: the desktop program or another orvanta-cli run goes first.
        const auto lock = TakeUpdateLock(dir);
        // The reference is opened only after the update lock has been taken.
        Reference ref(dir);
        ref.qMain.SetSql("select * from b");
        UpdateRun(ref, log, server, timeouts, tty).Go();
    } catch (const Stopped& s) {
        // After the signal's text and exit code are logged, the Stopped exception is rethrown for
        // the caller to handle.
        log.Write(StopSignalText(s.signal));
        end(StopSignalExitCode(s.signal));
        throw;
    } catch (const std::exception& e) {
        // The error text is logged with exit code 1 and then rethrown, so the caller still reports
        // it on stderr.
        log.Write(std::string("Ошибка: ") + e.what());
        end(1);
        throw;
    }
    // This is reached only when Go returns normally, which means the reference is current.
    return end(0);
}

}  // namespace

// The help text promises the behaviour implemented above: exit codes 0, 1 and 143/130, the
// 600-second default and lock waiting. It has to be kept in step with the code.
const Command kUpdateCommand{
    "update", "обновить справочник с сервера обновлений",
    "orvanta-cli update [--dir ПАПКА] [--server АДРЕС] [--timeout СЕКУНДЫ]\n"
    "  Обновление без окон, как программа в фоновом режиме: сначала ставит пакеты N.pckt,\n"
    "  уже лежащие в ПАПКЕ, затем запрашивает у сервера список, скачивает каждый\n"
    "  недостающий пакет (upd.pckt; N.pckt — только целый пакет №N) и ставит их по порядку.\n"
    "  Повреждённый файл N.pckt откладывается как N.pckt.bad и скачивается заново.\n"
    "  Печатает строку на каждый шаг и пишет те же строки с датой и временем в журнал\n"
    "  update.log рядом с source.bin (около 1 МБ, затем update.log.1). Код 0 — справочник\n"
    "  актуален; 1 — первая же ошибка (соединение, ответ сервера, загрузка, пакет), сообщение в\n"
    "  stderr; установленные до неё пакеты остаются. SIGTERM или SIGINT останавливают\n"
    "  обновление между шагами (записанные строки остаются, пакет не отмечается), код 143/130.\n"
    "  Каждый запрос прерывается, если за 30 с пришло меньше 1 КБ или не уложился в общий\n"
    "  срок: 600 с по умолчанию, --timeout СЕКУНДЫ задаёт другой.\n"
    "  Пока идёт другое обновление этого справочника (программа, orvanta-cli update/apply),\n"
    "  ждёт его окончания до 10 с (ORVANTA_UPDATE_LOCK_SECONDS), затем код 1 и запись в журнал.\n"
    "  Сервер: --server, иначе переменная окружения ORVANTA_UPDATE_SERVER, иначе адрес сборки.\n"
    "  (сборка без адреса сервера никого не спрашивает, и тогда это ошибка).\n"
    "  Прокси берётся из настроек справочника (useproxy, proxy, port, login, pass).\n",
    Run};

}  // namespace orv::cli
