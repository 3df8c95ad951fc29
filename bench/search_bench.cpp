// The searches of the main window on generated references (30,000 preparations unless other
// counts are given; `orvanta-cli generate` and `orvanta-cli apply --init` in children of their
// own, whose install CPU and wall time are printed with their growth). Each search is timed
// three ways in the same run, to its first page, its full list and its count:
//   - ours: the command as the window runs it (first page: the statement and the first batch;
//     count: every row read, in the background; full list: the list read whole at once);
//   - fts5: an SQLite FTS5 trigram index over the same columns of the same rows, built in the
//     same run in a file of its own (the anchor): its rows in the list's order, and its count;
//   - unindexed: the plain statement of the same search through the same `like`.
// All three must give the same ids in the same order. Cases: a rare word (in fewer than 0.01%
// of the rows), a common one (in more than half), two words, mixed case and ё, the name filter
// (a common and a rare prefix), the extended search and the synonym selection. Each search's
// peak memory is taken from `orvanta-cli search` alone in a child (the mapped file included).
// Targets at 300k: common word full list and count <= 1.0x FTS5, count <= 100 ms; rare word
// full list <= 5 ms; memory <= 400 MB; index <= 40% of the file.
//
//   bench_search [PREPARATIONS...]   (e.g. `bench_search 30k 300k`; every count is generated
//                                     in a new temporary folder, removed afterwards)
//
// With ORVANTA_BENCH_REFERENCES=<folder> each count's reference is kept in
// <folder>/search-<count> and used again by the next run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bench_cli.h"
#include "bench_common.h"
#include "db/reference.h"
#include "db/search_index.h"
#include "search/conditions.h"
#include "search/extended_search.h"
#include "search/quick_filter.h"
#include "search/statements.h"
#include "update/packet_generator.h"
#include "util/cp1251.h"
#include "util/text.h"

using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::Median;
using orv::bench::TimeMs;

using orv::bench::CliRun;
using orv::bench::RunCli;

size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The anchor: an SQLite FTS5 trigram index over the same columns of the same rows, in a file
// of its own, with the names' case-folded copy for the prefix and exact-name conditions.
void BuildAnchor(orv::Database& ref, const std::string& path, const std::string& nameColumn) {
    std::filesystem::remove(path);
    orv::Database a(path, orv::Database::Mode::CreateNew);
    a.Exec("pragma journal_mode = off; pragma synchronous = off");
    a.Exec(
        "create virtual table a using fts5(pname, synonim, ndx1, ndx2, folded unindexed, "
        "tokenize = 'trigram')");
    a.Begin();
    orv::Statement ins =
        a.Prepare("insert into a (rowid, pname, synonim, ndx1, ndx2, folded) values (?,?,?,?,?,?)");
    orv::Statement rows = ref.Prepare("select id, " + nameColumn +
                                      ", synonim, ndx1, ndx2 from b where id > 0 order by id");
    while (rows.Step()) {
        ins.Reset();
        ins.Bind(1, rows.ColumnInt(0));
        for (int c = 1; c <= 4; ++c)
            ins.Bind(c + 1, rows.ColumnText(c));
        ins.Bind(6, orv::LowerText(rows.ColumnText(1)));
        ins.Step();
    }
    a.Commit();
    a.Exec("insert into a (a) values ('optimize')");
}

// An FTS5 phrase: the word in double quotes (a trigram phrase finds it anywhere, without case).
std::string Phrase(const std::string& word) {
    std::string q = "\"";
    for (char c : word) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return q + "'";
}

// "{column} : (w1 AND w2)" for the words.
std::string AllIn(const std::string& column, const std::vector<std::string>& words) {
    std::string q = "{" + column + "} : (";
    for (size_t i = 0; i < words.size(); ++i)
        q += (i ? " AND " : "") + Phrase(words[i]);
    return q + ")";
}

std::string Match(const std::string& query) {
    return "a match " + Quoted(query);
}

std::vector<std::int64_t> Ids(orv::Database& db, const std::string& sql) {
    std::vector<std::int64_t> ids;
    orv::Statement st = db.Prepare("select id from (" + sql + ")");
    while (st.Step())
        ids.push_back(st.ColumnInt(0));
    return ids;
}

