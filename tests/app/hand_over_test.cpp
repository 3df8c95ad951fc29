// The scheduled run (`orvanta update`) and the open program working together: the run hands
// its update to the open copy over the single-instance socket and waits for the result; the
// open copy installs when no window of it is busy. Against `orvanta-cli serve` on 127.0.0.1,
// with the real program started as the scheduler starts it.
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/common/update_hand_over.h"
#include "app/named_child.h"
#include "app/settings/settings_dialog.h"
#include "app/shell/about_window.h"
#include "app/shell/local_windows.h"
#include "app/shell/single_instance.h"
#include "app/update/internet_update.h"
#include "app/update/packet_run_window.h"
#include "app/update/update_texts.h"
#include "app/update_test_support.h"
#include "net/net_texts.h"
#include "settings/settings_target.h"
#include "support/net_servers.h"
#include "update/check_record.h"

namespace orv {
using namespace app;
namespace {

namespace fs = std::filesystem;
using test::Installed;
using test::kCli;
using test::ReadAll;
using test::Shell;
using test::WhenModal;
const std::string kProgram = std::string(ORVANTA_BIN_DIR) + "/orvanta";
// A runtime folder of this user only, where the copies of one test find each other.
struct RuntimeDir {
    RuntimeDir() { ::chmod(dir.str().c_str(), 0700); }
    QString Socket() const { return QString::fromStdString(dir.str() + "/" + kSingleInstanceName); }
    test::TempDir dir;
};

// The environment of a scheduled run: its folder, the server, the runtime folder.
QProcessEnvironment RunEnvironment(const std::string& home, const std::string& server,
                                   const RuntimeDir& runtime, const std::string& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVANTA_HOME"), QString::fromStdString(home));
    env.insert(QStringLiteral("ORVANTA_UPDATE_SERVER"), QString::fromStdString(server));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.dir.str()));
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(tmp + "/config"));
    return env;
}

}  // namespace

class HandOverTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<test::ServerPackets> packets_;  // made once

    void Publish(const test::TempDir& root) { packets_->Publish(root); }

  private slots:
    void initTestCase() {
        test::ClearProxyEnvironment();
        packets_ = std::make_unique<test::ServerPackets>();
        QVERIFY(packets_->made);
    }

    // This test is the open program; `orvanta update` is started as the scheduler starts it.
    void theOpenProgramInstallsForTheScheduledRun_data() {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result");
        QTest::newRow("idle") << false << true << true << 0
                              << QString::fromStdString(CurrentText(3));
        QTest::newRow("a modal window open: waits for it")
            << true << true << true << 0 << QString::fromStdString(CurrentText(3));
        QTest::newRow("check switched off: says so, looks at nothing")
            << false << false << true << 0 << QString::fromUtf8(kCheckSwitchedOffLine);
        QTest::newRow("server down: a failure")
            << false << true << false << 1 << QString::fromUtf8(kServerConnectionFailed);
    }
    void theOpenProgramInstallsForTheScheduledRun() {
        QFETCH(bool, modal);
        QFETCH(bool, checkOn);
        QFETCH(bool, serverUp);
        QFETCH(int, code);
        QFETCH(QString, result);
        test::TempDir root, tmp;
        RuntimeDir runtime;
        Publish(root);
        std::unique_ptr<test::ServeProcess> serve;
        std::string address = "http://127.0.0.1:" + std::to_string(test::FreePort()) + "/";
        if (serverUp) {
            serve = std::make_unique<test::ServeProcess>(root.str());
            address = serve->address();
        }
        qputenv("ORVANTA_UPDATE_SERVER", QByteArray::fromStdString(address));
        test::AppFixture f;
        f.ShowMain();
        f.windows->local->Target().SetFlag(FlagControl::CheckUpdates, checkOn);
        // The start-up check has run; a mark of our own shows whether the server is asked again.
        const std::string kMark = "2000-01-01 00:00:00";
        f.ref().Db().Exec("delete from settings where key in ('lastcheckok', 'lastcheckfail')");
        f.ref().Db().Exec("insert into settings (key, value) values ('lastcheckok', '" + kMark +
                          "'), ('lastcheckfail', '" + kMark + "')");
        SingleInstance single(runtime.Socket());
        QVERIFY(single.Claim());
        QObject::connect(
            &single, &SingleInstance::updateRequested, &f.main(),
            [&f](QLocalSocket* s, const QString& dir) { f.windows->inet->AcceptHandOver(s, dir); });
        bool raised = false;
        QObject::connect(&single, &SingleInstance::comeForwardRequested,
                         [&raised] { raised = true; });
        std::unique_ptr<QMessageBox> box;
        if (modal) {
            box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Окно"),
                                                QStringLiteral("Открыто"));
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
            QTRY_VERIFY(QApplication::activeModalWidget() == box.get());
        }

        QProcess run;
        run.setProcessEnvironment(RunEnvironment(f.dir.str(), address, runtime, tmp.str()));
        run.start(QString::fromStdString(kProgram), {QStringLiteral("update")});
        QVERIFY(run.waitForStarted());
        if (modal) {
            // Accepted, and waiting: nothing installed while the window is open.
            QTRY_COMPARE_WITH_TIMEOUT(f.main().StatusText(), QString::fromUtf8(kHandedWaitsStatus),
                                      60000);
            QCOMPARE(Installed(f.dir.file("source.bin")), std::vector<int>{});
            QCOMPARE(run.state(), QProcess::Running);
            box->accept();
        }
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 120000);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == code, qPrintable(err));
        QVERIFY(!raised);  // handed over, never brought forward
        const std::string log = ReadAll(f.dir.file("update.log"));
        QVERIFY2(log.find(kHandedOverLine) != std::string::npos, log.c_str());
        QVERIFY2(log.find("Конец обновления, код " + std::to_string(code)) != std::string::npos,
                 log.c_str());
        // The result on the scheduler's journal, in the log and on the open program's status line.
        QVERIFY2(err.contains(result), qPrintable(err));
        QVERIFY2(log.find(result.toStdString()) != std::string::npos, log.c_str());
        QVERIFY2(f.main().StatusText().contains(result), qPrintable(f.main().StatusText()));
        QCOMPARE(Installed(f.dir.file("source.bin")),
                 (code == 0 && checkOn ? std::vector<int>{1, 2, 3} : std::vector<int>{}));
        // Asked of the server only with the check on.
        const CheckRecord checks = ReadCheckRecord(f.ref().Db());
        QCOMPARE(checks.lastSuccess == kMark && checks.lastFailure == kMark, !checkOn);
    }

    // The user stops the packet run the handed update shows: the scheduled run is told so at
    // once, with a failure, and the packet is not recorded.
    void aStoppedInstallEndsTheScheduledRun() {
        test::TempDir root, tmp;
        RuntimeDir runtime;
        Publish(root);
        test::ServeProcess serve(root.str());
        qputenv("ORVANTA_UPDATE_SERVER", QByteArray::fromStdString(serve.address()));
        test::AppFixture f;
        f.ShowMain();
        f.windows->local->engine->SetStepLimit(1);  // slow enough to be stopped
        SingleInstance single(runtime.Socket());
        QVERIFY(single.Claim());
        QObject::connect(
            &single, &SingleInstance::updateRequested, &f.main(),
            [&f](QLocalSocket* s, const QString& dir) { f.windows->inet->AcceptHandOver(s, dir); });
        WhenModal<PacketRunWindow>([](PacketRunWindow* w) {
            WhenModal<QMessageBox>(
                [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            test::Named<QPushButton>(*w, "Button1")->click();
        });
        QProcess run;
        run.setProcessEnvironment(RunEnvironment(f.dir.str(), serve.address(), runtime, tmp.str()));
        run.start(QString::fromStdString(kProgram), {QStringLiteral("update")});
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 120000);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(run.exitCode() == 1, qPrintable(err));
        QVERIFY2(err.contains(QString::fromUtf8(kUpdateStopped)), qPrintable(err));
        QCOMPARE(Installed(f.dir.file("source.bin")), std::vector<int>{});
    }

    // A frozen open program (SIGSTOP) does not hold the scheduled run: after its answer bound
    // the run updates the reference itself.
    void aFrozenOpenProgramIsPassedBy() {
        test::TempDir root, home, tmp;
        RuntimeDir runtime;
        Publish(root);
        test::ServeProcess serve(root.str());
        QCOMPARE(Shell(kCli + " init --dir " + home.str()), 0);
        QProcess open;
        // Its own start-up check goes nowhere: no question about new packets to block it.
        open.setProcessEnvironment(
            RunEnvironment(home.str(), "http://127.0.0.1:9/", runtime, tmp.str()));
        open.start(QString::fromStdString(kProgram), {});
        QVERIFY(open.waitForStarted());
        // Loaded and listening: it answers a request for another folder.
        bool answered = false;
        for (int i = 0; i < 600 && !answered; ++i) {
            QLocalSocket probe;
            probe.connectToServer(runtime.Socket());
            if (probe.waitForConnected(100)) {
                probe.write(QByteArray(kUpdateRequest) + "/nowhere\n");
                answered =
                    probe.waitForReadyRead(1000) && probe.readLine().trimmed() == kHandOverOther;
            }
            if (!answered)
                QTest::qWait(100);
        }
        QVERIFY(answered);
        ::kill(static_cast<pid_t>(open.processId()), SIGSTOP);

        QProcess run;
        QProcessEnvironment env = RunEnvironment(home.str(), serve.address(), runtime, tmp.str());
        env.insert(QStringLiteral("ORVANTA_HANDOVER_ANSWER_SECONDS"), QStringLiteral("2"));
        run.setProcessEnvironment(env);
        run.start(QString::fromStdString(kProgram), {QStringLiteral("update")});
        const bool finished = run.waitForFinished(120000);
        ::kill(static_cast<pid_t>(open.processId()), SIGCONT);
        open.kill();
        open.waitForFinished(10000);
        QVERIFY(finished);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(run.exitCode() == 0, qPrintable(err));
        const std::string log = ReadAll(home.file("update.log"));
        QVERIFY2(log.find("Открытая программа не ответила за 2 с") != std::string::npos,
                 log.c_str());
        QCOMPARE(Installed(home.file("source.bin")), (std::vector<int>{1, 2, 3}));
    }

    // Two scheduled runs at once: of two folders, each updates its own; of one folder, the
    // second waits for the first one's result.
    void twoScheduledRunsAtOnce_data() {
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("two folders") << false;
        QTest::newRow("one folder") << true;
    }
    void twoScheduledRunsAtOnce() {
        QFETCH(bool, sameFolder);
        test::TempDir root, homeA, homeB, tmp;
        RuntimeDir runtime;
        Publish(root);
        test::ServeProcess serve(root.str());
        QCOMPARE(Shell(kCli + " init --dir " + homeA.str()), 0);
        QCOMPARE(Shell(kCli + " init --dir " + homeB.str()), 0);
        const std::string second = sameFolder ? homeA.str() : homeB.str();
        QProcess a, b;
        a.setProcessEnvironment(RunEnvironment(homeA.str(), serve.address(), runtime, tmp.str()));
        b.setProcessEnvironment(RunEnvironment(second, serve.address(), runtime, tmp.str()));
        a.start(QString::fromStdString(kProgram), {QStringLiteral("update")});
        b.start(QString::fromStdString(kProgram), {QStringLiteral("update")});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        QCOMPARE(Installed(homeA.file("source.bin")), (std::vector<int>{1, 2, 3}));
        if (!sameFolder)
            QCOMPARE(Installed(homeB.file("source.bin")), (std::vector<int>{1, 2, 3}));
    }

    // The open program's own check: offers new packets as the start-up check does, but never
    // over a modal window; it asks once the window is closed.
    void thePeriodicCheckWaitsForTheModalWindow() {
        test::TempDir root;
        Publish(root);
        test::ServeProcess serve(root.str());
        qputenv("ORVANTA_UPDATE_SERVER", QByteArray::fromStdString(serve.address()));
        test::AppFixture f;
        f.ShowMain();
        f.shell->armUpdateCheck = true;
        auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Окно"),
                                                 QStringLiteral("Открыто"));
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        QTRY_VERIFY(QApplication::activeModalWidget() == box.get());
        const std::string kMark = "2000-01-01 00:00:00";
        f.ref().Db().Exec("delete from settings where key = 'lastcheckok'");
        f.ref().Db().Exec("insert into settings (key, value) values ('lastcheckok', '" + kMark +
                          "')");
        f.windows->inet->PeriodicCheck();
        // Nothing asked of the server while the window is open.
        QCOMPARE(ReadCheckRecord(f.ref().Db()).lastSuccess, kMark);
        QString asked;
        WhenModal<QMessageBox>([&asked, &box](QMessageBox* m) {
            if (m == box.get())
                return;
            asked = m->text();
            m->button(QMessageBox::No)->click();
        });
        box->accept();
        QTRY_COMPARE_WITH_TIMEOUT(asked, QString::fromUtf8(kNewPacketsQuestion), 30000);
        QVERIFY(ReadCheckRecord(f.ref().Db()).lastSuccess != kMark);
    }

    // The reference's age: the about box gives the last packet and the last time the server was
    // reached; the warning line says when a set server was not reached for too long.
    void theReferenceAgeIsShown() {
        qputenv("ORVANTA_UPDATE_SERVER",
                QByteArray::fromStdString("http://127.0.0.1:" + std::to_string(test::FreePort()) +
                                          "/"));
        test::AppFixture f;  // its start-up check failed
        f.ref().Db().Exec("insert into packets (id, dt) values (7, 46000.5)");
        auto* line = f.main().findChild<QLabel*>(QStringLiteral("lbWarning"));
        QVERIFY(line != nullptr);
        const QString own = QStringLiteral(
            "Внимание! Представленная в справочнике информация не является основанием для "
            "самолечения.");
        auto setLastSuccess = [&f](const QString& when) {
            f.ref().Db().Exec("delete from settings where key = 'lastcheckok'");
            f.ref().Db().Exec("insert into settings (key, value) values ('lastcheckok', '" +
                              when.toStdString() + "')");
            f.windows->inet->RefreshAgeWarning();
        };
        f.windows->inet->RefreshAgeWarning();
        QVERIFY2(line->text().startsWith(
                     QStringLiteral("Сервер обновлений ещё ни разу не был доступен")),
                 qPrintable(line->text()));
        // An hour more than nine days: the clock may step between here and the reading.
        setLastSuccess(QDateTime::currentDateTime().addDays(-9).addSecs(-3600).toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QVERIFY2(line->text().startsWith(QStringLiteral(
                     "Сервер обновлений недоступен 9 дней: справочник может быть устаревшим "
                     "(последний пакет №7).\n")),
                 qPrintable(line->text()));
        QVERIFY(line->text().endsWith(own));
        const QString now =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        setLastSuccess(now);
        QCOMPARE(line->text(), own);

        f.windows->about->show();
        const QString age = f.windows->about->ReferenceAgeText();
        f.windows->about->hide();
        QVERIFY2(age.startsWith(QStringLiteral("Последний установленный пакет: №7 от ")),
                 qPrintable(age));
        QVERIFY2(age.contains(QStringLiteral("Сервер обновлений доступен последний раз: ") +
                              QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  .toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(age));
    }

    // The period lives in the settings dialog and the settings table: 4 hours at first, and an
    // off choice.
    void theCheckPeriodIsASetting() {
        test::AppFixture f;
        QCOMPARE(CheckPeriodHours(f.ref().Db()), kDefaultCheckHours);
        QCOMPARE(kDefaultCheckHours, 4);
        int shown = -1;
        WhenModal<SettingsDialog>([&shown](SettingsDialog* d) {
            auto* period = test::Named<QSpinBox>(d, "sePeriod");
            shown = period->value();
            period->setValue(0);
            QCOMPARE(period->text(), QStringLiteral("не проверять"));
            test::Named<QSpinBox>(d, "seOverdue")->setValue(3);
            test::Named<QPushButton>(d, "Button1")->click();
        });
        f.windows->local->OpenSettings(SettingsDialog::kMorePage);
        QCOMPARE(shown, 4);
        QCOMPARE(CheckPeriodHours(f.ref().Db()), 0);
        QCOMPARE(OverdueDays(f.ref().Db()), 3);
    }
};

}  // namespace orv

ORVANTA_APP_TEST_MAIN(orv::HandOverTest)
#include "hand_over_test.moc"
