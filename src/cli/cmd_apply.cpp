/*
 * Implements the apply command, which installs packet files into the reference one after another
 * under the update lock. It shows progress on a terminal and prints a one-line summary for each
 * installed packet. Run reads the options, can create an empty reference, takes the lock and opens
 * the reference with its main list set to every row. It then hands each path to ApplyOne, which
 * drives the packet run tick by tick and turns each failure into an Error naming where it stopped.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/stop.h"
#include "db/reference.h"
#include "db/schema.h"
#include "update/packet_engine.h"
#include "update/update_log.h"
#include "util/paths.h"
#include "util/russian_count.h"

namespace orv::cli {
namespace {

// Times the whole install, starting before the packet is opened; progress goes to stderr and only
// the final summary to stdout, so piping stdout captures the summaries alone.
void ApplyOne(Reference& ref, const std::string& path, bool tty) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<PacketRun> run;
    try {
        run = ApplyPacket(ref, path);
    } catch (const PacketDamaged& e) {
        // Its lines are checked before the first row: a bad one leaves the tables untouched.
        throw Error(std::string(e.what()) + " (ничего не записано)");
    }
    // Any Error thrown while ticking is rethrown with the packet number, the failing section and
    // line, and whether earlier rows were written, so the message tells what state the tables are
    // left in.
    try {
        while (run->Running()) {
            // The stop request is checked once per loop pass, before the next Tick, so a stop
            // never lands halfway through a tick.
            if (StopSignal()) {
                // Between two ticks: the rows written stay, the packet is not recorded.
                run->Stop();
                // On a terminal the progress line has no newline yet; ending it keeps the stop
                // message off that line.
                if (tty)
                    std::cerr << "\n";
                std::cerr << "Установка пакета №" << run->Number()
                          << " остановлена: записанные строки остаются, пакет не отмечен "
                             "установленным.\n";
                ThrowIfStopped();
            }
            const PacketProgress& p = run->Tick();
            // '\r' returns to the start of the line, so each tick overwrites the previous progress
            // text instead of scrolling.
            if (tty)
                std::cerr << "\r" << p.caption << ": " << p.progressText << std::flush;
        }
    } catch (const Error& e) {
        if (tty)
            std::cerr << "\n";
        throw Error(std::string(e.what()) + " (пакет №" + std::to_string(run->Number()) + ", " +
                    run->FailedSection() + ", строка " + std::to_string(run->FailedLine()) +
                    (run->RowsWritten() > 0 ? "; строки до неё записаны" : "; ничего не записано") +
                    ", пакет не отмечен установленным)");
    }
    if (tty)
        std::cerr << "\n";
    // The steady clock gives fractional seconds that changes to the wall clock during a long
    // install cannot skew.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "Пакет №" << run->Number() << " установлен (" << path << "): "
              << CountText(static_cast<std::int64_t>(run->Progress().stepsTotal), kStepForms)
              << " за " << SecondsText(seconds) << " с; в базе "
              << CountText(run->TotalPreparations(), kPreparationForms) << "\n";
}

int Run(Args& args) {
    std::string dir = args.Dir();
    bool init = args.Flag("--init");
    auto packets = args.Positionals();
    if (packets.empty())
        throw UsageError{"не указан файл пакета"};
    CatchStopSignals();
    // create_directories puts any failure into ec instead of throwing, and ec is not checked here.
    if (init) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);  // the lock file lies there too
    }
    // Another update of this reference (the desktop program, orvanta-cli update) goes first.
    const auto lock = TakeUpdateLock(dir);
    // Only with --init, and only when source.bin is absent, is an empty reference created; an
    // existing file is kept.
    if (init && !FileExists(dir + "source.bin"))
        CreateReferenceFile(dir + "source.bin");
    Reference ref(dir);
    // The list holds every preparation while a packet runs, as the program's callers arrange.
    ref.qMain.SetSql("select * from b");
    const bool tty = isatty(STDERR_FILENO) != 0;
    // Packets go in command-line order; an exception from one leaves the loop, so later packets
    // are not tried and 0 is returned only after all of them have been installed.
    for (const auto& p : packets)
        ApplyOne(ref, p, tty);
    return 0;
}
}  // namespace

// Registers the command: its name, one-line summary, full help text and entry point.
const Command kApplyCommand{
    "apply", "установить пакеты обновления в справочник",
    "orvanta-cli apply [--dir ПАПКА] [--init] ПАКЕТ.pckt...\n"
    "  Устанавливает пакеты по очереди тем же механизмом, что и программа: те же проверки\n"
    "  (структура, порядок пакетов, повторная установка) и те же сообщения. На терминале\n"
    "  показывает ход установки. При первом отказе или ошибке строки останавливается с кодом 1;\n"
    "  записанные строки остаются, пакет не отмечается установленным, повторная установка\n"
    "  того же файла доводит его до конца. SIGTERM или SIGINT останавливают установку между\n"
    "  шагами так же: записанное остаётся, пакет не отмечается, код 143/130.\n"
    "  Пока идёт другое обновление этого справочника (программа, orvanta-cli update/apply),\n"
    "  ждёт его окончания до 10 с (ORVANTA_UPDATE_LOCK_SECONDS), затем код 1.\n"
    "  --init  создать пустой справочник source.bin в ПАПКЕ, если его ещё нет.\n",
    Run};

}  // namespace orv::cli
