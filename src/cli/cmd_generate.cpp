/*
 * Implements the generate command, which writes one packet of invented preparations for load
 * tests. Run checks the options through Number, fills GeneratorOptions, writes the packet into the
 * output folder and prints its counts, its text and file sizes and the elapsed time.
 */
#include <chrono>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "update/local_packets.h"
#include "update/packet_generator.h"
#include "util/text.h"

namespace orv::cli {
namespace {
// Parses text as a 32-bit integer and checks lo <= v <= hi; bad syntax and out-of-range values
// give the same usage error, e.g. '0' for --preparations fails the lower bound 1.
int Number(const std::string& name, const std::string& text, long long lo, long long hi) {
    std::int32_t v;
    if (!ParseIntegerText(text, v) || v < lo || v > hi)
        throw UsageError{name + ": неверное число " + text};
    return v;
}

int Run(Args& args) {
    auto out = args.Option("--out");
    auto count = args.Option("--preparations");
    auto seed = args.Option("--seed");
    auto packet = args.Option("--packet");
    // Both --out and --preparations are required; --seed and --packet keep the GeneratorOptions
    // defaults when they are absent.
    if (!out || !count)
        throw UsageError{"нужны --out ПАПКА и --preparations N"};
    if (!args.Positionals().empty())
        throw UsageError{"лишние параметры"};
    GeneratorOptions o;
    o.preparations = Number("--preparations", *count, 1, 5'000'000);
    if (seed)
        o.seed = static_cast<std::uint64_t>(Number("--seed", *seed, 0, 0x7FFFFFFF));
    if (packet)
        o.packet = Number("--packet", *packet, 1, 0x7FFFFFFF);
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::create_directories(*out);
    std::string dir = *out;
    // A separator is appended so that folder and file name join: 'out' becomes 'out/' before the
    // packet path is built.
    if (dir.back() != '/')
        dir += '/';
    const std::string path = PacketFilePath(dir, o.packet);
    const std::uint64_t textBytes = WriteGeneratedPacket(o, path, 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Sizes are whole kilobytes by integer division, so 1500 bytes print as 1 KB; the file size is
    // read back from disk after writing.
    std::cout << path << ": " << o.preparations << " препаратов, "
              << GeneratedGroupCount(o.preparations) << " групп, "
              << GeneratedManufacturerCount(o.preparations) << " производителей; текст "
              << textBytes / 1024 << " КБ, файл " << std::filesystem::file_size(path) / 1024
              << " КБ, " << seconds << " с\n";
    return 0;
}
}  // namespace

const Command kGenerateCommand{
    "generate", "создать большой пакет вымышленных препаратов для нагрузочных проверок",
    "orvanta-cli generate --out ПАПКА --preparations N [--seed S] [--packet K]\n"
    "  Пишет в ПАПКУ пакет K.pckt (по умолчанию 1.pckt): N вымышленных препаратов, похожих на\n"
    "  настоящие: слова текстов по закону Ципфа из русских основ и окончаний, почти все названия\n"
    "  разные, у вещества от 1 до 30 торговых названий (они же синонимы), разделы описания от\n"
    "  строки до нескольких страниц, группы (40 + N/60, не больше 2000) и производители\n"
    "  (60 + N/40). Пакет пишется по мере создания, в малой памяти. Одинаковые параметры дают\n"
    "  один и тот же файл байт в байт.\n"
    "  Справочник из него: orvanta-cli apply --dir ПАПКА --init ПАПКА/1.pckt\n",
    Run};

}  // namespace orv::cli
