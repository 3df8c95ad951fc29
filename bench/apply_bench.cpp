// Applies a generated packet (30,000 preparations with their manufacturers and groups unless
// other counts are given) to an empty reference, tick by tick as the window drives it. Prints
// the CPU and wall time, the tick distribution, and the time one line per 20 ms tick would
// take; with several counts, how the CPU time grows against the rows.
// Targets: CPU(300k) <= 11 x CPU(30k), 300k in <= 40 s wall, longest tick <= 50 ms and
// p99 <= 25 ms on a quiet machine.
//
//   bench_apply [PREPARATIONS...]   (e.g. `bench_apply 30k 300k`; each in a new temporary
//                                    folder, removed afterwards)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "db/reference.h"
#include "db/schema.h"
#include "update/packet_engine.h"
#include "update/packet_generator.h"

using Clock = std::chrono::steady_clock;
using orv::bench::Figure;

namespace {

// Holds one count's totals so that main can compare it with the count given before it. cpuSeconds
// and wallSeconds cover ApplyPacket and every tick, but not the packet's generation.
struct Result {
    int count = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Takes the element at a truncated index instead of interpolating: with 1001 ticks, q = 0.99 gives
// index floor(1000 * 0.99) = 990. An empty vector gives 0, and the check also keeps size() - 1
// from wrapping.
double Quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0
                          : sorted[static_cast<size_t>(static_cast<double>(sorted.size() - 1) * q)];
}

// Generates the packet, applies it to a new empty reference by calling Tick until the run stops,
// and prints this count's figures, each named after its label (such as 30k).
Result RunCount(int count) {
    const std::string label = orv::bench::CountLabel(count);
    orv::bench::WorkDir dir("apply-" + label);
    orv::GeneratorOptions options;
    options.preparations = count;
    const auto genStart = Clock::now();
    orv::WriteGeneratedPacket(options, dir.file("1.pckt"));
    const auto makers = static_cast<size_t>(orv::GeneratedManufacturerCount(count));
    const auto groups = static_cast<size_t>(orv::GeneratedGroupCount(count));
    // Counts every line of the packet, across all three kinds, as the basis of lines per second.
    const size_t lines = static_cast<size_t>(count) + makers + groups;
    // Uses the largest of the three counts as the basis of the one-line-per-tick estimate: 30000
    // preparations with fewer makers and groups give 30000 * 0.020 = 600 s.
    const size_t steps = std::max({static_cast<size_t>(count), makers, groups});
    Figure(label + "_generate", std::chrono::duration<double>(Clock::now() - genStart).count(), "s",
           1, "not counted");

    orv::CreateReferenceFile(dir.file("source.bin"));
    orv::Reference ref(dir.str());
    ref.qMain.SetSql("select * from b");
    // The clocks start before ApplyPacket, so its checks count in wall and CPU time; generation is
    // left out.
    const auto start = Clock::now();
    const double cpuStart = orv::bench::CpuMs();
    auto run = orv::ApplyPacket(ref, dir.file("1.pckt"));
    const double prepareSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> ticks;
    // Drives the run the way the window does, with each Tick timed on its own.
    while (run->Running()) {
        const auto t0 = Clock::now();
        run->Tick();
        ticks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Result r;
    r.count = count;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.cpuSeconds = (orv::bench::CpuMs() - cpuStart) / 1000.0;
    // The error_code overloads keep a missing file from throwing here.
    std::error_code ec;
    const auto walBytes = std::filesystem::file_size(dir.file("source.bin-wal"), ec);
    const auto dbBytes = std::filesystem::file_size(dir.file("source.bin"), ec);

    // The last tick completes the run (its own checkpoint and statistics): apart.
    const double last = ticks.empty() ? 0.0 : ticks.back();
    // Leaves out the last tick, which completes the run. The ternary keeps end() - 1 from going
    // before begin() when there were no ticks.
    std::vector<double> sorted(ticks.begin(), ticks.end() - (ticks.empty() ? 0 : 1));
    std::sort(sorted.begin(), sorted.end());
    // Counts the ticks over the 50 ms target, with the completing tick excluded.
    const auto over = std::count_if(sorted.begin(), sorted.end(), [](double t) { return t > 50; });

    Figure(label + "_preparations", run->TotalPreparations(), "rows", 0);
    Figure(label + "_lines", static_cast<double>(lines), "lines", 0);
    Figure(label + "_load_average", orv::bench::LoadAverage(), "", 2,
           "other work on the machine when the figures were taken");
    Figure(label + "_checks", prepareSeconds, "s", 2, "ApplyPacket before the first tick");
    Figure(label + "_wall", r.wallSeconds, "s", 2);
    Figure(label + "_cpu", r.cpuSeconds, "s", 2);
    Figure(label + "_lines_per_second", static_cast<double>(lines) / r.wallSeconds, "lines/s", 0);
    // The time the packet would take at one line per 20 ms tick; the next figure divides it by the
    // measured wall time.
    Figure(label + "_one_line_per_tick", static_cast<double>(steps) * 0.020, "s", 0,
           "one line per 20 ms tick");
    Figure(label + "_speedup_vs_one_line_per_tick",
           static_cast<double>(steps) * 0.020 / r.wallSeconds, "x", 1);
    Figure(label + "_ticks", static_cast<double>(ticks.size()), "ticks", 0);
    Figure(label + "_tick_median", Quantile(sorted, 0.5), "ms", 1);
    Figure(label + "_tick_p99", Quantile(sorted, 0.99), "ms", 1, "target <= 25");
    Figure(label + "_tick_max", sorted.empty() ? 0.0 : sorted.back(), "ms", 1, "target <= 50");
    Figure(label + "_ticks_over_50ms", static_cast<double>(over), "ticks", 0);
    Figure(label + "_tick_last", last, "ms", 1, "completion");
    // The engine's durations are divided by 1000 and printed as ms, so their count is taken as
    // microseconds.
    Figure(label + "_longest_lines_tick", static_cast<double>(run->LongestTick().count()) / 1000.0,
           "ms", 1, "engine's own measure, with its commit");
    Figure(label + "_longest_checkpoint",
           static_cast<double>(run->LongestCheckpoint().count()) / 1000.0, "ms", 1);
    Figure(label + "_database_size", static_cast<double>(dbBytes) / 1e6, "MB", 0);
    Figure(label + "_log_size", static_cast<double>(walBytes) / 1e6, "MB", 0);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<Result> results;
        for (int count : orv::bench::PreparationCounts(argc, argv, 30000))
            results.push_back(RunCount(count));
        // Compares each count with the one before it in argument order: `30k 300k` gives
        // 300k_vs_30k, with a rows ratio of 10.
        for (size_t i = 1; i < results.size(); ++i) {
            const Result& a = results[i - 1];
            const Result& b = results[i];
            const std::string n =
                orv::bench::CountLabel(b.count) + "_vs_" + orv::bench::CountLabel(a.count);
            Figure(n + "_rows", static_cast<double>(b.count) / a.count, "x", 1);
            Figure(n + "_cpu", b.cpuSeconds / a.cpuSeconds, "x", 1, "target <= 11 for 10x rows");
            Figure(n + "_wall", b.wallSeconds / a.wallSeconds, "x", 1);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_apply: %s\n", e.what());
        return 1;
    }
    return 0;
}
