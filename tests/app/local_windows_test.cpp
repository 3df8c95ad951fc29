// The extended search, settings and packet windows inside the whole program: the commands of
// the main window open them, and what they change reaches the main window.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/description_controller.h"
#include "app/modal_helpers.h"
#include "app/named_child.h"
#include "app/search/extended_search_dialog.h"
#include "app/search/extended_search_page.h"
#include "app/shell/local_windows.h"
#include "app/shell/main_commands.h"
#include "app/update/packet_stats_window.h"
#include "app/update/update_window.h"

using orv::test::AnswerNextBox;
using orv::test::Named;

// Each test slot gets a new AppFixture from init and drops it in cleanup, so windows, state and
// the sample database never carry over from one test function to the next.
class LocalWindowsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<orv::test::AppFixture> app;
    // Dereferences app, so it is usable only between init and cleanup.
    orv::app::LocalWindows& local() { return *app->windows->local; }

  private slots:
    void init() { app = std::make_unique<orv::test::AppFixture>(); }
    void cleanup() {
        // Runs first, while the fixture and its windows still exist.
        orv::test::CancelPendingAnswers();
        app.reset();
    }

    void searchTabFocusesTheNameCriterion() {
        app->ShowMain();
        // These two ancestry checks pin where the criterion edit lives: inside the page, and the
        // page inside the main window's tsFindEx. The tab switch below can then reach it.
        QVERIFY(local().page->isAncestorOf(Named<QLineEdit>(local().page, "edfName")));
        QVERIFY(app->main().tsFindEx()->isAncestorOf(local().page));
        // The command must switch pc2 to index 2 and put the focus on edfName.
        app->main().commands()->Action(QStringLiteral("N23"))->trigger();
        QCOMPARE(app->main().pc2()->currentIndex(), 2);
        // QTRY_COMPARE is used because the focus change arrives through the event loop after
        // trigger has returned.
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(Named<QLineEdit>(local().page, "edfName")));
    }

    void dialogCommandShowsTheFoundRow() {
        app->ShowMain();
        // Switched on beforehand so that the final check shows the extended search itself turned
        // highlighting off.
        app->state.highlightSearchWords = true;
        orv::app::ExtendedSearchDialog* dlg = local().searchDialog;
        // Queued with a zero timeout so that it fires only once the command below has put the
        // dialog up. The comparisons after trigger rely on this callback having typed and clicked
        // before trigger returned.
        QTimer::singleShot(0, dlg, [dlg] {
            Named<QLineEdit>(dlg, "edfSyn")->setText(QStringLiteral("панадол"));
            Named<QPushButton>(dlg, "btnFindEx")->click();
        });
        app->main().commands()->Action(QStringLiteral("N32"))->trigger();
        // The synonym search leaves exactly one row in qMain and makes it the current one.
        QCOMPARE(app->ref().qMain.RecordCount(), 1);
        QCOMPARE(app->CurrentName(), std::string("Парацетамол"));
        QVERIFY(!app->state.highlightSearchWords);
    }

    void sectionOrderReachesThePageAtOnce() {
        orv::app::SettingsDialog* dlg = local().settingsDialog;
        auto* list = Named<QListWidget>(dlg, "clboxItems");
        // The last item's text is captured before the move, because the first page section's
        // caption must equal it afterwards.
        const QString last = list->item(list->count() - 1)->text();
        list->setCurrentRow(list->count() - 1);
        Named<QToolButton>(dlg, "ToolButton3")->click();  // to the beginning, without any save
        // The sections are read straight from the description controller, with no dialog close in
        // between, so the new order must already have reached it.
        const std::vector<orv::CheckEntry> sections = app->main().description()->PageSections();
        QCOMPARE(QString::fromStdString(sections.front().caption), last);
    }

    void settingsCommandsOpenTheirPages() {
        orv::app::SettingsDialog* dlg = local().settingsDialog;
        // Starts at -1 so that a callback that never ran fails the comparison.
        int seenPage = -1;
        // Captures seenPage by reference and reads the tab index while the dialog is up; Button2
        // then ends it.
        QTimer::singleShot(0, dlg, [&] {
            seenPage = Named<QTabWidget>(dlg, "pc")->currentIndex();
            Named<QPushButton>(dlg, "Button2")->click();
        });
        app->main().commands()->Action(QStringLiteral("N13"))->trigger();
        // N13 must open the dialog on tab index 1 and N12 on index 0; the same dialog object
        // serves both commands.
        QCOMPARE(seenPage, 1);
        QTimer::singleShot(0, dlg, [&] {
            seenPage = Named<QTabWidget>(dlg, "pc")->currentIndex();
            // Escape closes the dialog without Button2, and it must be hidden afterwards.
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        app->main().commands()->Action(QStringLiteral("N12"))->trigger();
        QCOMPARE(seenPage, 0);
        QVERIFY(!dlg->isVisible());
    }

    void packetWindowsOpenFromTheirCommands() {
        auto* upd = local().updateWindow;
        bool shown = false;
        // Visibility is recorded from inside the callback, because after Escape the window is
        // hidden again.
        QTimer::singleShot(0, upd, [&] {
            shown = upd->isVisible();
            QTest::keyClick(upd, Qt::Key_Escape);
        });
        app->main().commands()->Action(QStringLiteral("N19"))->trigger();
        QVERIFY(shown);
        QVERIFY(!upd->isVisible());

        auto* stats = local().statsWindow;
        QTimer::singleShot(0, stats, [&] {
            shown = stats->isVisible();
            orv::test::Named<QPushButton>(*stats, "Button2")->click();
        });
        // The statistics window is opened through the window set directly, not through a command
        // action.
        app->windows->OpenPacketList();
        QVERIFY(shown);
        // After Button2 the main window's status line shows the caption of the packet list.
        QCOMPARE(app->main().StatusText(), QStringLiteral("Пакеты обновления"));
    }
};

ORVANTA_APP_TEST_MAIN(LocalWindowsTest)
#include "local_windows_test.moc"
