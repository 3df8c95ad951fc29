// The packet windows on a real reference: a run from a chosen file with its progress and Stop,
// refused files, packets found on disk, and the statistics window.
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "app/app_test_main.h"
#include "app/modal_helpers.h"
#include "app/named_child.h"
#include "app/update/check_update_files.h"
#include "app/update/packet_run_window.h"
#include "app/update/packet_stats_window.h"
#include "app/update/update_host.h"
#include "app/update/update_window.h"
#include "db/database.h"
#include "db/reference.h"
#include "support/fixture_reference.h"
#include "support/packet_builder.h"

using orv::app::PacketRunWindow;
using orv::test::AnswerNextBox;

namespace {

// Records what the update windows report in plain fields, so a test can preset the inputs (last,
// newest, background, total) and then read back what the windows did.
class Host : public orv::app::UpdateHost {
  public:
    // Only a reference is kept, so the Reference must outlive the Host; cleanup destroys host
    // before ref for this reason.
    explicit Host(orv::Reference& r) : ref(r) {}
    orv::Reference& ref;
    // Starts true, as a list at startup is attached; runs switch it off through SetListAttached,
    // and the tests check it is back on afterwards.
    bool attached = true;
    bool paused = false;
    QStringList entries;
    // Both written by PacketsChanged and read back through LastInstalledPacket. A preset value
    // such as 3 is reported until a run replaces it, for example with 4 in
    // diskPacketsStopAtTheFirstGap.
    int last = 0;
    int newest = 0;
    int total = 0;
    bool background = false;
    int redraws = 0;
    int rowsChanged = 0;
    QStringList statuses;

    orv::Reference& Ref() override { return ref; }
    // No main window is handed to the code under test.
    QWidget* Window() override { return nullptr; }
    void ShowStatus(const QString& text) override { statuses << text; }
    void SetListAttached(bool on) override { attached = on; }
    void SetRecordCounterPaused(bool on) override { paused = on; }
    void ListReopened() override {}
    void RowsChanged() override { ++rowsChanged; }
    void ShowCurrentDescription() override { ++redraws; }
    // Replaces the entry list as a whole rather than appending, so after the rerun the test sees
    // exactly one entry.
    void PacketsChanged(const QStringList& e, int lastInstalled) override {
        entries = e;
        last = lastInstalled;
    }
    // Round-trips through TotalPreparations, so a test can read the total a run set or preset one
    // for the statistics label.
    void SetTotalPreparations(int t) override { total = t; }
    int TotalPreparations() const override { return total; }
    int LastInstalledPacket() const override { return last; }
    int NewestAvailablePacket() const override { return newest; }
    bool BackgroundMode() const override { return background; }
    void OpenInternetUpdate() override {}
};

// Runs `step` every few milliseconds until it returns true (or 10 s pass).
void Poll(const std::function<bool()>& step) {
    // The timer has no parent and deletes itself. It fires from the event loop, so `step` also
    // runs inside the modal loops that a blocking call such as Button2Click or exec starts.
    auto* t = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, [t, step, ticks] {
        // Short-circuiting means ticks grow only while step returns false; a true result stops the
        // timer at once. 2000 ticks of 5 ms give the 10 s limit.
        if (step() || ++*ticks > 2000) {
            t->stop();
            t->deleteLater();
        }
    });
    t->start(5);
}

// Opens a fresh Database on each call and returns column 0 of the first row. The callers only pass
// count(*) queries, which always yield exactly one row.
std::int64_t Count(const std::string& path, const std::string& sql) {
    orv::Database db(path);
    auto st = db.Prepare(sql);
    st.Step();
    return st.ColumnInt(0);
}

// Preparations(100, 20) gives ids 100 to 119, each named "Препарат <id>".
std::vector<std::string> Preparations(int from, int count) {
    std::vector<std::string> lines;
    for (int id = from; id < from + count; ++id)
        lines.push_back(orv::test::PrepLine(id, "Препарат " + std::to_string(id)));
    return lines;
}

}  // namespace

