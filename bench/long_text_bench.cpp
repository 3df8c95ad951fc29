// A pasted paragraph in the search box: the universal search, the name filter and the
// extended search of texts of 1,000 to 10,000 words, on a copy of the demo reference, each
// beside the anchor (the same search of the text's first word alone, which finds the same
// rows). Target: 10,000 words answer within a second (1000 ms), so the ratio stays small.
//
//   bench_long_text [DEMO_DIR]   (DEMO_DIR holds source.bin; default: the build's bin)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "db/reference.h"
#include "search/extended_search.h"
#include "search/quick_filter.h"

using Clock = std::chrono::steady_clock;

namespace {

// Median wall time of `runs` runs of `f`, in ms, and the ids of the list it left.
template <class F>
double MedianMs(orv::Reference& ref, F f, std::vector<std::int64_t>& ids, int runs = 3) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        ids.clear();
        orv::DataSet& list = ref.qMain;
        for (list.First(); !list.Eof(); list.Next())
            ids.push_back(list.AsInteger("id"));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string Repeated(const std::string& word, int count) {
    std::string text = word;
    for (int i = 1; i < count; ++i)
        text += " " + word;
    return text;
}

std::string Distinct(const std::string& word, int count) {
    std::string text = word;
    for (int i = 1; i < count; ++i)
        text += " " + word + std::to_string(i);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path demo = fs::path(argc > 1 ? argv[1] : ORVANTA_BIN_DIR) / "source.bin";
    try {
        orv::bench::WorkDir dir("long-text");
        fs::copy_file(demo, dir.file("source.bin"));
        orv::Reference ref(dir.str());
        ref.qMain.Open();
        std::printf("# demo reference: %d preparations, load %.1f\n", ref.qMain.RecordCount(),
                    orv::bench::LoadAverage());
        bool same = true;
        std::vector<std::int64_t> anchorIds, ids;
        const double anchorUniversal = MedianMs(
            ref, [&] { orv::UniversalSearch(ref, "ами"); }, anchorIds);
        orv::bench::Figure("universal_one_word_anchor", anchorUniversal, "ms", 2);
        for (int words : {1000, 3000, 10000}) {
            const std::string text = Repeated("ами", words);
            const double ms = MedianMs(
                ref, [&] { orv::UniversalSearch(ref, text); }, ids);
            same = same && ids == anchorIds;
            const std::string name = "universal_repeated_" + std::to_string(words);
            orv::bench::Figure(name, ms, "ms", 2);
            orv::bench::Figure(name + "_ratio", ms / anchorUniversal, "x", 1);
        }
        // Distinct words find nothing beyond the first: the anchor is then the bounded text.
        const std::string distinct = Distinct("ами", 10000);
        const double distinctMs = MedianMs(
            ref, [&] { orv::UniversalSearch(ref, distinct); }, ids);
        orv::bench::Figure("universal_distinct_10000", distinctMs, "ms", 2);

        const double anchorName = MedianMs(
            ref, [&] { orv::FilterTableName(ref, "а"); }, anchorIds);
        orv::bench::Figure("name_filter_one_word_anchor", anchorName, "ms", 2);
        const double nameMs = MedianMs(
            ref, [&] { orv::FilterTableName(ref, Repeated("а", 10000)); }, ids);
        same = same && ids == anchorIds;
        orv::bench::Figure("name_filter_repeated_10000", nameMs, "ms", 2);
        orv::bench::Figure("name_filter_repeated_10000_ratio", nameMs / anchorName, "x", 1);

        orv::ExtendedCriteria one{.indications = "боль", .action = "ами"};
        const double anchorExt = MedianMs(
            ref, [&] { orv::ExtendedSearch(ref, one); }, anchorIds);
        orv::bench::Figure("extended_one_word_anchor", anchorExt, "ms", 2);
        orv::ExtendedCriteria many{.indications = Repeated("боль", 5000),
                                   .action = Repeated("ами", 5000)};
        const double extMs = MedianMs(
            ref, [&] { orv::ExtendedSearch(ref, many); }, ids);
        same = same && ids == anchorIds;
        orv::bench::Figure("extended_repeated_5000_5000", extMs, "ms", 2);
        orv::bench::Figure("extended_repeated_5000_5000_ratio", extMs / anchorExt, "x", 1);
        std::printf("# same rows as the anchors: %s\n", same ? "yes" : "NO");
        return same ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_long_text: %s\n", e.what());
        return 1;
    }
}
