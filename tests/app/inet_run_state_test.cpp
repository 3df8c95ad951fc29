// The run state of "Обновление из Интернета": which packets a run installs, passes over and
// leaves out, after the steps the window takes one packet at a time.
#include <QTest>

#include "app/update/inet_run_state.h"

using orv::ServerPacket;
using orv::app::InetRunState;

namespace {

// Packets 1..n; installed[k] == '1' when packet k+1 is recorded as installed.
InetRunState Listed(const QString& installed) {
    std::vector<ServerPacket> list;
    for (int k = 0; k < installed.size(); ++k) {
        ServerPacket p;
        p.number = k + 1;
        p.installed = installed[k] == QLatin1Char('1');
        // Each packet that is not installed starts marked, so the input already looks like a fresh
        // list, and Reset's handling of it shows in the "a new list marks the missing ones" row.
        p.marked = !p.installed;
        list.push_back(p);
    }
    InetRunState run;
    run.Reset(list);
    return run;
}

// Events by packet number: m/u marked or unmarked by hand, k installed from disk, d downloaded,
// f its download failed; p passes over every row, a is "Пометить все", b begins a run.
void Apply(InetRunState& run, const QString& events) {
    for (const QString& e : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The row index is the number after the letter minus one, so "d2" acts on row 1. A letter
        // on its own (a, b, p) gets index 0, which those cases never read.
        const std::size_t i = e.size() > 1 ? static_cast<std::size_t>(e.mid(1).toInt() - 1) : 0;
        // The first character picks the event. QFAIL records the failure and returns from Apply,
        // so later events are not applied.
        switch (e[0].toLatin1()) {
            case 'm':
                run.SetMarked(i, true);
                break;
            case 'u':
                run.SetMarked(i, false);
                break;
            case 'k':
                run.InstalledFromDisk(i);
                break;
            case 'd':
                run.Downloaded(i);
                break;
            case 'f':
                run.DownloadFailed(i);
                break;
            case 'a':
                run.MarkAllNew();
                break;
            case 'b':
                run.BeginRun();
                break;
            case 'p':
                // Every row is offered to PassOverInstalled, and InetRunState decides which rows
                // it takes.
                for (std::size_t r = 0; r < run.Size(); ++r)
                    run.PassOverInstalled(r);
                break;
            default:
                QFAIL("unknown event");
        }
    }
}

// One character per row, 'x' when marked and '.' when not; a fresh "100" list gives ".xx".
QString Marks(const InetRunState& run) {
    QString s;
    for (std::size_t i = 0; i < run.Size(); ++i)
        s += run.At(i).marked ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

// ToInstall yields row indices, and these are turned into packet numbers so the rows can name
// packets as the user sees them.
QList<int> ToInstall(const InetRunState& run) {
    QList<int> out;
    for (const std::size_t i : run.ToInstall())
        out << run.At(i).listed.number;
    return out;
}

}  // namespace

class InetRunStateTest : public QObject {
    Q_OBJECT
  private slots:
    // The columns are: installed is the string for Listed, events is the string for Apply, then
    // the expected marks, the packet numbers to install and the packet numbers passed over.
    void aRunInstallsWhatItFetchedAndPassesOverTheRest_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QList<int>>("install");
        QTest::addColumn<QList<int>>("passed");
        QTest::newRow("a new list marks the missing ones") << "100"
                                                           << ""
                                                           << ".xx" << QList<int>{} << QList<int>{};
        QTest::newRow("every fetched packet, in list order")
            << "000"
            << "b d1 d2 d3"
            << "xxx" << QList<int>{1, 2, 3} << QList<int>{};
        QTest::newRow("an installed one marked by hand is passed over")
            << "100"
            << "m1 b p d2 d3"
            << ".xx" << QList<int>{2, 3} << QList<int>{1};
        // The failure on 2 unmarks 2 and 3 ("x.."), yet 1, fetched before it, is still installed.
        QTest::newRow("a failed download keeps the ones before it")
            << "000"
            << "b d1 f2"
            << "x.." << QList<int>{1} << QList<int>{};
        // Installing 1 from disk unmarks it, so only the downloaded 2 and 3 remain to install.
        QTest::newRow("a copy installed from disk is not installed again")
            << "000"
            << "b k1 d2 d3"
            << ".xx" << QList<int>{2, 3} << QList<int>{};
        QTest::newRow("unmarked while the downloads ran") << "000"
                                                          << "b d1 d2 u1"
                                                          << ".xx" << QList<int>{2} << QList<int>{};
        // Passing over 1 unmarked it, which is why the marks end ".xx". The second "b" empties
        // both lists but keeps the marks.
        QTest::newRow("a new run forgets the last one's downloads and passes")
            << "100"
            << "m1 b p d2 b"
            << ".xx" << QList<int>{} << QList<int>{};
        // For "110", mark all unmarks the hand-marked installed 1 and marks 3 again, giving "..x".
        QTest::newRow("mark all leaves the installed ones out")
            << "110"
            << "m1 u3 a"
            << "..x" << QList<int>{} << QList<int>{};
    }
    void aRunInstallsWhatItFetchedAndPassesOverTheRest() {
        QFETCH(QString, installed);
        QFETCH(QString, events);
        InetRunState run = Listed(installed);
        Apply(run, events);
        QTEST(Marks(run), "marks");
        QTEST(ToInstall(run), "install");
        // PassedOver returns packet numbers, copied into a QList so QTEST can compare them with
        // the column.
        const std::vector<int> passed = run.PassedOver();
        QTEST(QList<int>(passed.begin(), passed.end()), "passed");
    }

    // The packets are numbered 7, 9, 8 with 9 and 8 installed. MarkAllNew names the installed ones
    // in list order, {9, 8}. Newest is 0 before any list and 9 after, the highest number rather
    // than the last one.
    void markAllNamesTheInstalledAndNewestIsTheHighest() {
        std::vector<ServerPacket> list(3);
        list[0].number = 7;
        list[1].number = 9;
        list[1].installed = true;
        list[2].number = 8;
        list[2].installed = true;
        InetRunState run;
        QCOMPARE(run.Newest(), 0);
        run.Reset(list);
        QCOMPARE(run.MarkAllNew(), (std::vector<int>{9, 8}));
        QCOMPARE(run.Newest(), 9);
    }
};

// The run state needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(InetRunStateTest)
#include "inet_run_state_test.moc"