// Every test slot starts from the two-row fixture that init builds. Members are torn down in
// cleanup in the reverse of their construction order.
class PacketWindowsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<orv::test::FixtureReference> fixture;
    std::unique_ptr<orv::Reference> ref;
    std::unique_ptr<Host> host;
    std::unique_ptr<PacketRunWindow> engine;

    std::string Dir() const { return fixture->dir.str(); }

  private slots:
    // The order matters: the Reference opens the fixture's directory, the Host holds the
    // Reference, and the engine holds the Host.
    void init() {
        fixture = std::make_unique<orv::test::FixtureReference>();
        fixture->Add({{1, "Анальгин", "", 0, 0}, {2, "Но-шпа", "", 0, 0}});
        ref = std::make_unique<orv::Reference>(Dir());
        // The user's narrowed list, on its second row.
        ref->qMain.SetSql("select * from b where id in (1, 2) order by pname");
        ref->qMain.Open();
        // Ordered by pname, Анальгин comes before Но-шпа, so id 2 is the second row. The tests
        // compare Sql() and the current id against these values to show that the list was
        // restored.
        ref->qMain.Locate("id", orv::Value{std::int64_t{2}});
        host = std::make_unique<Host>(*ref);
        engine = std::make_unique<PacketRunWindow>(*host);
    }
    void cleanup() {
        // Runs first, so that an unused answer timer from this test cannot answer a box in the
        // next one.
        orv::test::CancelPendingAnswers();
        engine.reset();
        host.reset();
        ref.reset();
        fixture.reset();
    }

    void runFromFileWithStopNoYesAndRerun() {
        const std::string path = fixture->dir.file("upd1.pckt");
        orv::test::WritePacket(path, 1, Preparations(100, 20));
        engine->SetStepLimit(1);  // one line per tick: 0, 5, 10 ... 95 %
        orv::app::UpdateWindow window(*host, *engine);
        // Returns the path at once, so no file dialog is shown.
        window.SetFileChooser([&](QWidget*) { return QString::fromStdString(path); });

        QStringList seen;
        bool hiddenDuringRun = false;
        std::shared_ptr<orv::test::SeenBox> no;
        std::shared_ptr<orv::test::SeenBox> yes;
        int stage = 0;
        // Runs while Button2Click drives the packet. It records each group-box title and the list
        // state, then presses Button1 twice: at 20 % it answers No, and at 50 % it answers Yes.
        Poll([&] {
            if (!engine->isVisible())
                return false;
            if (!seen.contains(orv::test::Named<QGroupBox>(*engine, "GB1")->title()))
                seen << orv::test::Named<QGroupBox>(*engine, "GB1")->title();
            // Rewritten on each tick while the engine is visible, so it holds the state observed
            // during the run.
            hiddenDuringRun = !host->attached && host->paused;
            // With 20 lines and one line per tick, line i shows i × 5 %, so 20 % is reached after
            // 4 lines and 50 % after 10.
            if (stage == 0 && orv::test::Named<QProgressBar>(*engine, "PBar2")->value() >= 20) {
                no = AnswerNextBox(QMessageBox::No);
                orv::test::Named<QPushButton>(*engine, "Button1")->click();
                stage = 1;
                // Returning false keeps polling after "No", so the run goes on to the 50 % stop.
                return false;
            }
            if (stage == 1 && orv::test::Named<QProgressBar>(*engine, "PBar2")->value() >= 50) {
                yes = AnswerNextBox(QMessageBox::Yes);
                orv::test::Named<QPushButton>(*engine, "Button1")->click();
                return true;
            }
            return false;
        });
        // The checks below follow directly, so the whole run, including both stop requests,
        // happens inside this call.
        window.Button2Click();

        QVERIFY(no && no->seen);
        QCOMPARE(no->title, QString("Подтверждение"));
        QCOMPARE(no->text, QString("Остановить обновление?"));
        QCOMPARE(no->icon, QMessageBox::Question);
        QVERIFY(yes && yes->seen);
        QVERIFY(hiddenDuringRun);
        QVERIFY(seen.size() >= 3);  // the progress moved, and went on after "No"
        // This would be the title of the last step; its absence shows that the run ended before
        // finishing.
        QVERIFY(!seen.contains("Готово 95%"));
        QCOMPARE(engine->windowTitle(), QString("Подгрузка пакета №1"));
        const auto written = Count(fixture->path(), "select count(*) from b where status = 1");
        QVERIFY(written >= 10 && written < 20);  // rows written before the stop stay
        // A stopped run does not record its packet.
        QCOMPARE(Count(fixture->path(), "select count(*) from packets"), 0);
        // The counter's total follows the rows written, or a narrowed list would show.
        QCOMPARE(host->total, static_cast<int>(Count(fixture->path(), "select count(*) from b")));
        // The list is back as the user left it.
        QVERIFY(host->attached);
        QVERIFY(!host->paused);
        QCOMPARE(ref->qMain.Sql(),
                 std::string("select * from b where id in (1, 2) order by pname"));
        QCOMPARE(ref->qMain.AsInteger("id"), 2);

        // The same file again finishes the work and records the packet.
        engine->SetStepLimit(static_cast<size_t>(-1));
        window.Button2Click();
        // The rows written by the stopped run are not doubled: there are 20 in all. The total
        // becomes 22, the 2 fixture rows plus these 20.
        QCOMPARE(Count(fixture->path(), "select count(*) from b where status = 1"), 20);
        QCOMPARE(Count(fixture->path(), "select count(*) from packets where id = 1"), 1);
        QCOMPARE(host->last, 1);
        QCOMPARE(host->entries.size(), 1);
        QVERIFY(host->entries[0].startsWith("1 ("));
        QCOMPARE(host->total, 22);
        QCOMPARE(orv::test::Named<QTreeWidget>(window, "dxDBGrid1")->topLevelItemCount(), 1);
        QCOMPARE(orv::test::Named<QTreeWidget>(window, "dxDBGrid1")->topLevelItem(0)->text(0),
                 QString("1"));
        QCOMPARE(ref->qMain.Sql(),
                 std::string("select * from b where id in (1, 2) order by pname"));
        QCOMPARE(ref->qMain.AsInteger("id"), 2);
    }

    // A refused file, or one whose line fails as it runs: the message names the file or the
    // packet and line, nothing of it is written, and the user's list stays behind the box.
    void refusedFiles_data() {
        // Each row gives a packet number, the lines of its file, and the expected text of the
        // error box.
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("lines");  // empty: not a packet at all
        QTest::addColumn<QString>("message");    // %1: the file
        const QStringList sound = {QString::fromStdString(orv::test::PrepLine(100, "Сто"))};
        // Packet 3, while refusedFiles records only packet 1 as installed.
        QTest::newRow("out of order") << 3 << sound
                                      << "Установка невозможна, не все предыдущие пакеты "
                                         "установлены.";
        QTest::newRow("installed") << 1 << sound << "Пакет №1 уже установлен.";
        // The number is unused here, since empty lines make the test write raw text instead of a
        // packet.
        QTest::newRow("not a packet")
            << 0 << QStringList() << "Файл %1 повреждён: это не сжатый пакет обновления (zlib)";
        // The first two lines are sound and the third is malformed. The expected count of 2 rows
        // in b shows that the two good lines are not kept either.
        QTest::newRow("a bad third line")
            << 2
            << QStringList{QString::fromStdString(orv::test::PrepLine(100, "Сто")),
                           QString::fromStdString(orv::test::PrepLine(101, "Сто один")),
                           QStringLiteral("102|x")}
            << "Пакет №2, препараты, строка 3: 2 Неверная структура пакета (2)";
        // A line with an empty override that passes the file checks; the message shows it being
        // rejected as not an integer.
        QTest::newRow("a line failing as it runs")
            << 2 << QStringList{QString::fromStdString(orv::test::PrepLine(100, "Сто", {{2, ""}}))}
            << "«» не является целым числом (пакет №2, препараты, строка 1)";
    }
    void refusedFiles() {
        QFETCH(int, number);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        // Packet 1 is recorded as installed for every row, which is what the "installed" and "out
        // of order" rows depend on.
        fixture->Exec("insert into packets (id, dt) values (1, 46000.5)");
        const std::string path = fixture->dir.file("chosen.pckt");
        if (!lines.isEmpty()) {
            std::vector<std::string> preps;
            for (const QString& l : lines)
                preps.push_back(l.toStdString());
            orv::test::WritePacket(path, number, preps);
        } else {
            // Plain text with no packet structure, for the "not a packet" row.
            FILE* f = fopen(path.c_str(), "wb");
            fputs("not a packet at all", f);
            fclose(f);
        }
        orv::app::UpdateWindow window(*host, *engine);
        window.SetFileChooser([&](QWidget*) { return QString::fromStdString(path); });
        // The callback runs while the box is up, so listAttached shows whether the user's list is
        // attached at the moment the error is shown.
        auto box = AnswerNextBox(QMessageBox::Ok, [this] { return host->attached; });
        window.Button2Click();
        QVERIFY(box->seen);
        // arg puts the path in place of %1. On a mismatch, QVERIFY2 prints the actual text.
        QVERIFY2(box->text == message.arg(QString::fromStdString(path)), qPrintable(box->text));
        QCOMPARE(box->icon, QMessageBox::Critical);
        QVERIFY(box->listAttached);
        // Only the 2 fixture rows remain, so nothing of the refused file was written.
        QCOMPARE(Count(fixture->path(), "select count(*) from b"), 2);
        QCOMPARE(ref->qMain.AsInteger("id"), 2);
        QVERIFY(host->attached);
    }

    void cancelledFileDialogDoesNothing() {
        orv::app::UpdateWindow window(*host, *engine);
        // An empty string from the chooser stands for a cancelled dialog.
        window.SetFileChooser([](QWidget*) { return QString(); });
        window.Button2Click();
        QCOMPARE(ref->qMain.AsInteger("id"), 2);
        QCOMPARE(host->redraws, 0);
    }

    // Packets 1 to 3 are installed and files 4 and 6 are on disk, so 5 is the gap.
    void diskPacketsStopAtTheFirstGap() {
        for (int n = 1; n <= 3; ++n)
            fixture->Exec("insert into packets (id, dt) values (" + std::to_string(n) + ", 46000)");
        orv::test::WritePacket(Dir() + "4.pckt", 4, Preparations(100, 2));
        orv::test::WritePacket(Dir() + "6.pckt", 6, Preparations(200, 2));
        host->last = 3;
        host->newest = 6;

        // Declining the offer installs nothing.
        auto no = AnswerNextBox(QMessageBox::No);
        orv::app::CheckUpdateFiles(*host, *engine);
        QVERIFY(no->seen);
        QCOMPARE(Count(fixture->path(), "select count(*) from packets"), 3);

        auto yes = AnswerNextBox(QMessageBox::Yes);
        auto second = std::make_shared<orv::test::SeenBox>();
        orv::app::CheckUpdateFiles(*host, *engine);
        QVERIFY(yes->seen);
        // The box title names the first file found, 4.pckt.
        QCOMPARE(yes->title, QString("Пакет обновления 4.pckt"));
        QCOMPARE(
            yes->text,
            QString("На диске найдены, ещё неустановленные, пакеты обновления, обновить сейчас?"));
        QCOMPARE(Count(fixture->path(), "select count(*) from packets where id = 4"), 1);
        // Packet 6 stays uninstalled, along with its rows 200 and 201, because 5 is missing.
        QCOMPARE(Count(fixture->path(), "select count(*) from packets where id > 4"), 0);
        QCOMPARE(Count(fixture->path(), "select count(*) from b where id >= 200"), 0);
        QCOMPARE(host->last, 4);
        QCOMPARE(ref->qMain.AsInteger("id"), 2);
    }

    // Showing the window is enough to bring up the disk-packet offer. The poll waits until the
    // offer is answered, the engine has finished, and the grid lists the packet before it presses
    // Button3.
    void updateWindowOffersDiskPacketsWhenShown() {
        orv::test::WritePacket(Dir() + "1.pckt", 1, Preparations(100, 2));
        host->newest = 1;
        orv::app::UpdateWindow window(*host, *engine);
        auto yes = AnswerNextBox(QMessageBox::Yes);
        int rowsSeen = -1;
        Poll([&] {
            if (!window.isVisible() || !yes->seen || engine->isVisible())
                return false;
            rowsSeen = orv::test::Named<QTreeWidget>(window, "dxDBGrid1")->topLevelItemCount();
            if (rowsSeen == 0)
                return false;
            orv::test::Named<QPushButton>(window, "Button3")->click();
            return true;
        });
        window.exec();
        QVERIFY(yes->seen);
        QCOMPARE(rowsSeen, 1);
        QCOMPARE(Count(fixture->path(), "select count(*) from packets where id = 1"), 1);
    }

    void diskPacketsNotOfferedWithoutNewest() {
        orv::test::WritePacket(Dir() + "1.pckt", 1, Preparations(100, 2));
        // With no newest packet known, the file on disk is never offered.
        host->newest = 0;
        auto box = AnswerNextBox(QMessageBox::Yes);
        orv::app::CheckUpdateFiles(*host, *engine);
        QCoreApplication::processEvents();
        QVERIFY(!box->seen);
        QCOMPARE(Count(fixture->path(), "select count(*) from packets"), 0);
    }

    // In background mode both packets are installed with no box and without showing the engine.
    void backgroundInstallsWithoutAsking() {
        orv::test::WritePacket(Dir() + "1.pckt", 1, Preparations(100, 2));
        orv::test::WritePacket(Dir() + "2.pckt", 2, Preparations(200, 2));
        host->newest = 2;
        host->background = true;
        auto box = AnswerNextBox(QMessageBox::No);
        orv::app::CheckUpdateFiles(*host, *engine);
        QVERIFY(!box->seen);
        QVERIFY(!engine->isVisible());
        QCOMPARE(Count(fixture->path(), "select count(*) from packets"), 2);
        QCOMPARE(host->last, 2);
        QCOMPARE(host->rowsChanged, 2);  // each run announces its rows
    }

    void statisticsAndShow() {
        orv::app::PacketStatsWindow stats(*host);
        // No packets: an empty list, and "Показать" asks nothing.
        QTimer::singleShot(0, &stats, [&] {
            auto box = AnswerNextBox(QMessageBox::Yes);
            orv::test::Named<QPushButton>(stats, "Button1")->click();
            QCoreApplication::processEvents();
            QVERIFY(!box->seen);
            QCOMPARE(orv::test::Named<QTreeWidget>(stats, "ListView1")->topLevelItemCount(), 0);
            orv::test::Named<QPushButton>(stats, "Button2")->click();
        });
        stats.Open();
        // One status is shown while gathering data, then the window's own title.
        QCOMPARE(host->statuses,
                 (QStringList{"Сбор данных, подождите пожалуйста ...", "Пакеты обновления"}));

        // Packet 1 brings ids 100 to 102. Packet 2 sends 100 again with the extra flag set, which
        // moves it to packet 2 and leaves 2 rows in packet 1.
        orv::test::WritePacket(Dir() + "1.pckt", 1, Preparations(100, 3));
        orv::test::WritePacket(Dir() + "2.pckt", 2,
                               {orv::test::PrepLine(100, "Препарат 100 новый", {}, true)});
        host->newest = 2;
        // The Yes answer armed in the first Open was never used, and would otherwise answer the
        // next box.
        orv::test::CancelPendingAnswers();
        auto yes = AnswerNextBox(QMessageBox::Yes);
        orv::app::CheckUpdateFiles(*host, *engine);
        QVERIFY(yes->seen);
        // Read by the statistics label, giving "В базе 5 записей.".
        host->total = 5;

        std::shared_ptr<orv::test::SeenBox> ask;
        QStringList rows;
        QTimer::singleShot(0, &stats, [&] {
            for (int i = 0;
                 i < orv::test::Named<QTreeWidget>(stats, "ListView1")->topLevelItemCount(); ++i) {
                auto* it = orv::test::Named<QTreeWidget>(stats, "ListView1")->topLevelItem(i);
                // Packet number and column 2, for example "1/2" for packet 1 after id 100 has
                // moved.
                rows << it->text(0) + "/" + it->text(2);
            }
            ask = AnswerNextBox(QMessageBox::Yes);
            orv::test::Named<QTreeWidget>(stats, "ListView1")
                ->setCurrentItem(
                    orv::test::Named<QTreeWidget>(stats, "ListView1")->topLevelItem(0));
            orv::test::Named<QPushButton>(stats, "Button1")->click();
        });
        // Reset so that only the redraw caused by showing the packet is counted.
        host->redraws = 0;
        stats.Open();
        QCOMPARE(orv::test::Named<QLabel>(stats, "Label1")->text(), QString("В базе 5 записей."));
        QCOMPARE(rows, (QStringList{"1/2", "2/1"}));  // 100 belongs to packet 2 now
        QVERIFY(ask && ask->seen);
        QCOMPARE(ask->text, QString("Показать пакет обновления №1?"));
        // Showing packet 1 leaves its two rows, 101 and 102, in the list.
        QCOMPARE(ref->qMain.RecordCount(), 2);
        QCOMPARE(host->redraws, 1);
        QVERIFY(!stats.isVisible());
    }
};

// Builds the test executable's main from this class.
ORVANTA_APP_TEST_MAIN(PacketWindowsTest)
#include "packet_windows_test.moc"