double TableBytes(orv::Database& db, const std::string& where) {
    orv::Statement st = db.Prepare("select coalesce(sum(pgsize), 0) from dbstat where " + where);
    st.Step();
    return static_cast<double>(st.ColumnInt(0));
}

struct Case {
    std::string name;
    // Runs the command as the window does; the list then holds its rows.
    std::function<void(orv::Reference&)> run;
    std::string plainSql;
    std::vector<std::string> anchor;   // the anchor's conditions, their rows united
    std::vector<std::string> cliArgs;  // the same search by orvanta-cli, for its memory
    std::string locateText;            // the name filter also puts the cursor on the typed name
};

std::string AnchorIds(const Case& c) {
    std::string u;
    for (const std::string& where : c.anchor)
        u += (u.empty() ? "" : " union ") + std::string("select rowid as id, pname from a where ") +
             where;
    return u;
}

// Reads `rows` rows of the statement (all when < 0); the ids read.
std::vector<std::int64_t> StepIds(orv::Database& db, const std::string& sql, int rows) {
    std::vector<std::int64_t> ids;
    orv::Statement st = db.Prepare(sql);
    while ((rows < 0 || static_cast<int>(ids.size()) < rows) && st.Step())
        ids.push_back(st.ColumnInt(0));
    return ids;
}

std::int64_t Count(orv::Database& db, const std::string& sql) {
    orv::Statement st = db.Prepare(sql);
    st.Step();
    return st.ColumnInt(0);
}

// A word of the texts in fewer than 0.01% of the rows (and at least one): the first such
// among made-up lemmas further and further down the Zipf law.
std::string RareWord(orv::Database& anchor, int rows) {
    for (std::uint32_t lemma = 2000; lemma < 150000; lemma += lemma / 3) {
        std::string w = orv::Cp1251ToUtf8(orv::GeneratedWordForm(lemma, 0));
        const std::int64_t n =
            Count(anchor, "select count(*) from a where " + Match("{ndx1 ndx2} : " + Phrase(w)));
        if (n >= 1 && n * 10000 < rows)
            return w;
    }
    return "ъъъ";
}

