// An error under any command ends that command and shows the error box; the program goes on.
// Each case breaks the reference under one family of commands and reaches it by the mouse
// and by the keyboard, on the real window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/common/error_box.h"
#include "app/display/description_controller.h"
#include "app/lists/list_views.h"
#include "app/named_child.h"
#include "app/search/extended_search_page.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/settings/settings_dialog.h"
#include "app/shell/local_windows.h"
#include "app/shell/main_commands.h"
#include "app/update/packet_stats_window.h"

using namespace orv;
using namespace orv::app;
using orv::test::Named;

// Each case renames tables so queries on them fail, drives commands by mouse and keyboard, and
// relies on the watcher set in init to record every error box; ExpectOneBox checks and clears the
// record between steps.
class ErrorPathTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;
    QStringList boxes_;     // texts of the error boxes shown
    QStringList captions_;  // and their captions
    // Stays true only while every box recorded since the last reset had the Critical icon.
    bool allCritical_ = true;

    MainWindow& w() { return f->main(); }

    // Renaming a table, for example b to b_gone, makes every query on it fail; Repair renames it
    // back.
    void Break(std::initializer_list<const char*> tables) {
        for (const char* t : tables)
            f->ref().Db().Exec(std::string("alter table ") + t + " rename to " + t + "_gone");
    }
    void Repair(std::initializer_list<const char*> tables) {
        for (const char* t : tables)
            f->ref().Db().Exec(std::string("alter table ") + t + "_gone rename to " + t);
    }

    // Closes the windows an action opens: every question is answered "Да", and a dialog of
    // ours is closed once its error box has been seen (or after two seconds).
    void RunClosingDialogs(const std::function<void()>& action) {
        QTimer closer;
        // Counts only ticks that find a dialog: 100 ticks at 20 ms is the two seconds.
        int ticks = 0;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Message boxes that are not questions are left to the error-box watcher, which
            // accepts them itself.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->icon() == QMessageBox::Question)
                    box->button(QMessageBox::Yes)->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                // Any recorded box is enough to close the dialog, since the error has already been
                // shown.
                if (!boxes_.isEmpty() || ++ticks > 100)
                    dialog->done(QDialog::Rejected);
            }
        });
        closer.start();
        action();
        // What the action posted runs (the print page's load opens the preview), and every
        // window it opened is closed.
        QCoreApplication::processEvents();
        // Also waits until no print request is pending, so a preview posted by the action has run
        // before the case goes on.
        QTRY_VERIFY(!QApplication::activeModalWidget() &&
                    f->state.printRequest == PrintRequest::None);
    }

    void ExpectOneBox(const char* family) {
        // Waits up to 30 seconds; on failure it prints the family and every text seen, joined by
        // '|'.
        QTRY_VERIFY2_WITH_TIMEOUT(
            boxes_.size() == 1,
            qPrintable(QString::fromUtf8(family) + QStringLiteral(": ") + boxes_.join(u'|')),
            30000);
        QVERIFY2(allCritical_, family);
        QCOMPARE(captions_.value(0), QStringLiteral("Справочная система лекарственных препаратов"));
        const QString text = boxes_.value(0);
        // The last character's code must be no greater than '.', so a text ending in a letter or
        // digit fails.
        QVERIFY2(!text.isEmpty() && text.back().unicode() <= u'.', qPrintable(text));
        // The program still answers: the window is there and takes the next command.
        QVERIFY(w().isVisible());
        // Cleared, so the next step again expects exactly one box.
        boxes_.clear();
        captions_.clear();
    }

    // A null point makes QTest click the centre of the widget.
    void Click(QWidget* widget, QPoint at = QPoint()) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    QWidget* ToolButton(const char* action) {
        return w().commands()->ToolBar()->widgetForAction(
            w().commands()->Action(QString::fromLatin1(action)));
    }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
        f->shell->quickPrintAnswer = true;
        // Records each error box's text, caption and icon; the accept is posted with the box as
        // context, so it runs from the box's own loop and is dropped if the box is already gone.
        SetErrorBoxWatcher([this](QMessageBox& box) {
            boxes_.append(box.text());
            captions_.append(box.windowTitle());
            allCritical_ = allCritical_ && box.icon() == QMessageBox::Critical;
            QTimer::singleShot(0, &box, [&box] { box.accept(); });
        });
    }
    void cleanup() {
        // Cleared first, so the lambda, which holds this, is not called during teardown.
        SetErrorBoxWatcher(nullptr);
        boxes_.clear();
        captions_.clear();
        allCritical_ = true;
        f.reset();
    }

    void tabs() {
        Break({"g"});
        QTest::keyClick(&w(), Qt::Key_F2, Qt::ControlModifier);
        ExpectOneBox("tabs, keyboard");
        // A failed open leaves the group data set closed, so visiting the tab later opens it
        // again.
        QVERIFY(!f->ref().qGroups.Active());  // the next visit tries again

        QTest::keyClick(&w(), Qt::Key_F1, Qt::ControlModifier);
        QTabBar* bar = w().pc1()->tabBar();
        Click(bar, bar->tabRect(1).center());
        Click(bar, bar->tabRect(0).center());
        Click(bar, bar->tabRect(1).center());
        ExpectOneBox("tabs, mouse");  // the tab switch back to the list has nothing to fail

        // After the repair the same clicks must open the tree with no box.
        Repair({"g"});
        Click(bar, bar->tabRect(0).center());
        Click(bar, bar->tabRect(1).center());
        QVERIFY(f->ref().qGroups.Active());
        QVERIFY(boxes_.isEmpty());
    }

    void tree() {
        // The tree is built and every group expanded before the break, so the items exist when b
        // is renamed.
        QTest::keyClick(&w(), Qt::Key_F2, Qt::ControlModifier);
        QVERIFY(w().gbGr()->Built());
        w().gbGr()->expandAll();
        // Down then moves the selection from Аспирин to Панадол, whose row must be read from the
        // broken table.
        QVERIFY(w().gbGr()->SelectId(1));  // Аспирин, then Панадол
        Break({"b"});
        QTest::keyClick(w().gbGr(), Qt::Key_Down);
        ExpectOneBox("tree, keyboard");
        // Item 4 exists only because expandAll read every group before the break.
        QTreeWidgetItem* item = w().gbGr()->ItemById(4);
        QVERIFY(item);
        Click(w().gbGr()->viewport(), w().gbGr()->visualItemRect(item).center());
        ExpectOneBox("tree, mouse");
    }

    void listSelection() {
        // Focus on the list, so the arrow key reaches it.
        w().gbAll()->setFocus();
        Break({"b"});
        QTest::keyClick(w().gbAll(), Qt::Key_Down);
        ExpectOneBox("list, arrow key");
        Click(w().gbAll()->viewport(),
              w().gbAll()->visualRect(w().gbAll()->model()->index(3, 0)).center());
        ExpectOneBox("list, click");
        QTest::keyClick(w().gbAll(), Qt::Key_Return);
        ExpectOneBox("list, Enter");  // the synonym selection
        // The row's synonyms are read from the broken table first: the list keeps its rows.
        QCOMPARE(w().gbAll()->model()->rowCount(), 8);
        // After the repair, N31 must bring back the same eight rows.
        Repair({"b"});
        w().commands()->Action(QStringLiteral("N31"))->trigger();
        QCOMPARE(w().gbAll()->model()->rowCount(), 8);
    }

    void searches() {
        FilterEdit* box = w().pnFilter()->Box();
        box->setFocus();
        // The text is typed before the break, so only the search itself fails.
        box->setText(QStringLiteral("пара"));
        Break({"b"});
        QTest::keyClick(box, Qt::Key_Return);
        ExpectOneBox("name filter, Enter");
        Click(test::Named<QToolButton>(w().pnFilter(), "sbFilter"));
        ExpectOneBox("name filter, button");
        // With the box checked, Enter runs the universal search instead of the name filter.
        test::Named<QCheckBox>(w().pnFilter(), "usearch")->setChecked(true);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        ExpectOneBox("universal search, Enter");
        Click(ToolButton("SpeedButton1"));
        ExpectOneBox("show all, tool button");

        ExtendedSearchPage* page = f->windows->local->page;
        QTest::keyClick(&w(), Qt::Key_F5, Qt::ControlModifier);
        auto* find = Named<QPushButton>(page, "btnFindEx");
        // A name is filled in so Find has something to search for.
        Named<QLineEdit>(page, "edfName")->setText(QStringLiteral("аспирин"));
        Click(find);
        ExpectOneBox("extended search, button");
        // Space on a focused push button presses it, the keyboard path to the same command.
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Space);
        ExpectOneBox("extended search, keyboard");
    }

    void printingSwallowsItsErrors() {
        Break({"b"});
        // A row whose texts were never read, so printing it must query the broken table.
        f->ref().qMain.SetRecNo(3);  // a row whose texts were never read
        // Ctrl+P and the print tool button both run inside one closing loop, which answers every
        // question "Да".
        RunClosingDialogs([&] {
            QTest::keyClick(&w(), Qt::Key_P, Qt::ControlModifier);
            Click(ToolButton("SpeedButton6"));
        });
        QVERIFY(boxes_.isEmpty());
        QVERIFY(w().isVisible());
    }

    void settingsSave() {
        SettingsDialog* dialog = f->windows->local->settingsDialog;
        // The timer, tied to the dialog, fires inside the dialog's modal loop, so the table is
        // broken only for the OK step and the dialog itself opens without error; step is copied
        // into the timer's lambda.
        auto openAnd = [&](const std::function<void()>& step) {
            QTimer::singleShot(50, dialog, [&, step] {
                Break({"settings"});
                step();
                Repair({"settings"});
            });
            // N12 opens the settings dialog; RunClosingDialogs closes it once the box has been
            // seen.
            RunClosingDialogs([&] { w().commands()->Action(QStringLiteral("N12"))->trigger(); });
        };
        openAnd([&] { Click(Named<QPushButton>(dialog, "Button1")); });
        ExpectOneBox("settings, ОК by mouse");
        openAnd([&] {
            auto* ok = Named<QPushButton>(dialog, "Button1");
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Space);
        });
        ExpectOneBox("settings, ОК by keyboard");
    }

    void packetWindows() {
        Break({"b"});
        // The tool button opens the packet list while b is broken.
        RunClosingDialogs([&] { Click(ToolButton("SpeedButton4")); });
        ExpectOneBox("packet list, tool button");
        Repair({"b"});

        PacketStatsWindow* stats = f->windows->local->statsWindow;
        // Fires inside the statistics window's loop: b is broken only after it has opened, then
        // Button1 is pressed by keyboard.
        QTimer::singleShot(50, stats, [&] {
            Break({"b"});
            test::Named<QPushButton>(*stats, "Button1")->setFocus();
            QTest::keyClick(test::Named<QPushButton>(*stats, "Button1"), Qt::Key_Space);
        });
        // A packets row is added before the window opens.
        f->ref().Db().Exec("insert into packets (id, dt) values (1, 45000)");
        RunClosingDialogs(
            [&] { w().commands()->Action(QStringLiteral("SpeedButton4"))->trigger(); });
        ExpectOneBox("packet list, Показать by keyboard");
    }
};

// The .moc include after it is needed because the Q_OBJECT class is declared in this .cpp file.
ORVANTA_APP_TEST_MAIN(ErrorPathTest)
#include "error_path_test.moc"
