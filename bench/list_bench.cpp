// The main window's list and group tree on generated references (30,000 preparations unless
// other counts are given), driven through the window's own code (ListsController with its list
// and tree views, offscreen):
//   - End right after a search (the start-up list, a common word, two words): the key pressed
//     on the list until its last row is current, beside the same last page read by its plain
//     statement alone (the anchor); then the time until the whole list has come, the cursor
//     still on the same preparation, and what End cost when it waited for the whole list;
//   - the group tree: the tab chosen until the tree is painted, beside reading the groups alone
//     (the anchor); the largest group opened, beside reading its rows; a preparation of the
//     list found in the tree (the tab chosen again with the list on it);
//   - the full list of a common word: the list's own reading (its thread, its rows), beside the
//     same statement stepped on one connection.
// Every case checks that the window ends on the rows the statement gives.
//
//   bench_list [PREPARATIONS...] [--tree]   (e.g. `bench_list 30k 300k`; --tree: the tree alone)
//
// With ORVANTA_BENCH_REFERENCES=<folder> each count's reference is kept in
// <folder>/search-<count> (the folders of bench_search) and used again by the next run.

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/program_state.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_controller.h"
#include "app/lists/lists_host.h"
#include "app/lists/preparation_list_model.h"
#include "bench_cli.h"
#include "bench_common.h"
#include "db/group_tree.h"
#include "db/reference.h"
#include "db/reversed_order.h"
#include "db/search_index.h"
#include "search/quick_filter.h"

using Clock = std::chrono::steady_clock;
using orv::bench::Figure;

namespace {

using orv::bench::Median;
using orv::bench::TimeMs;

// The rows of a statement as the list reads them (its light columns), stepped on one
// connection; their ids.
std::vector<std::int64_t> StepIds(orv::Database& db, const std::string& sql, int limit = -1) {
    std::vector<std::int64_t> ids;
    orv::Statement st = db.Prepare(sql);
    while ((limit < 0 || static_cast<int>(ids.size()) < limit) && st.Step())
        ids.push_back(st.ColumnInt(0));
    return ids;
}

// Every column of every row read, as the list keeps them, on one connection.
void StepRows(orv::Database& db, const std::string& sql) {
    orv::Statement st = db.Prepare(sql);
    const int n = st.ColumnCount();
    std::vector<std::vector<orv::Value>> rows;
    while (st.Step()) {
        std::vector<orv::Value> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            row.push_back(st.Column(i));
        rows.push_back(std::move(row));
    }
}

// Lets the window's timers run for a moment.
void Pause() {
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
}

class BenchHost : public orv::app::ListsHost {
  public:
    void ShowStatus(const QString&) override {}
    void ShowCurrentDescription() override {}
};

// The left pane as the main window has it: the tab set with the list and the tree.
struct Pane {
    explicit Pane(orv::app::ProgramState& state) {
        list = new orv::app::PreparationListView(&tabs);
        tree = new orv::app::GroupTreeView(&tabs);
        tabs.addTab(list, QStringLiteral("Наименования"));
        tabs.addTab(tree, QStringLiteral("ФармГруппы"));
        tabs.resize(360, 900);
        tabs.show();
        lists = std::make_unique<orv::app::ListsController>(state, host, &tabs, list, tree);
        lists->AttachReference();
    }
    BenchHost host;
    QTabWidget tabs;
    orv::app::PreparationListView* list;
    orv::app::GroupTreeView* tree;
    std::unique_ptr<orv::app::ListsController> lists;
};

void PressEnd(QWidget* view) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    view->repaint();
}

std::string Prepared(int count) {
    const std::string label = orv::bench::CountLabel(count);
    std::string folder;
    if (const char* keep = std::getenv("ORVANTA_BENCH_REFERENCES"); keep && *keep)
        folder = (std::filesystem::path(keep) / ("search-" + label)).string();
    else
        folder =
            (std::filesystem::temp_directory_path() / ("orvanta-bench-list-" + label)).string();
    const std::string ready = folder + "/generated";
    if (!std::filesystem::exists(ready)) {
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder + "/source.bin");
        if (!orv::bench::RunCli(
                 {"generate", "--out", folder, "--preparations", std::to_string(count)})
                 .ok ||
            !orv::bench::RunCli({"apply", "--dir", folder, "--init", folder + "/1.pckt"}).ok)
            throw std::runtime_error("generate or apply failed for " + label);
        std::filesystem::remove(folder + "/1.pckt");
        std::fclose(std::fopen(ready.c_str(), "w"));
    }
    return folder;
}

struct Search {
    std::string name;
    std::string text;  // empty: the start-up list
};

