// The word-form index on a generated reference of N preparations (30k; give 300k for the
// large one). Prints:
//   - the install: CPU of applying the generated packet with the index, beside the same packet
//     applied without it in the same run (target: at most 1.35x);
//   - the index's share of the file (target <= 30%);
//   - one word's full list through the search in the descriptions (the command, the list read
//     whole), for a rare word (target <= 20 ms) and a common one, each beside an FTS5 anchor:
//     the same rows in the same order by a plain join of the index with b (target <= 1.0x).
//
// The packet comes from the realistic generator (Zipf words, as `orvanta-cli generate`). It is
// made once per count and kept in $TMPDIR/orvanta-bench-packets (300k takes minutes), under a
// name that carries a digest of the generator's first lines, so a changed generator makes a new
// one; a kept packet that is not whole is made again.
//
//   bench_forms [N...]   (in a new temporary folder, removed afterwards)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_common.h"
#include "db/form_index.h"
#include "db/reference.h"
#include "db/schema.h"
#include "search/text_search.h"
#include "update/packet_engine.h"
#include "update/packet_file.h"
#include "update/packet_generator.h"
#include "util/text.h"
#include "words/word_forms.h"

using Clock = std::chrono::steady_clock;
using orv::bench::Figure;

namespace {

using orv::bench::Median;

// Stops the generator after the lines that the digest reads.
struct EnoughLines {};

std::string GeneratorDigest(const orv::GeneratorOptions& options) {
    std::string head;
    int lines = 0;
    try {
        orv::GeneratePacketLines(options, [&](int section, std::string_view line) {
            head += std::to_string(section) + ':' + std::string(line) + '\n';
            if (++lines == 300)
                throw EnoughLines{};
        });
    } catch (const EnoughLines&) {
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>()(head));
    return hex;
}

// The generated packet of `options`, made now or kept from an earlier run.
std::string KeptPacket(const orv::GeneratorOptions& options) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "orvanta-bench-packets";
    std::filesystem::create_directories(folder);
    std::string path =
        (folder / ("forms-" + std::to_string(options.preparations) + "-" +
                   std::to_string(options.seed) + "-" + GeneratorDigest(options) + ".pckt"))
            .string();
    if (std::filesystem::exists(path) && orv::PacketFileDamage(path, options.packet).empty())
        return path;
    // Written aside and renamed: a run stopped half-way leaves no packet under the name.
    const std::string part = path + ".part-" + std::to_string(::getpid());
    orv::WriteGeneratedPacket(options, part);
    std::filesystem::rename(part, path);
    return path;
}

double InstallCpuMs(const std::string& folder, const std::string& packet, bool kept) {
    std::filesystem::create_directories(folder);
    orv::SetFormIndexKept(kept);
    orv::CreateReferenceFile(folder + "/source.bin");
    orv::Reference ref(folder);
    ref.qMain.SetSql("select * from b");
    const double start = orv::bench::CpuMs();
    auto run = orv::ApplyPacket(ref, packet);
    while (run->Running())
        run->Tick();
    const double cpu = orv::bench::CpuMs() - start;
    orv::SetFormIndexKept(true);
    return cpu;
}

double TableBytes(orv::Database& db, const std::string& where) {
    orv::Statement st = db.Prepare("select coalesce(sum(pgsize), 0) from dbstat where " + where);
    st.Step();
    return static_cast<double>(st.ColumnInt(0));
}

// Words of the generated texts with the number of rows whose index holds their form: a rare
// one (in the fewest rows) and the most common one.
struct Picked {
    std::string rare, common;
    std::int64_t rareRows = 0, commonRows = 0;
};

Picked PickWords(orv::Database& db) {
    db.Exec(
        "create virtual table if not exists temp.forms_vocab using fts5vocab(main, b_forms, "
        "row)");
    std::map<std::string, std::int64_t> rowsOfForm;
    {
        orv::Statement st = db.Prepare("select term, doc from temp.forms_vocab");
        while (st.Step())
            rowsOfForm[st.ColumnText(0)] = st.ColumnInt(1);
    }
    Picked p;
    p.rareRows = std::numeric_limits<std::int64_t>::max();
    orv::WordForms& forms = orv::WordForms::Shared();
    orv::Statement st = db.Prepare("select pname, n5, n6, n3 from b where id % 97 = 1 limit 300");
    while (st.Step()) {
        for (int c = 0; c < 4; ++c) {
            const std::string text =
                orv::StripMarkup(orv::UnscrambleFromStorage(orv::ValueToText(st.Column(c))));
            for (const orv::TextWord& w : orv::SplitWords(text)) {
                if (w.folded.size() < 8)  // words, not numbers or units
                    continue;
                const std::int64_t rows = rowsOfForm[forms.FormOf(w.folded)];
                if (rows >= 1 && rows < p.rareRows)
                    p.rare = w.folded, p.rareRows = rows;
                if (rows > p.commonRows)
                    p.common = w.folded, p.commonRows = rows;
            }
        }
    }
    return p;
}