bool RunCount(int count, std::vector<std::pair<int, CliRun>>& installs) {
    using orv::bench::Figure;
    const std::string label = orv::bench::CountLabel(count);
    orv::bench::WorkDir work("search-" + label);
    std::string folder = work.str();
    if (const char* keep = std::getenv("ORVANTA_BENCH_REFERENCES"); keep && *keep) {
        folder = (std::filesystem::path(keep) / ("search-" + label)).string();
        std::filesystem::create_directories(folder);
    }
    const std::string ready = folder + "/generated";  // written once the file is complete
    if (!std::filesystem::exists(ready)) {
        std::filesystem::remove(folder + "/source.bin");
        const CliRun g =
            RunCli({"generate", "--out", folder, "--preparations", std::to_string(count)});
        const CliRun a = RunCli({"apply", "--dir", folder, "--init", folder + "/1.pckt"});
        if (!g.ok || !a.ok)
            throw std::runtime_error("generate or apply failed for " + label);
        std::filesystem::remove(folder + "/1.pckt");
        std::fclose(std::fopen(ready.c_str(), "w"));
        Figure(label + "_generate", g.wallSeconds, "s", 1, "not counted");
        Figure(label + "_install_wall", a.wallSeconds, "s", 1, "orvanta-cli apply --init");
        Figure(label + "_install_cpu", a.cpuSeconds, "s", 1);
        installs.emplace_back(count, a);
    } else {
        Figure(label + "_generate", 0, "s", 1, "the reference of an earlier run");
    }

    orv::Reference ref(folder);
    {
        // A kept reference of an older schema is brought up to date as the program would.
        const auto upgradeStart = Clock::now();
        orv::EnsureSearchIndex(ref.Db(), ref.NameColumn());
        Figure(label + "_schema_upgrade",
               std::chrono::duration<double>(Clock::now() - upgradeStart).count(), "s", 2,
               "the narrow table of the index words made from b when missing; not counted");
    }
    const std::string col = ref.NameColumn();
    const int total = ref.TotalPreparations();
    const std::string anchorReady = folder + "/anchor-built";  // a kept reference's anchor
    if (!std::filesystem::exists(anchorReady) || !std::filesystem::exists(ready)) {
        const auto anchorStart = Clock::now();
        BuildAnchor(ref.Db(), folder + "/anchor.db", col);
        std::fclose(std::fopen(anchorReady.c_str(), "w"));
        Figure(label + "_anchor_build",
               std::chrono::duration<double>(Clock::now() - anchorStart).count(), "s", 1,
               "FTS5 trigram over name, synonyms, ndx1, ndx2; not counted");
    }
    orv::Database anchor(folder + "/anchor.db");

    const std::string rare = RareWord(anchor, total);
    const std::string rareName = [&] {
        orv::Statement st = ref.Db().Prepare("select " + col +
                                             " from b where id = " + std::to_string(total / 2 + 1));
        st.Step();
        std::string n = st.ColumnText(0);
        size_t at = 0;
        for (int chars = 0; at < n.size() && chars < 5; ++chars)
            orv::DecodeUtf8(n, at);
        return n.substr(0, at);
    }();
    const orv::ExtendedCriteria extended{.name = "форте", .indications = "головная боль"};
    // A preparation of a substance under many names, for the synonym selection.
    std::int64_t synonymRow = 0;
    std::string synonymName, synonymList;
    {
        orv::Statement st = ref.Db().Prepare(
            "select id, " + col +
            ", synonim from b where length(synonim) - length(replace(synonim, ',', '')) >= 5 "
            "order by id limit 1");
        if (st.Step()) {
            synonymRow = st.ColumnInt(0);
            synonymName = st.ColumnText(1);
            synonymList = st.ColumnText(2);
        }
    }

    auto universal = [&](const std::string& name, const std::string& text) {
        const std::vector<std::string> words = orv::LikeWords(" " + text, false);
        std::string q;
        for (const char* c : {"pname", "synonim", "ndx1", "ndx2"})
            q += (q.empty() ? "" : " OR ") + AllIn(c, words);
        return Case{name,
                    [text](orv::Reference& r) { orv::UniversalSearch(r, text); },
                    *orv::UniversalSearchSql(text, col, false),
                    {Match(q)},
                    {"search", "--dir", folder, "--universal", text},
                    ""};
    };
    auto nameFilter = [&](const std::string& name, const std::string& text) {
        const std::string prefix = orv::PrefixWord(text);
        std::vector<std::string> rest;
        for (const std::string& w : orv::LikeWords(text, false)) {
            if (w != prefix)
                rest.push_back(w);
        }
        if (CharCount(prefix) >= 3)
            rest.push_back(prefix);
        const std::string folded = orv::LowerText(prefix);
        return Case{name,
                    [text](orv::Reference& r) { orv::FilterTableName(r, text); },
                    orv::NameFilterSql(text, col, false),
                    {Match(AllIn("pname", rest)) + " and substr(folded, 1, " +
                     std::to_string(CharCount(folded)) + ") = " + Quoted(folded)},
                    {"search", "--dir", folder, "--name", text},
                    text};
    };
    std::vector<Case> cases = {
        nameFilter("name_filter", "ка форте"),
        nameFilter("name_filter_rare", rareName),
        universal("universal_rare", rare),
        universal("universal_common", "боль"),
        universal("universal_two_words", "головная боль"),
        universal("universal_mixed_case_yo", "ОтЁк"),
        Case{"extended",
             [extended](orv::Reference& r) { orv::ExtendedSearch(r, extended); },
             *orv::ExtendedSearchSql(extended, col, false),
             {Match(AllIn("pname", {"форте"}) + " AND " + AllIn("ndx1", {"головная", "боль"}))},
             {"search", "--dir", folder, "--extended", "--ename", extended.name, "--eind",
              extended.indications},
             ""},
    };
    if (synonymRow > 0) {
        std::vector<std::string> names{synonymName};
        for (const std::string& n : orv::SplitText(synonymList, ","))
            if (!orv::Trim(n).empty())
                names.push_back(orv::Trim(n));
        std::string q, in;
        for (const std::string& n : names) {
            q += (q.empty() ? "" : " OR ") + Phrase(n);
            in += (in.empty() ? "" : ", ") + Quoted(orv::LowerText(n));
        }
        const std::string searchText = " " + synonymName;
        const std::string id = std::to_string(synonymRow);
        cases.push_back(Case{
            "synonym_selection",
            [id](orv::Reference& r) {
                r.qMain.SetSql("select * from b where id = " + id);
                r.qMain.Open();
                orv::FilterTableSynonim(r, "");
            },
            orv::SynonymSql(orv::SynonymCondition(synonymName, synonymList, searchText, col), col),
            {Match("{pname} : (" + q + ")") + " and folded in (" + in + ")",
             Match(AllIn("synonim", orv::LikeWords(searchText, false)))},
            {"search", "--dir", folder, "--synonyms-of", id},
            ""});
    }

    const int runs = count >= 100000 ? 3 : 7;
    Figure(label + "_preparations", total, "rows", 0);
    Figure(label + "_load_average", orv::bench::LoadAverage(), "", 2,
           "other work on the machine when the figures were taken");
    bool same = true;
    for (const auto& c : cases) {
        std::vector<double> firstPage, count_, whole;  // ours
        std::vector<double> aFirst, aWhole, aCount;    // the FTS5 anchor
        std::vector<double> pFirst, pWhole, pCount;    // the unindexed statement
        const std::string anchorList =
            "select id from (" + AnchorIds(c) + ") order by pname collate RU, id";
        const std::string anchorCount = "select count(*) from (" + AnchorIds(c) + ")";
        int rows = 0;
        std::vector<double> end;           // End pressed right after the search
        for (int i = 0; i <= runs; ++i) {  // the first of each is a warm-up
            const auto start = Clock::now();
            c.run(ref);
            const auto shown = Clock::now();
            rows = ref.qMain.RecordCount();
            const auto counted = Clock::now();
            c.run(ref);
            const double e = TimeMs([&] { ref.qMain.Last(); });
            ref.qMain.SetBatchRows(std::numeric_limits<int>::max(), orv::DataSet::kBatchRows);
            const double w = TimeMs([&] { c.run(ref); });
            ref.qMain.SetBatchRows(orv::DataSet::kFirstRows, orv::DataSet::kBatchRows);

            const double af =
                TimeMs([&] { StepIds(anchor, anchorList, orv::DataSet::kFirstRows); });
            const double aw = TimeMs([&] { StepIds(anchor, anchorList, -1); });
            const double ac = TimeMs([&] { Count(anchor, anchorCount); });

            const double pf =
                TimeMs([&] { StepIds(ref.Db(), c.plainSql, orv::DataSet::kFirstRows); });
            const double pw = TimeMs([&] {
                ref.qMain.SetSql(c.plainSql);
                ref.qMain.Open();
                if (!c.locateText.empty() && !ref.qMain.IsEmpty())
                    ref.qMain.Locate(col, c.locateText,
                                     {.caseInsensitive = true, .partialKey = true});
                ref.qMain.RecordCount();
            });
            const double pc =
                TimeMs([&] { Count(ref.Db(), "select count(*) from (" + c.plainSql + ")"); });
            if (i > 0) {
                using Ms = std::chrono::duration<double, std::milli>;
                firstPage.push_back(Ms(shown - start).count());
                count_.push_back(Ms(counted - start).count());
                whole.push_back(w);
                end.push_back(e);
                aFirst.push_back(af), aWhole.push_back(aw), aCount.push_back(ac);
                pFirst.push_back(pf), pWhole.push_back(pw), pCount.push_back(pc);
            }
        }
        c.run(ref);
        const bool indexed = ref.qMain.Sql() != c.plainSql;
        std::vector<std::int64_t> listed;  // as the list gives them, batch after batch
        for (int r = 0; r < ref.qMain.RecordCount(); ++r)
            listed.push_back(std::atoll(ref.qMain.TextAt(r, "id").c_str()));
        const std::vector<std::int64_t> plainIds = Ids(ref.Db(), c.plainSql);
        const std::vector<std::int64_t> anchorIds = StepIds(anchor, anchorList, -1);
        const bool sameIds =
            listed == plainIds && anchorIds == plainIds && Count(anchor, anchorCount) == rows;
        same = same && sameIds;
        const CliRun cli = RunCli(c.cliArgs);

        const std::string n = label + "_" + c.name;
        auto three = [&](const std::string& what, const std::vector<double>& o,
                         const std::vector<double>& a, const std::vector<double>& p,
                         const std::string& note) {
            Figure(n + "_" + what + "_ours", Median(o), "ms", 2, note);
            Figure(n + "_" + what + "_fts5", Median(a), "ms", 2, "anchor");
            Figure(n + "_" + what + "_unindexed", Median(p), "ms", 2);
            Figure(n + "_" + what + "_ours_to_fts5", Median(o) / Median(a), "x", 2,
                   "ours / FTS5, same run (<= 1 is as fast or faster)");
            Figure(n + "_" + what + "_ours_to_unindexed", Median(o) / Median(p), "x", 2);
        };
        three("first_page", firstPage, aFirst, pFirst,
              indexed ? "through the word index" : "the scan");
        three("full_list", whole, aWhole, pWhole, "the list read whole");
        three("count", count_, aCount, pCount, "the list's count, rows read in the background");
        Figure(n + "_rows", rows, "rows", 0,
               sameIds ? "ours, FTS5 and the unindexed statement: the same ids in the same order"
                       : "DIFFERENT ROWS among ours, FTS5 and the unindexed statement");
        Figure(n + "_share", 100.0 * rows / total, "%", 3);
        Figure(n + "_end_after_search", Median(end), "ms", 2,
               "the last row current right after the first page; target <= 300");
        Figure(n + "_end_after_search_to_target", Median(end) / 300.0, "x", 2);
        Figure(n + "_cli_peak_rss", cli.peakMiB, "MB", 1,
               cli.ok ? "orvanta-cli search alone, mapped file included"
                      : "orvanta-cli search FAILED");
        Figure(n + "_cli_peak_rss_to_target", cli.peakMiB / 400.0, "x", 2, "target 400 MB");
        Figure(n + "_count_to_target", Median(count_) / 100.0, "x", 2,
               "the count shown, against 100 ms");
    }

    const double index = TableBytes(ref.Db(), "substr(name, 1, 7) = 'b_words'");
    const double plain =
        TableBytes(ref.Db(), "name = 'b_plain' or name like 'sqlite_autoindex_b_plain%'");
    const double file = TableBytes(ref.Db(), "1");
    const double anchorBytes =
        static_cast<double>(std::filesystem::file_size(folder + "/anchor.db"));
    Figure(label + "_index_size", index / 1e6, "MB", 1);
    Figure(label + "_database_size", file / 1e6, "MB", 1);
    Figure(label + "_index_share", 100.0 * index / file, "%", 1, "target <= 40");
    Figure(label + "_plain_table_size", plain / 1e6, "MB", 1, "the index words beside b");
    Figure(label + "_plain_table_share", 100.0 * plain / file, "%", 1);
    Figure(label + "_index_and_plain_share", 100.0 * (index + plain) / file, "%", 1,
           "the word index and the narrow table; target <= 40");
    Figure(label + "_fts5_anchor_size", anchorBytes / 1e6, "MB", 1);
    Figure(label + "_index_to_fts5_anchor", index / anchorBytes, "x", 2);
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    bool same = true;
    try {
        std::vector<std::pair<int, CliRun>> installs;
        for (int count : orv::bench::PreparationCounts(argc, argv, 30000))
            same = RunCount(count, installs) && same;
        for (size_t i = 1; i < installs.size(); ++i) {
            const auto& [a, ra] = installs[i - 1];
            const auto& [b, rb] = installs[i];
            const std::string n = orv::bench::CountLabel(b) + "_vs_" + orv::bench::CountLabel(a);
            orv::bench::Figure(n + "_install_rows", static_cast<double>(b) / a, "x", 1);
            orv::bench::Figure(n + "_install_cpu", rb.cpuSeconds / ra.cpuSeconds, "x", 1,
                               "CPU growth, same run");
            orv::bench::Figure(n + "_install_wall", rb.wallSeconds / ra.wallSeconds, "x", 1);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
        return 1;
    }
    return same ? 0 : 1;
}
