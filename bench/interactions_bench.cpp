// "Совместный приём" for 10 preparations on a reference of 300,000 (or the count given). The
// preparations hold real INNs, real group names and interaction sections made of real-looking
// sentences that name substances and groups in several cases. Prints medians of:
//   - the anchor: the 10 preparations' rows read and unscrambled (the same rows the report
//     reads), nothing matched;
//   - the report: the same reads and every ordered pair's mentions (target <= 100 ms), and its
//     ratio to the anchor;
//   - the first report of the process, before any word form is cached.
//
//   bench_interactions [PREPARATIONS]   (in a new temporary folder, removed afterwards)
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "db/reference.h"
#include "db/schema.h"
#include "search/interactions.h"
#include "util/text.h"
#include "words/word_forms.h"

using Clock = std::chrono::steady_clock;
using orv::bench::Figure;

namespace {

using orv::bench::Median;
using orv::bench::TimeMs;

// Inserted into g with ids 1 to 10 in this order; each preparation's n12 holds one of these ids as
// text.
const char* const kGroups[] = {"Нестероидные противовоспалительные средства",
                               "Антиагреганты и антикоагулянты",
                               "Антибиотики",
                               "Антациды",
                               "Ингибиторы протонного насоса",
                               "Гипотензивные средства",
                               "Антигистаминные средства",
                               "Спазмолитики",
                               "Седативные средства",
                               "Гипогликемические средства"};
// Each preparation gets one of these, scrambled, as its n13.
const char* const kInns[] = {"Ибупрофен",
                             "Ацетилсалициловая кислота",
                             "Варфарин натрия",
                             "Азитромицин",
                             "Алгелдрат + магния гидроксид",
                             "Омепразол",
                             "Эналаприл",
                             "Лоратадин",
                             "Дротаверина гидрохлорид",
                             "Метформин",
                             "Диклофенак натрия",
                             "Ципрофлоксацин"};
// Each n4 is built from these sentences, which name substances and groups in several grammatical
// cases.
const char* const kSentences[] = {
    "Усиливает действие непрямых антикоагулянтов.",
    ("Одновременный приём с ацетилсалициловой кислотой и другими НПВС повышает риск побочных "
     "эффектов."),
    "Антациды снижают всасывание азитромицина (интервал не менее 2 часов).",
    "Снижает всасывание антибиотиков (тетрациклинов, фторхинолонов), препаратов железа.",
    "Нестероидные противовоспалительные средства ослабляют гипотензивное действие.",
    "Может повышать концентрацию варфарина, диазепама, фенитоина.",
    "Ибупрофен ослабляет антиагрегантное действие.",
    "Усиливает действие снотворных, седативных средств, транквилизаторов и алкоголя.",
    "Индукторы микросомальных ферментов печени повышают риск поражения печени.",
    "Калийсберегающие диуретики и препараты калия повышают риск гиперкалиемии.",
    "Эритромицин, кетоконазол и циметидин повышают концентрацию в крови.",
    "Алкоголь, НПВС и фторхинолоны усиливают сахароснижающее действие.",
};

// Fills g and b in one transaction. The fixed seed gives every run the same rows for the same
// count.
void Generate(const std::string& path, int count) {
    orv::CreateReferenceFile(path);
    orv::Database db(path);
    db.Begin();
    orv::Statement group = db.Prepare("insert into g (id, pname) values (?, ?)");
    for (std::size_t i = 0; i < std::size(kGroups); ++i) {
        group.Reset();
        group.Bind(1, static_cast<std::int64_t>(i + 1));
        group.Bind(2, std::string(kGroups[i]));
        group.Step();
    }
    std::mt19937 rng(20261213);
    orv::Statement ins = db.Prepare(
        "insert into b (id, pname, synonim, status, g, n12, n13, n4) values (?, ?, ?, 0, -1, ?, "
        "?, ?)");
    for (int i = 1; i <= count; ++i) {
        std::string n4;
        // Gives each preparation 3 to 6 sentences, joined by single spaces.
        const int sentences = 3 + static_cast<int>(rng() % 4);
        for (int s = 0; s < sentences; ++s)
            n4 += std::string(s ? " " : "") + kSentences[rng() % std::size(kSentences)];
        ins.Reset();
        ins.Bind(1, std::int64_t{i});
        ins.Bind(2, "Препарат " + std::to_string(i));
        ins.Bind(3, "Синоним " + std::to_string(i) + ", Другое " + std::to_string(i));
        // Stores a group id from 1 to 10 as text, matching the ids given to g above.
        ins.Bind(4, std::to_string(1 + rng() % std::size(kGroups)));
        // n13 and n4 are stored scrambled, as the reference keeps them, so reading them costs
        // unscrambling.
        ins.Bind(5, orv::Blob{orv::ScrambleForStorage(kInns[rng() % std::size(kInns)])});
        ins.Bind(6, orv::Blob{orv::ScrambleForStorage(n4)});
        ins.Step();
    }
    db.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first count among the arguments is used.
    const int count = orv::bench::PreparationCounts(argc, argv, 300000).front();
    const std::string label = orv::bench::CountLabel(count);
    orv::bench::WorkDir dir("interactions-" + label);
    Generate(dir.file("source.bin"), count);
    Figure(label + "_load_average", orv::bench::LoadAverage(), "", 2,
           "other work on the machine when the figures were taken");

    orv::Reference ref(dir.str());
    std::vector<std::int64_t> ids;
    // Spreads the ten ids evenly: 300000 gives 1, 30001, …, 270001. Below 10 preparations count /
    // 10 is 0, so all ten ids are 1.
    for (int k = 0; k < 10; ++k)
        ids.push_back(1 + static_cast<std::int64_t>(k) * (count / 10));
    // Both the anchor and the report call this, so their ratio isolates the matching from the
    // reading.
    const auto load = [&] {
        std::vector<orv::TakenPreparation> set;
        for (std::int64_t id : ids)
            set.push_back(orv::LoadTakenPreparation(ref, id));
        return set;
    };
    std::size_t mentions = 0;
    // Timed before any other FindMentions call in this process. Its mention count becomes the
    // reference that later runs must reproduce.
    const double first = TimeMs(
        [&] { mentions = orv::FindMentions(load(), orv::WordForms::Shared()).mentions.size(); });
    std::vector<double> anchor, report;
    // Fifteen alternating runs of each; their medians are printed.
    for (int run = 0; run < 15; ++run) {
        anchor.push_back(TimeMs([&] { (void)load(); }));
        report.push_back(TimeMs([&] {
            const auto r = orv::FindMentions(load(), orv::WordForms::Shared());
            // A differing count throws out of main, so the benchmark ends without printing
            // figures.
            if (r.mentions.size() != mentions)
                throw std::runtime_error("the report changed between runs");
        }));
    }
    // Ten preparations give 10 * 9 = 90 ordered pairs.
    Figure(label + "_mentions", static_cast<double>(mentions), "passages", 0,
           "10 preparations, 90 ordered pairs");
    Figure(label + "_read_anchor", Median(anchor), "ms", 2, "the same 10 rows read, no matching");
    Figure(label + "_report", Median(report), "ms", 2, "target <= 100");
    Figure(label + "_report_ratio", Median(report) / Median(anchor), "x", 1);
    Figure(label + "_first_report", first, "ms", 1, "the process's first: no word form cached yet");
    return 0;
}