bool RunCount(int count) {
    const std::string label = orv::bench::CountLabel(count);
    orv::bench::WorkDir work("forms-" + label);
    orv::GeneratorOptions options;
    options.preparations = count;
    const auto made = Clock::now();
    const std::string packet = KeptPacket(options);
    Figure(label + "_packet_ready", std::chrono::duration<double>(Clock::now() - made).count(), "s",
           1, "generated, or kept from an earlier run");
    Figure(label + "_load_average", orv::bench::LoadAverage(), "", 2,
           "other work on the machine when the figures were taken");

    const double without = InstallCpuMs(work.file("without"), packet, false);
    const double with = InstallCpuMs(work.file("with"), packet, true);
    Figure(label + "_install_cpu_without_index", without / 1000.0, "s", 2, "anchor");
    Figure(label + "_install_cpu_with_index", with / 1000.0, "s", 2);
    Figure(label + "_install_cpu_ratio", with / without, "x", 2, "target <= 1.35");

    orv::Reference ref(work.file("with"));
    const double index = TableBytes(ref.Db(), "substr(name, 1, 7) = 'b_forms'");
    const double file = TableBytes(ref.Db(), "1");
    Figure(label + "_forms_index_size", index / 1e6, "MB", 1);
    Figure(label + "_database_size", file / 1e6, "MB", 1);
    Figure(label + "_forms_index_share", 100.0 * index / file, "%", 1, "target <= 30");

    const Picked picked = PickWords(ref.Db());
    bool same = true;
    for (const auto& [kind, word] :
         {std::pair<std::string, std::string>{"rare", picked.rare}, {"common", picked.common}}) {
        if (word.empty()) {
            Figure(label + "_" + kind + "_rows", 0, "rows", 0, "no such word in the texts");
            continue;
        }
        const std::string query = *orv::FormQuery(word, {}, orv::WordForms::Shared());
        // The columns the list reads for its rows (the rest come per row shown).
        const std::string anchorSql = "select b.id, b." + ref.NameColumn() +
                                      ", b.synonim, b.g, b.status from b_forms join b on b.id = "
                                      "b_forms.rowid where b_forms match '" +
                                      query + "' and b.id>0 order by b." + ref.NameColumn();
        std::vector<double> ours, anchor;
        std::vector<std::int64_t> oursIds, anchorIds;
        ref.qMain.SetBatchRows(std::numeric_limits<int>::max(), orv::DataSet::kBatchRows);
        for (int i = 0; i <= 9; ++i) {  // the first of each is a warm-up
            auto start = Clock::now();
            orv::TextSearch(ref, word, "");
            const int rows = ref.qMain.RecordCount();
            const double o =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i == 0) {
                for (int r = 0; r < rows; ++r)
                    oursIds.push_back(std::atoll(ref.qMain.TextAt(r, "id").c_str()));
            }
            start = Clock::now();
            std::vector<std::int64_t> ids;
            orv::Statement st = ref.Db().Prepare(anchorSql);
            while (st.Step()) {
                ids.push_back(st.ColumnInt(0));
                for (int c = 1; c < st.ColumnCount(); ++c)
                    st.Column(c);
            }
            const double a =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i == 0)
                anchorIds = ids;
            if (i > 0) {
                ours.push_back(o);
                anchor.push_back(a);
            }
        }
        const bool sameIds = oursIds == anchorIds;
        same = same && sameIds;
        const std::string n = label + "_" + kind;
        Figure(n + "_word", 0, ("(" + word + ")").c_str(), 0);
        Figure(n + "_rows", static_cast<double>(oursIds.size()), "rows", 0,
               sameIds ? "the same ids in the same order as the anchor" : "DIFFERENT ROWS");
        Figure(n + "_full_list", Median(ours), "ms", 2,
               kind == "rare" ? "target <= 20" : "the command, list read whole");
        Figure(n + "_fts5_anchor", Median(anchor), "ms", 2, "join of b_forms and b, same rows");
        Figure(n + "_ratio", Median(ours) / Median(anchor), "x", 2,
               kind == "common" ? "target <= 1.0" : "");
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    bool ok = true;
    for (int count : orv::bench::PreparationCounts(argc, argv, 30000))
        ok = RunCount(count) && ok;
    return ok ? 0 : 1;
}
