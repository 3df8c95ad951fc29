// The shell's small pieces: error text, command line, single instance, splash, about box,
// yes/no dialog, install values, settings through the windows, and the program run twice.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/common/error_box.h"
#include "app/common/run_reported.h"
#include "app/common/yes_no_dialog.h"
#include "app/display/full_description_window.h"
#include "app/lists/list_views.h"
#include "app/shell/about_window.h"
#include "app/shell/single_instance.h"
#include "app/shell/window_settings.h"
#include "app/update/update_texts.h"
#include "net/net_texts.h"

using namespace orv;
using namespace orv::app;

class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    // A period is added after a letter, a digit or a closing guillemet, but not after ".", "!" or
    // ")".
    void errorTextGetsAPeriodUnlessItEndsInPunctuation_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Файл не найден")
                                << QStringLiteral("Файл не найден.");
        QTest::newRow("period") << QStringLiteral("Готово.") << QStringLiteral("Готово.");
        QTest::newRow("bang") << QStringLiteral("Ошибка!") << QStringLiteral("Ошибка!");
        QTest::newRow("paren") << QStringLiteral("(код 5)") << QStringLiteral("(код 5)");
        QTest::newRow("digit") << QStringLiteral("код 5") << QStringLiteral("код 5.");
        QTest::newRow("guillemet") << QStringLiteral("файл «x»") << QStringLiteral("файл «x».");
    }
    void errorTextGetsAPeriodUnlessItEndsInPunctuation() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    // A failed step shows the user's Russian text, even for an error whose own text is
    // English, and tells the caller it failed; a step that succeeds shows nothing.
    void aFailedStepShowsTheRussianTextAndReportsFailure() {
        QStringList shown;
        // Records each box's text, then accepts it from a queued call so the modal box closes and
        // RunReported can return.
        SetErrorBoxWatcher([&](QMessageBox& box) {
            shown.append(box.text());
            QTimer::singleShot(0, &box, [&box] { box.accept(); });
        });
        // bad_alloc is shown as the fixed out-of-memory text, not as the exception's own text.
        const bool outOfMemory = RunReported(nullptr, [] { throw std::bad_alloc(); });
        // A runtime_error shows its own text, with the period added.
        const bool ours =
            RunReported(nullptr, [] { throw std::runtime_error("Файл занят другой программой"); });
        const bool fine = RunReported(nullptr, [] {});
        // Removes the watcher so error boxes in later tests behave normally.
        SetErrorBoxWatcher(nullptr);
        QVERIFY(!outOfMemory);
        QVERIFY(!ours);
        QVERIFY(fine);
        QCOMPARE(shown, QStringList({QStringLiteral("Недостаточно памяти для выполнения команды."),
                                     QStringLiteral("Файл занят другой программой.")}));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("splash");
        // Only a single argument equal to "update", in any letter case, selects background start.
        // Any argument at all turns the splash off.
        QTest::newRow("none") << QStringList{} << false << true;
        QTest::newRow("update") << QStringList{QStringLiteral("update")} << true << false;
        QTest::newRow("UPDATE") << QStringList{QStringLiteral("UPDATE")} << true << false;
        QTest::newRow("Update") << QStringList{QStringLiteral("Update")} << true << false;
        QTest::newRow("second") << QStringList{QStringLiteral("x"), QStringLiteral("update")}
                                << false << false;
        QTest::newRow("other") << QStringList{QStringLiteral("updates")} << false << false;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, background);
        QFETCH(bool, splash);
        const StartOptions o = ParseCommandLine(args);
        QCOMPARE(o.background, background);
        QCOMPARE(o.showSplash, splash);
    }

    void secondInstanceAsksTheFirstToComeForward() {
        // The process id in the name keeps parallel test runs from sharing one server.
        const QString name =
            QStringLiteral("orvanta-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(first.Claim());
        // The spy is attached before the second claim, so the request cannot be missed.
        QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
        SingleInstance second(name);
        QVERIFY(!second.Claim());
        // wait() runs the event loop, which lets the first instance receive the second's request.
        QVERIFY(forward.wait(2000));
    }

    void aStaleSocketDoesNotBlockTheFirstInstance() {
        const QString name =
            QStringLiteral("orvanta-stale-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        // A crashed copy leaves its socket file behind, with nobody listening.
        QFile stale(first.SocketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(first.Claim());
        SingleInstance second(name);
        QVERIFY(!second.Claim());
    }

    // Copies started at the same moment, a crashed copy's socket file in the way: one listens
    // and stays reachable, the others ask it to come forward. An unguarded claim lets a late
    // copy delete the socket that the first has just begun to listen on.
    void copiesStartingTogetherLeaveOneListening() {
        // The helper program is expected next to the test executable. Each copy receives the
        // socket path and the start-file path.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/claim_tool");
        // 25 rounds give the race many chances to show up.
        for (int round = 0; round < 25; ++round) {
            test::TempDir run;
            const QString socket = QString::fromStdString(run.file(kSingleInstanceName));
            const QString start = QString::fromStdString(run.file("start"));
            QFile stale(socket);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
            std::vector<std::unique_ptr<QProcess>> copies;
            for (int i = 0; i < 4; ++i) {
                copies.push_back(std::make_unique<QProcess>());
                copies.back()->start(tool, {socket, start});
                QVERIFY(copies.back()->waitForStarted());
            }
            // The start file is created only after all four copies are running, so their claims
            // line up.
            QFile go(start);
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
            QStringList said;
            for (auto& copy : copies) {
                // Waits up to 100 × 100 ms for each copy to print its one line.
                for (int waited = 0; !copy->canReadLine() && waited < 100; ++waited)
                    copy->waitForReadyRead(100);
                said << QString::fromLatin1(copy->readLine()).trimmed();
            }
            // Sorted so the check does not depend on which copy won: exactly one "first" and three
            // "second".
            said.sort();
            QCOMPARE(said, (QStringList{"first", "second", "second", "second"}));
            QLocalSocket probe;
            // A successful connection proves the winner's socket survived the other copies'
            // claims.
            probe.connectToServer(socket);
            QVERIFY2(probe.waitForConnected(2000), "the first copy's socket is gone");
            for (auto& copy : copies) {
                // Closes each copy's standard input, then requires it to exit with code 0.
                copy->closeWriteChannel();
                QVERIFY(copy->waitForFinished(5000));
                QCOMPARE(copy->exitCode(), 0);
            }
        }
    }

    void splashCollectsStatusLinesHiddenOrNot() {
        // Status lines are kept while the splash is hidden and joined with newlines. The window
        // has a fixed size of 524×168.
        SplashWindow splash;
        splash.SplashStatus(QStringLiteral("Загрузка..."));
        splash.SplashStatus(QStringLiteral("  Препараты - OK"));
        QVERIFY(!splash.isVisible());
        QCOMPARE(splash.StatusText(), QStringLiteral("Загрузка...\n  Препараты - OK"));
        QCOMPARE(splash.size(), QSize(524, 168));
        QVERIFY(!ProductPicture().isNull());  // the JPEG decodes
    }

    void aboutShowsTheFixedVersionEveryTime() {
        AboutWindow about;
        for (int i = 0; i < 2; ++i) {
            // The accept is queued before each exec so exec returns. A second showing must give
            // the same version text.
            QTimer::singleShot(0, &about, [&] { about.accept(); });
            about.exec();
            QCOMPARE(about.VersionText(), QStringLiteral("версия: 3.1"));
        }
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
    }

    void yesNoResult() {
        // Ask returns 1 for Yes and 0 for No. Closing without a button also gives 0.
        YesNoDialog dialog;
        dialog.SetMessage(QStringLiteral("Файл 12.pckt уже загружен."),
                          QStringLiteral("Установить обновление сейчас?"));
        QTimer::singleShot(
            0, &dialog, [&] { dialog.findChild<QPushButton*>(QStringLiteral("btnYes"))->click(); });
        QCOMPARE(dialog.Ask(), 1);
        QTimer::singleShot(
            0, &dialog, [&] { dialog.findChild<QPushButton*>(QStringLiteral("btnNo"))->click(); });
        QCOMPARE(dialog.Ask(), 0);
        QTimer::singleShot(0, &dialog, [&] { dialog.close(); });  // closed without a button
        QCOMPARE(dialog.Ask(), 0);
    }

    // Texts laid out in a shown window: each fits the rectangle of its widget, in whatever
    // font stands in for the designed one on this machine.
    void yesNoShowsALongMessageWhole() {
        YesNoDialog dialog;
        // Builds a long message from AlreadyDownloadedText(1234), to check wrapping alongside the
        // short one.
        const QString longText = QString::fromStdString(AlreadyDownloadedText(1234));
        for (const QString& text : {QStringLiteral("Файл 12.pckt уже загружен."), longText}) {
            dialog.SetMessage(text, QString::fromUtf8(kInstallNowQuestion));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* line1 = dialog.findChild<QLabel*>(QStringLiteral("lbLine1"));
            auto* line2 = dialog.findChild<QLabel*>(QStringLiteral("lbLine2"));
            auto* yes = dialog.findChild<QPushButton*>(QStringLiteral("btnYes"));
            // Word-wraps the text at the label's width inside a very tall rectangle. The height
            // that comes out must fit the label.
            const QRect needed = line1->fontMetrics().boundingRect(
                QRect(0, 0, line1->width(), 10000), Qt::TextWordWrap, line1->text());
            QVERIFY2(needed.height() <= line1->height(), qPrintable(text));
            // Top to bottom: line1, line2, the Yes button, all inside the dialog. The width stays
            // 411 for both texts.
            QVERIFY(line1->geometry().bottom() < line2->geometry().top());
            QVERIFY(line2->fontMetrics().horizontalAdvance(line2->text()) <= line2->width());
            QVERIFY(line2->geometry().bottom() < yes->geometry().top());
            QVERIFY(yes->geometry().bottom() < dialog.height());
            QCOMPARE(dialog.width(), 411);
            dialog.hide();
        }
        // After the long message the height is at least 102. A short message brings the size back
        // to 411×102, so the dialog shrinks again.
        QVERIFY(dialog.height() >= 102);
        dialog.SetMessage(QStringLiteral("Файл 12.pckt уже загружен."), QStringLiteral("?"));
        QCOMPARE(dialog.size(), QSize(411, 102));
    }

    void splashTitleFitsItsPanel() {
        SplashWindow splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QLabel* title = nullptr;
        // Finds the title label by its text. The last label with that text wins.
        for (QLabel* l : splash.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Справочная система лекарственных препаратов"))
                title = l;
        QVERIFY(title);
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
        // The title must stay bold, use at most 13 px, and lie entirely within the splash.
        QVERIFY(title->font().pixelSize() <= 13);
        QVERIFY(title->font().bold());
        const QRect onSplash(title->mapTo(&splash, QPoint(0, 0)), title->size());
        QVERIFY(splash.rect().contains(onSplash));
    }

    void installValuesAreWritten() {
        test::TempDir config;
        // Redirects the configuration folder so QSettings writes into the temporary folder. It is
        // unset at the end.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.str()));
        QVERIFY(WriteInstallInfo("/opt/orvanta/", "/nonexistent/orvanta"));
        QSettings registry(QStringLiteral("Norvel"), QStringLiteral("Orvanta"));
        QCOMPARE(registry.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/opt/orvanta/"));
        // With an executable path that does not exist, ver is written as "?.?".
        QCOMPARE(registry.value(QStringLiteral("ver")).toString(), QStringLiteral("?.?"));
        qunsetenv("XDG_CONFIG_HOME");
    }

    void aMissingReferenceStopsTheStart() {
        test::TempDir empty;
        ProgramState state;
        ProgramWindows windows(state);
        SplashWindow splash;
        // An empty folder holds no reference data, so loading must throw.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 LoadReferenceData(state, windows, splash, empty.str()));
    }

    void settingsLiveInTheControlsAndSurviveARestart() {
        test::AppFixture f;
        // The list colour starts at its designed value. Both the list colour and the reading
        // window's font are then changed before the close.
        QCOMPARE(f.main().gbAll()->ListColour(), QColor(0xFD, 0xFF, 0xEC));
        f.main().gbAll()->SetListColour(QColor(0x10, 0x20, 0x30));
        QFont big = f.windows->fullDescr->TextFont();
        big.setPointSize(17);
        f.windows->fullDescr->SetTextFont(big);
        QVERIFY(f.main().close());  // confirmed: the settings are saved
        // The list's designed font, 10 pt bold, is stored in points.
        f.state.settings->Open();
        const std::string listFont = f.state.settings->GetKey("fGB", "");
        QVERIFY2(listFont.rfind("MS Sans Serif|10|1|0|0|0|", 0) == 0, listFont.c_str());
        // The reading window's system colours keep their stored (negative) form.
        QCOMPARE(f.state.settings->GetKey("cFullDispl", ""), std::string("-16777211"));
        QVERIFY(f.state.settings->GetKey("fFullDispl", "").ends_with("|-16777208"));

        // A new state loaded from the same folder must show the saved colour and the 17 pt font.
        ProgramState state;
        ProgramWindows windows(state);
        SplashWindow splash;
        LoadReferenceData(state, windows, splash, f.dir.str());
        QCOMPARE(windows.main->gbAll()->ListColour(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(windows.fullDescr->TextFont().pointSize(), 17);
    }

    void closingAnsweredNoKeepsTheWindowAndSavesNothing() {
        test::AppFixture f;
        f.main().show();
        f.main().gbAll()->SetListColour(QColor(0x10, 0x20, 0x30));
        // Refusing the close keeps the window visible. The missing cGB key returns the "none"
        // default, which shows nothing was saved.
        f.shell->closeAnswer = false;
        QVERIFY(!f.main().close());
        QVERIFY(f.main().isVisible());
        f.state.settings->Open();
        QCOMPARE(f.state.settings->GetKey("cGB", "none"), std::string("none"));  // nothing saved
    }

    void aFailedSaveOnCloseLeavesALogLineAndTheWindowCloses() {
        test::AppFixture f;
        f.main().show();
        // Temporary triggers abort every insert and update on settings, so saving on close fails.
        for (const char* when : {"insert", "update"})
            f.ref().Db().Exec(std::string("create temp trigger refuse_") + when + " before " +
                              when +
                              " on settings begin select raise(abort, 'запись запрещена'); end");
        // QTest fails the test unless this warning is emitted, so the failed save must be logged
        // with this prefix.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^ошибка пропущена \\(сохранение настроек при закрытии\\): .+")));
        // The window still closes after the failed save.
        QVERIFY(f.main().close());
        QVERIFY(!f.main().isVisible());
    }

    void theProgramRunsOnceAndWritesItsInstallValues() {
        // Skipped when the binary folder has no demo reference to load.
        const QString exe = QStringLiteral(ORVANTA_BIN_DIR "/orvanta");
        if (!QFile::exists(QStringLiteral(ORVANTA_BIN_DIR "/source.bin")))
            QSKIP("no demo reference in the binary folder");
        test::TempDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The temporary home also serves as the runtime folder, so it is made owner-only first.
        QFile::setPermissions(QString::fromStdString(home.str()), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
        env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(home.file("tmp")));
        // The user's runtime folder holds the local server.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(home.str()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.file("config")));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted());
        const std::string socket = home.file(kSingleInstanceName);
        // Waits up to 10 s for the first run to create its local server's socket.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(socket), 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        // The second run, with one argument, must exit normally with code 0 while the first keeps
        // running.
        second.start(exe, {QStringLiteral("x")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        const QString conf = QString::fromStdString(home.file("config/Norvel/Orvanta.conf"));
        // Opens the INI file anew on each call, so QTRY polling sees values written later.
        auto value = [&conf](const char* key) {
            return QSettings(conf, QSettings::IniFormat).value(QString::fromLatin1(key)).toString();
        };
        // The path is written with a trailing slash, and the version must start with "3.".
        QTRY_COMPARE_WITH_TIMEOUT(value("path"), QStringLiteral(ORVANTA_BIN_DIR "/"), 10000);
        QVERIFY(value("ver").startsWith(QStringLiteral("3.")));
        // The first run is killed so that it does not outlive the test.
        first.kill();
        first.waitForFinished(5000);
    }
};

ORVANTA_APP_TEST_MAIN(ShellTest)
#include "shell_test.moc"