bool RunCount(int count, bool treeOnly) {
    const std::string label = orv::bench::CountLabel(count);
    const std::string folder = Prepared(count);
    orv::app::ProgramState state;
    state.ref = std::make_unique<orv::Reference>(folder);
    orv::Reference& ref = *state.ref;
    orv::EnsureSearchIndex(ref.Db(), ref.NameColumn());
    const std::string name = ref.NameColumn();
    state.totalPreparations = ref.TotalPreparations();
    const int runs = count >= 100000 ? 3 : 7;
    Figure(label + "_preparations", state.totalPreparations, "rows", 0);
    Figure(label + "_load_average", orv::bench::LoadAverage(), "", 2,
           "other work on the machine when the figures were taken");
    bool same = true;

    // End right after a search.
    const std::vector<Search> searches{
        {"start_list", ""}, {"common_word", "боль"}, {"two_words", "головная боль"}};
    for (const Search& s : searches) {
        if (treeOnly)
            break;
        auto search = [&] {
            if (s.text.empty()) {
                ref.qMain.SetSql(ref.InitialListSql());
                ref.qMain.Open();
            } else {
                orv::UniversalSearch(ref, s.text);
            }
        };
        std::vector<double> end, whole, anchor, waited, loading, stepped, steppedName, steppedId;
        bool stayed = true, lastRight = true;
        for (int i = 0; i <= runs; ++i) {  // the first is a warm-up
            Pane pane(state);
            search();
            pane.lists->ListReopened();
            const std::string sql = ref.qMain.Sql();
            // The columns the list holds.
            const std::string light = "select id, " + name + " from (" + sql + ")";
            const std::string reversed = orv::ReversedOrderSql(sql);
            const auto pressed = Clock::now();
            PressEnd(pane.list);
            const double e =
                std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
            const std::int64_t shownId = ref.qMain.AsInteger("id");
            auto* model = qobject_cast<orv::app::PreparationListModel*>(pane.list->model());
            const QDeadlineTimer deadline(120000);
            while ((ref.qMain.Loading() || model->InTail() || !model->InStep()) &&
                   !deadline.hasExpired())
                Pause();
            const double w =
                std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
            const std::vector<std::int64_t> all = StepIds(ref.Db(), light);
            stayed = stayed && ref.qMain.AsInteger("id") == shownId &&
                     pane.list->currentIndex().row() == ref.qMain.RecNo();
            lastRight = lastRight && !all.empty() && shownId == all.back();
            const double a = TimeMs([&] {
                StepIds(ref.Db(), "select id, " + name + " from (" +
                                      (reversed.empty() ? sql : reversed) + ") limit " +
                                      std::to_string(orv::DataSet::kFirstRows));
            });
            // End as it was: the whole list waited for.
            search();
            const double wt = TimeMs([&] { ref.qMain.Last(); });
            // The full list: the list's own reading against the statement stepped alone.
            const double l = TimeMs([&] {
                ref.qMain.SetSql(sql);
                ref.qMain.Open();
                ref.qMain.RecordCount();
            });
            const double st = TimeMs([&] { StepRows(ref.Db(), light); });
            const double sn = TimeMs([&] {
                StepRows(ref.Db(),
                         "select id, " + name + ", synonim, g, status from (" + sql + ")");
            });
            const double si = TimeMs([&] { StepIds(ref.Db(), "select id from (" + sql + ")"); });
            if (i > 0) {
                end.push_back(e), whole.push_back(w), anchor.push_back(a);
                waited.push_back(wt), loading.push_back(l), stepped.push_back(st);
                steppedName.push_back(sn), steppedId.push_back(si);
            }
        }
        same = same && stayed && lastRight;
        const std::string n = label + "_" + s.name;
        Figure(n + "_rows", ref.qMain.RecordCount(), "rows", 0);
        Figure(n + "_end", Median(end), "ms", 2,
               lastRight ? "End to the last row current; target <= 300"
                         : "End on ANOTHER ROW than the statement's last");
        Figure(n + "_end_last_page_statement", Median(anchor), "ms", 2,
               "anchor: the last page read by its plain statement");
        Figure(n + "_end_to_anchor", Median(end) / Median(anchor), "x", 2);
        Figure(n + "_end_to_target", Median(end) / 300.0, "x", 2);
        Figure(n + "_end_then_whole_list", Median(whole), "ms", 2,
               stayed ? "the whole list in, the cursor on the same preparation"
                      : "the cursor MOVED to another preparation");
        Figure(n + "_end_waiting_for_whole_list", Median(waited), "ms", 2,
               "End as before: the whole list read first");
        Figure(n + "_full_list", Median(loading), "ms", 2,
               "the search's statement read whole by the list (reader thread, rows)");
        Figure(n + "_full_list_statement", Median(stepped), "ms", 2,
               "anchor: the same statement and columns stepped on one connection");
        Figure(n + "_full_list_to_statement", Median(loading) / Median(stepped), "x", 2);
        Figure(n + "_full_list_statement_five_columns", Median(steppedName), "ms", 2,
               "the same statement with the five columns the list used to hold");
        Figure(n + "_full_list_statement_id", Median(steppedId), "ms", 2,
               "the same statement, its ids alone");
    }

    // The group tree.
    {
        std::int64_t largest = 0;
        {
            orv::Statement st = ref.Db().Prepare(
                "select g from b where g<0 group by g order by count(*) desc limit 1");
            if (st.Step())
                largest = st.ColumnInt(0);
        }
        std::int64_t member = 0;  // a preparation of another group, for the list to stand on
        {
            orv::Statement st =
                ref.Db().Prepare("select id from b where g<0 and g<>? order by id desc limit 1");
            st.Bind(1, largest);
            if (st.Step())
                member = st.ColumnInt(0);
        }
        std::vector<double> topRead, shown, groupsRead, opened, groupRowsRead, followed, statement;
        int groupRows = 0;
        bool found = true;
        for (int i = 0; i <= runs; ++i) {
            ref.qGroups.Close();
            ref.qMain.SetSql(ref.InitialListSql());
            ref.qMain.Open();
            Pane pane(state);
            const double sh = TimeMs([&] {
                pane.tabs.setCurrentIndex(1);
                pane.tree->repaint();
            });
            const double tt = TimeMs([&] { orv::ReadTreeTop(ref.Db(), name); });
            const double gr = TimeMs([&] {
                StepIds(ref.Db(), "select -id, " + name + ", 0 from g where pname<>\"Deleted\"");
            });
            QTreeWidgetItem* group = pane.tree->ItemById(largest);
            const double op = TimeMs([&] {
                if (group)
                    group->setExpanded(true);
                pane.tree->repaint();
            });
            groupRows = group ? group->childCount() : 0;
            const double rr = TimeMs([&] {
                orv::Statement st = ref.Db().Prepare("select id, " + name + " from b where g=?");
                st.Bind(1, largest);
                while (st.Step()) {
                }
            });
            pane.tabs.setCurrentIndex(0);
            ref.qMain.Locate("id", orv::Value{member});
            pane.lists->FollowList();
            const double fo = TimeMs([&] {
                pane.tabs.setCurrentIndex(1);
                pane.tree->repaint();
            });
            found = found && pane.tree->CurrentId() == member;
            const double ws =
                TimeMs([&] { StepIds(ref.Db(), "select id from (" + ref.qGroups.Sql() + ")"); });
            if (i > 0) {
                shown.push_back(sh), groupsRead.push_back(gr), opened.push_back(op);
                topRead.push_back(tt);
                groupRowsRead.push_back(rr), followed.push_back(fo), statement.push_back(ws);
            }
        }
        same = same && found;
        const std::string n = label + "_tree";
        Figure(n + "_shown", Median(shown), "ms", 2,
               "the tab chosen until painted; target <= 1000");
        Figure(n + "_groups_statement", Median(groupsRead), "ms", 2,
               "anchor: the groups read by their plain statement");
        Figure(n + "_top_read", Median(topRead), "ms", 2,
               "the groups with whether each has preparations, read for the tree");
        Figure(n + "_shown_to_anchor", Median(shown) / Median(groupsRead), "x", 2);
        Figure(n + "_shown_to_target", Median(shown) / 1000.0, "x", 2);
        Figure(n + "_largest_group_rows", groupRows, "rows", 0);
        Figure(n + "_largest_group_opened", Median(opened), "ms", 2);
        Figure(n + "_largest_group_statement", Median(groupRowsRead), "ms", 2,
               "anchor: its rows read by their plain statement");
        Figure(n + "_largest_group_to_anchor", Median(opened) / Median(groupRowsRead), "x", 2);
        Figure(n + "_follows_list", Median(followed), "ms", 2,
               found ? "the tab chosen with the list on a preparation of an unopened group"
                     : "the tree did NOT find the list's preparation");
        Figure(n + "_whole_statement", Median(statement), "ms", 2,
               "the tree statement read whole (what the tree waited for before)");
    }
    Figure(label + "_same_rows", same ? 1 : 0, "", 0,
           same ? "every case ended on the statement's rows" : "A CASE ENDED ON OTHER ROWS");
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;
    bool treeOnly = false;
    for (int i = 1; i < argc; ++i)
        treeOnly = treeOnly || std::string(argv[i]) == "--tree";
    try {
        for (const int count : orv::bench::PreparationCounts(argc, argv, 30000))
            ok = RunCount(count, treeOnly) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list: %s\n", e.what());
        return 1;
    }
    return ok ? 0 : 1;
}
