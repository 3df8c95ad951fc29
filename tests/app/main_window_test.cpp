// What a user does in the main window: typing, locating, switching tabs, the counter, the
// description tabs, the reading window and printing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/common/readable_colour.h"
#include "app/display/description_controller.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/display/full_description_window.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_controller.h"
#include "app/lists/record_counter.h"
#include "app/modal_helpers.h"
#include "app/named_child.h"
#include "app/search/extended_search_page.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/search/quick_filter_controller.h"
#include "app/shell/local_windows.h"
#include "app/shell/main_commands.h"
#include "app/shell/main_partner_host.h"
#include "app/shell/program.h"
#include "util/cp1251.h"

using namespace orv;
using namespace orv::app;

namespace {
// The counter's colour: the designed hue, darkened or lightened to read on the panel.
void ExpectShade(const QLabel* counter, const QColor& designed) {
    // The shade is read from the label's own palette, where the counter code put it.
    const QColor shown = counter->palette().color(QPalette::WindowText);
    // Only the hue must match. Lightness may differ, so a green 0x008000 drawn darker or lighter
    // still passes.
    QCOMPARE(shown.hslHue(), designed.hslHue());
    // The contrast is measured against the label's Window colour, and kReadableContrast is the
    // lower bound.
    QVERIFY(ContrastRatio(shown, counter->palette().color(QPalette::Window)) >= kReadableContrast);
}
}  // namespace

// init shows the main window for every test, so each slot starts with the splash report written
// and the first row current.
class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;

    MainWindow& w() { return f->main(); }
    FilterEdit* box() { return w().pnFilter()->Box(); }
    // Looks the action up by its Latin-1 object name in the main window's command set and fires it
    // as its menu item or shortcut would.
    void Trigger(const char* name) { w().commands()->Action(QString::fromLatin1(name))->trigger(); }
    void SelectListRow(const char* name) {
        // A failed QVERIFY returns from this helper only. FollowList is then skipped, but the
        // calling test goes on.
        QVERIFY(f->ref().qMain.Locate("pname", Value{std::string(name)}));
        // Moves the grid row to the record that Locate made current in the dataset.
        w().lists()->FollowList();
    }
    std::string PageText(const QString& file) {
        QFile page(file);
        // A page that cannot be opened yields an empty string, so any find on it gives npos.
        if (!page.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = page.readAll();
        // The bytes are converted from CP1251 to UTF-8 so that they compare with the UTF-8
        // literals in these tests.
        return Cp1251ToUtf8(std::string_view(b.constData(), static_cast<size_t>(b.size())));
    }

    // QTest::keyClicks knows only ASCII; the user types Cyrillic.
    static void Type(QWidget* widget, const QString& text) {
        // Each character is sent as a click whose key code is its upper-case Unicode value and
        // whose text is the character itself. For example, 'п' (U+043F) goes as key U+041F with
        // text "п".
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
    }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
    }
    void cleanup() { f.reset(); }

    void startUpReportsEachStepAndStandsOnTheFirstRow() {
        // The splash status builds up over start-up, so each step's line is checked as a
        // substring.
        const QString status = f->splash.StatusText();
        for (const char* line :
             {"Загрузка...", "  Препараты - OK", "  Фармгруппы - OK", "Запуск..."})
            QVERIFY2(status.contains(QString::fromUtf8(line)), line);
        // The sample holds 8 preparations, and the first one in name order is current after
        // start-up.
        QCOMPARE(f->state.totalPreparations, 8);
        QCOMPARE(f->CurrentName(), std::string("Амоксициллин"));
        QCOMPARE(w().windowTitle(),
                 QStringLiteral("Справочная система лекарственных препаратов - Norvel"));
    }

    void lettersTypedOnTheListGoToTheFilterBox() {
        // The box already holds "п", so typing "ар" on the list must give "пар".
        box()->setText(QStringLiteral("п"));
        w().gbAll()->setFocus();
        Type(w().gbAll(), QStringLiteral("ар"));
        QCOMPARE(box()->text(), QStringLiteral("пар"));  // appended, not replaced
        QTRY_VERIFY(box()->hasFocus());
        // QTRY because the locate waits for a pause in typing.
        QTRY_COMPARE(f->CurrentName(), std::string("Парацетамол"));
        // The grid row and the dataset's RecNo must point at the same record.
        QCOMPARE(w().gbAll()->currentIndex().row(), f->ref().qMain.RecNo());
    }

    void locateWaitsForAPauseInTyping() {
        box()->setFocus();
        Type(box(), QStringLiteral("но"));
        // Right after the keys nothing has moved; the locate runs only when the delay expires.
        QCOMPARE(f->CurrentName(), std::string("Амоксициллин"));  // not at once
        QTRY_COMPARE(f->CurrentName(), std::string("Но-шпа"));
        QCOMPARE(w().StatusText(), QStringLiteral("Но-шпа"));
        QTRY_VERIFY(
            !w().filter()->Delay().isActive());  // one locate per burst, then the timer stops

        // Three letters that match no name: the status reports it while the current record stays
        // where it was.
        Type(box(), QStringLiteral("жжж"));
        QTRY_COMPARE(w().StatusText(), QStringLiteral("Препарат не найден."));
        QCOMPARE(f->CurrentName(), std::string("Но-шпа"));  // stays put
    }

    void ctrlTappedClearsTheBoxButAPasteStays() {
        box()->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("аспирин"));
        // Ctrl held down while V is clicked counts as a paste, so the pasted text stays in the
        // box.
        QTest::keyPress(box(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyRelease(box(), Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(box()->text(), QStringLiteral("аспирин"));

        // Ctrl pressed and released with no key in between clears the box.
        QTest::keyPress(box(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyRelease(box(), Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(box()->text(), QString());

        // Released on a list, Ctrl always clears the box and hands it the focus.
        box()->setText(QStringLiteral("нурофен"));
        w().gbAll()->setFocus();
        // The same tap on the list clears the box and moves the focus back to it.
        QTest::keyPress(w().gbAll(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyRelease(w().gbAll(), Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(box()->text(), QString());
        QTRY_VERIFY(box()->hasFocus());
    }

    void movingKeysInTheBoxGoToTheList() {
        box()->setFocus();
        // The first Down only moves the focus to the list; the second moves the row.
        QTest::keyClick(box(), Qt::Key_Down);
        QTRY_VERIFY(w().gbAll()->hasFocus());
        QCOMPARE(f->CurrentName(),
                 std::string("Амоксициллин"));  // the first key only moves the focus
        QTest::keyClick(w().gbAll(), Qt::Key_Down);
        QCOMPARE(f->CurrentName(), std::string("Аспирин"));
        QCOMPARE(w().StatusText(), QStringLiteral("Аспирин"));  // released moving key shows it
    }

    void filterPanelShowsItsCheckBoxWhole() {
        FilterPanel* panel = w().pnFilter();
        QCheckBox* box = test::Named<QCheckBox>(panel, "usearch");
        QLabel* counter = test::Named<QLabel>(panel, "RecC");
        // Called directly rather than waiting for its timer, so the counter text is set before its
        // width is measured.
        w().counter()->RecCountTimer();
        // At the designed pane width (or the narrowest that holds a six-digit counter), and
        // at a wider one.
        const int narrowest = std::max(265, panel->minimumSizeHint().width());
        // The splitter starts with the left pane at narrowest. For example, a size hint of 240
        // gives 265, and a hint of 300 gives 300.
        QCOMPARE(w().Splitter1()->sizes().value(0), narrowest);
        for (int extra : {0, 200}) {
            // The right pane gets the rest of the splitter's width, so the total stays the same.
            w().Splitter1()->setSizes(
                {narrowest + extra, w().Splitter1()->width() - narrowest - extra});
            // QTRY because the new sizes reach the panel through the layout, in the event loop.
            QTRY_COMPARE(panel->width(), narrowest + extra);
            QVERIFY(box->isVisible());
            QVERIFY(box->width() >= box->sizeHint().width());
            // The box lies inside the panel, the counter lies left of the box without overlap, and
            // the counter's text fits its width.
            QVERIFY(box->geometry().right() < panel->width());
            QVERIFY(counter->geometry().right() < box->geometry().left());
            QVERIFY(counter->fontMetrics().horizontalAdvance(counter->text()) <= counter->width());
        }
    }

    void counterIsGreenForTheWholeListAndRedForLess() {
        RecordCounter* counter = w().counter();
        counter->RecCountTimer();
        QLabel* recC = test::Named<QLabel>(w().pnFilter(), "RecC");
        // The text reads shown / total, with the tooltip saying the same in words.
        QCOMPARE(recC->text(), QStringLiteral("8 / 8"));
        ExpectShade(recC, QColor(0x00, 0x80, 0x00));
        QCOMPARE(recC->toolTip(), QStringLiteral("Показано 8 из 8 записей"));

        // A narrower query keeps ids 1 and 2 only, so 2 of the 8 rows are shown.
        f->ref().qMain.SetSql("select * from b where id<3 order by pname");
        f->ref().qMain.Open();
        w().lists()->ListReopened();
        // RecCountTimer is not called here; the counter's own timer must pick up the change.
        QTRY_COMPARE(recC->text(), QStringLiteral("2 / 8"));  // the timer follows by itself
        ExpectShade(recC, QColor(0xFF, 0x00, 0x00));

        Trigger("SpeedButton1");  // show all
        QTRY_COMPARE(recC->text(), QStringLiteral("8 / 8"));
        // Show all restores the unfiltered query exactly.
        QCOMPARE(f->ref().qMain.Sql(), std::string("select * from b order by pname"));
        ExpectShade(recC, QColor(0x00, 0x80, 0x00));
    }

    void enterFiltersByTheTypedWords() {
        box()->setFocus();
        box()->setText(QStringLiteral("пар"));
        // Return filters rather than locates: the dataset itself shrinks to one row, and the grid
        // shows one row.
        QTest::keyClick(box(), Qt::Key_Return);
        QCOMPARE(f->ref().qMain.RecordCount(), 1);
        QCOMPARE(f->CurrentName(), std::string("Парацетамол"));
        QCOMPARE(w().gbAll()->model()->rowCount(), 1);
        QCOMPARE(w().gbAll()->currentIndex().row(), 0);
        QCOMPARE(w().StatusText(), QStringLiteral("Парацетамол"));  // its description is shown
        w().counter()->RecCountTimer();
        // Red, because 1 of 8 is less than the whole list.
        ExpectShade(test::Named<QLabel>(w().pnFilter(), "RecC"), QColor(0xFF, 0x00, 0x00));
    }

    void universalSearchHighlightsAndAsksForWords() {
        // With usearch checked, the filter searches more than names, so two rows match.
        test::Named<QCheckBox>(w().pnFilter(), "usearch")->setChecked(true);
        box()->setText(QStringLiteral("дротаверин"));
        // Calls the filter handler directly, as its button would.
        w().filter()->sbFilterClick();
        QCOMPARE(f->ref().qMain.RecordCount(), 2);  // the name and the synonym of Но-шпа
        QVERIFY(f->state.highlightSearchWords);
        // The next incremental locate ends the highlighting.
        w().filter()->edFilterChange();
        // QTRY because the locate runs only after the typing delay.
        QTRY_VERIFY(!f->state.highlightSearchWords);
    }

    void synonymSelectionFromTheList() {
        SelectListRow("Но-шпа");
        w().gbAll()->setFocus();
        // Return on a list row selects that preparation together with its synonyms.
        QTest::keyClick(w().gbAll(), Qt::Key_Return);
        QCOMPARE(f->ref().qMain.RecordCount(), 2);  // Но-шпа and Дротаверин
        QCOMPARE(f->CurrentName(), std::string("Но-шпа"));
        // After a synonym selection the status reads "Готово" rather than the name.
        QCOMPARE(w().StatusText(), QStringLiteral("Готово"));
        QCOMPARE(w().gbAll()->currentIndex().data().toString(), QStringLiteral("Но-шпа"));
    }

    void resetKeepsTheCurrentPreparation() {
        // The list is limited to ids 2 and 4 before the reset, so the reset has something to
        // restore.
        f->ref().qMain.SetSql("select * from b where id in (2, 4) order by pname");
        f->ref().qMain.Open();
        w().lists()->ListReopened();
        SelectListRow("Парацетамол");
        box()->setFocus();
        // Return on an empty box reopens the full list.
        QTest::keyClick(box(), Qt::Key_Return);  // empty box: reset
        QCOMPARE(f->ref().qMain.RecordCount(), 8);
        // Парацетамол stays current, and the grid row still matches RecNo.
        QCOMPARE(f->CurrentName(), std::string("Парацетамол"));
        QCOMPARE(w().gbAll()->currentIndex().row(), f->ref().qMain.RecNo());
    }

    void treeIsBuiltOnFirstVisitAndTabsKeepThePreparation() {
        // The groups query stays closed until the tree tab is first visited.
        QVERIFY(!f->ref().qGroups.Active());
        SelectListRow("Но-шпа");
        Trigger("N7");  // Ctrl+F2
        QVERIFY(f->ref().qGroups.Active());
        QCOMPARE(w().gbGr()->topLevelItemCount(), 3);  // "Deleted" makes no node
        // The tree lands on node 2, the one for Но-шпа.
        QCOMPARE(w().gbGr()->CurrentId(), 2LL);
        QCOMPARE(w().StatusText(), QStringLiteral("Но-шпа"));

        // A preparation outside every group leaves the tree where it was.
        Trigger("N6");
        SelectListRow("Валидол");
        Trigger("N7");
        // Валидол has no node, so the tree keeps node 2.
        QCOMPARE(w().gbGr()->CurrentId(), 2LL);

        // Another preparation chosen in the tree is current in the list afterwards.
        w().gbGr()->SelectId(1);
        Trigger("N6");
        QCOMPARE(f->CurrentName(), std::string("Аспирин"));
        QCOMPARE(w().gbAll()->currentIndex().data().toString(), QStringLiteral("Аспирин"));

        // A group node leaves the list row and the description alone.
        Trigger("N7");
        // A negative id is a group node here.
        w().gbGr()->SelectId(-3);
        // Called by hand, as a click on the node would be.
        w().description()->gbAllClick();
        QCOMPARE(w().StatusText(), QStringLiteral("Аспирин"));
        Trigger("N6");
        QCOMPARE(f->CurrentName(), std::string("Аспирин"));
    }

    void treeShowsAPreparationOutsideTheFilteredList() {
        Trigger("N7");
        // The list keeps only id 1, so node 6 lies outside it.
        f->ref().qMain.SetSql("select * from b where id=1 order by pname");
        f->ref().qMain.Open();
        w().lists()->ListReopened();
        // A marker is put on the status line so that the last check shows the click left it
        // untouched.
        w().ShowStatus(QStringLiteral("прежний текст"));
        w().gbGr()->SelectId(6);
        w().description()->gbAllClick();
        QVERIFY(PageText(w().description()->PageFile()).find("Амоксициллин 500 мг.") !=
                std::string::npos);
        QCOMPARE(w().StatusText(), QStringLiteral("прежний текст"));  // read from qWork
    }

    void descriptionTabsDecideWhatIsRedrawn() {
        // The page path is taken once. Removing the file then shows whether a step rewrote it.
        const QString page = w().description()->PageFile();
        SelectListRow("Но-шпа");
        w().description()->gbAllClick();
        QVERIFY(PageText(page).find("Дротаверина гидрохлорид 40 мг.") != std::string::npos);
        QCOMPARE(w().fieldPanes()->PaneText(Pane::Syn), QStringLiteral("Дротаверин, Спазмол"));

        // The panes tab fills the panes only.
        QFile::remove(page);
        w().pc2()->setCurrentIndex(1);  // as a click: redraws
        SelectListRow("Аспирин");
        w().description()->gbAllClick();
        QVERIFY(!QFile::exists(page));
        QCOMPARE(w().fieldPanes()->PaneText(Pane::Pokaz),
                 QStringLiteral("Боль слабой и умеренной интенсивности.\nЛихорадка."));

        // The extended search tab changes neither.
        w().pc2()->setCurrentIndex(2);
        SelectListRow("Валидол");
        w().description()->gbAllClick();
        QVERIFY(!QFile::exists(page));
        QCOMPARE(w().fieldPanes()->PaneText(Pane::Syn),
                 QStringLiteral("Ацетилсалициловая кислота, Упсарин"));

        // Back by Ctrl+F3 or Ctrl+F4, the tab shows the row clicked on the search tab, not an
        // earlier one; Ctrl+F3 again on its own tab redraws nothing.
        Trigger("N9");
        QCOMPARE(w().pc2()->currentIndex(), 0);
        QVERIFY(PageText(page).find("Валидол") != std::string::npos);
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("Валидол")));
        // Removed so that the repeated N9 can be seen to rewrite nothing.
        QFile::remove(page);
        Trigger("N9");
        QVERIFY(!QFile::exists(page));
        w().pc2()->setCurrentIndex(2);
        SelectListRow("Но-шпа");
        w().description()->gbAllClick();
        // N10 opens tab 1 with the panes filled for Но-шпа.
        Trigger("N10");
        QCOMPARE(w().pc2()->currentIndex(), 1);
        QCOMPARE(w().fieldPanes()->PaneText(Pane::Syn), QStringLiteral("Дротаверин, Спазмол"));
        // A click on the tab redraws as before.
        w().pc2()->setCurrentIndex(0);
        QVERIFY(PageText(page).find("Дротаверин") != std::string::npos);
    }

    void keypadAndShiftArrowsScrollTheDescription() {
        SelectListRow("Аспирин");
        w().description()->gbAllClick();
        // 400 lines make the scroll range longer than the steps below.
        test::Named<QTextBrowser>(w().descriptionView(), "wb")
            ->setHtml(QString(QStringLiteral("строка<br>")).repeated(400));
        QScrollBar* bar =
            test::Named<QTextBrowser>(w().descriptionView(), "wb")->verticalScrollBar();
        bar->setValue(0);
        w().gbAll()->setFocus();
        // Each step moves the bar by 100: keypad plus gives 100, Shift+Down gives 200, and keypad
        // minus then Shift+Up bring it back to 0.
        QTest::keyClick(w().gbAll(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(bar->value(), 100);
        QTest::keyClick(w().gbAll(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(bar->value(), 200);
        QTest::keyClick(w().gbAll(), Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(w().gbAll(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f->CurrentName(), std::string("Аспирин"));  // the list did not move
    }

    void shiftF2BelongsToTheExtendedSearch() {
        int opened = 0;
        // Replaces the shell's hook, so no dialog opens and each call is counted.
        f->shell->openExtSearchDialog = [&] { ++opened; };
        QTest::keyClick(w().gbAll(), Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(opened, 1);
        // Shift+F2 must not open the reading window.
        QVERIFY(!w().reading()->isVisible());
    }

    void fieldKeysOpenTheirPaneInTheReadingWindow() {
        SelectListRow("Аспирин");
        w().description()->gbAllClick();
        QString shown;
        // Acts only if the reading window is up, so shown stays empty when a key opens nothing.
        auto closeAndRead = [&] {
            if (w().reading()->isVisible()) {
                shown = test::Named<QPlainTextEdit>(w().reading(), "Memo1")->toPlainText();
                w().reading()->accept();
            }
        };
        // Queued before the key, so it fires once the window the key opened is up.
        QTimer::singleShot(0, this, closeAndRead);
        QTest::keyClick(w().gbAll(), Qt::Key_F4);
        QCOMPARE(shown, QStringLiteral("Боль слабой и умеренной интенсивности.\nЛихорадка."));

        shown.clear();
        QTimer::singleShot(0, this, closeAndRead);
        QTest::keyClick(w().gbAll(), Qt::Key_F8);  // the sample has no dosage forms: nothing opens
        // Lets the queued callback fire here even though no window opened.
        QCoreApplication::processEvents();
        QCOMPARE(shown, QString());
    }

    void readingWindowKeysFontAndCopy() {
        FullDescriptionWindow* r = w().reading();
        // Present refuses text that is only whitespace and line breaks, and does not show the
        // window.
        QVERIFY(!r->Present(QStringLiteral("  \r\n ")));  // blank: nothing opens
        QVERIFY(!r->isVisible());
        QVERIFY(r->Present(QStringLiteral("первая\nвторая")));
        QVERIFY(QTest::qWaitForWindowExposed(r));
        auto* text = test::Named<QPlainTextEdit>(r, "Memo1");
        auto* menu = test::Named<QMenu>(r, "PopupMenu1");
        auto* copy = test::Named<QAction>(r, "N7");
        // Each keypad step changes the point size by one: two minuses give size - 2, then a plus
        // gives size - 1.
        const int size = text->font().pointSize();
        QTest::keyClick(text, Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(text, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(text->font().pointSize(), size - 2);
        QTest::keyClick(text, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(text->font().pointSize(), size - 1);

        // aboutToShow is emitted by hand instead of popping up the menu, because the copy action's
        // enabled state is set from that signal.
        emit menu->aboutToShow();
        QVERIFY(!copy->isEnabled());  // nothing selected
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        emit menu->aboutToShow();
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("первая\nвторая"));

        QTest::keyClick(text, Qt::Key_Escape);
        QTRY_VERIFY(!r->isVisible());
    }

    // Back from any window of ours, the list, the page and a reply to the ordering program
    // are still the preparation the user chose.
    void closingOneOfOurWindowsKeepsThePreparation() {
        // The main window must be active before the loop, as it is after each command.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        SelectListRow("Панадол");
        w().description()->gbAllClick();
        // Closes the window the command opens as soon as it is up.
        const orv::test::ModalCloser closer;
        for (const char* command :
             {"N41", "N4", "N12", "N13", "miPrint", "miHistory", "miFavourites"}) {
            // Lets events left by the previous command run before the next one starts.
            QTest::qWait(0);
            Trigger(command);
            // QTRY until the closer has shut the modal window the command opened.
            QTRY_VERIFY(!QApplication::activeModalWidget());
            w().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w()));
            // Two passes, because handling the first batch of events can queue more.
            QCoreApplication::processEvents();  // what activation has queued
            QCoreApplication::processEvents();
            QCOMPARE(w().btnQ()->text(), QStringLiteral("query"));
            QVERIFY2(f->CurrentName() == "Панадол", command);
            QCOMPARE(w().gbAll()->currentIndex().data().toString(), QStringLiteral("Панадол"));
            QVERIFY2(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                         ->toPlainText()
                         .contains(QStringLiteral("Панадол")),
                     command);
            // The focus is taken off the box before the reply is read.
            box()->clearFocus();
            // The reply to the ordering program names the same preparation as the list and the
            // page.
            QCOMPARE(f->windows->partnerHost->ReplyPayload(),
                     std::optional<QString>(QStringLiteral("Панадол")));
        }
    }

    void indexRebuildKeepsTheCurrentPreparation() {
        SelectListRow("Парацетамол");
        w().description()->gbAllClick();
        auto* name = test::Named<QLineEdit>(f->windows->local->page, "edfName");
        // A key release, not a press, with Ctrl, Alt and Shift all held.
        QTest::keyRelease(name, Qt::Key_Backspace,
                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(w().StatusText(), QString());  // the rebuild ran to its end
        QCOMPARE(f->CurrentName(), std::string("Парацетамол"));
        QCOMPARE(w().gbAll()->currentIndex().row(), f->ref().qMain.RecNo());
        QCOMPARE(w().gbAll()->currentIndex().data().toString(), QStringLiteral("Парацетамол"));
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("Парацетамол")));
    }

    // A tree that cannot be built leaves no "please wait" behind; the next visit tries again.
    void aFailedTreeBuildClearsItsStatus() {
        // With table g renamed, building the tree fails, and ShowTreeTab throws.
        f->ref().Db().Exec("alter table g rename to g_away");
        bool failed = false;
        try {
            // The handler itself, not the action: an exception unwinding through Qt's own frames
            // skips their clean-up, and the sanitizer's leak check reports what they held.
            w().lists()->ShowTreeTab();
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // The failure message replaces the waiting status.
        QCOMPARE(w().StatusText(), QStringLiteral("Дерево фарм. групп не построено"));
        // The table is restored so that the next visit can build the tree.
        f->ref().Db().Exec("alter table g_away rename to g");
        Trigger("N6");
        Trigger("N7");
        // The second visit builds the tree and leaves a non-empty status.
        QCOMPARE(w().StatusText().isEmpty(), false);
        QVERIFY(w().gbGr()->topLevelItemCount() > 0);
    }

    // Every way to print says so on the status line when there is no printer.
    void printingWithoutAPrinterSaysSo() {
        // The message appears only when there is no printer, so the test is skipped on a machine
        // that has one.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        // Answers yes to the quick print question, so printing is attempted.
        f->shell->quickPrintAnswer = true;
        const orv::test::ModalCloser closer;  // the preview, as soon as it is up
        SelectListRow("Но-шпа");
        w().description()->gbAllClick();
        for (const char* command : {"print1", "N17", "miPrint", "SpeedButton6"}) {
            w().ShowStatus(QString());
            Trigger(command);
            // QTRY because the message may come only after queued printing work.
            QTRY_VERIFY2(w().StatusText() == QStringLiteral("Принтер не найден"), command);
            // A failed print leaves the description page as it was.
            QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QStringLiteral("Но-шпа")));
        }
    }

    void popupMenuNamesEnter() {
        QAction* synonyms = w().commands()->Action(QStringLiteral("N14"));
        // The native text shows the shortcut as "Enter", while Return is among its shortcuts.
        QCOMPARE(synonyms->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Enter"));
        QVERIFY(synonyms->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    }

    void quickPrintWritesThePageToThePrinter() {
        const QString pdf = QString::fromStdString(f->dir.file("print.pdf"));
        // The printer writes to a PDF in the fixture's folder, so output can be checked without a
        // printer.
        w().description()->Printer().pdfFile = pdf;
        f->shell->quickPrintAnswer = false;
        SelectListRow("Но-шпа");
        w().description()->gbAllClick();  // as the click on the row does

        Trigger("print1");                                    // answered No
        QCOMPARE(f->state.printRequest, PrintRequest::None);  // no print page is loading
        // Lets anything queued run, and still no file may appear.
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(pdf));

        f->shell->quickPrintAnswer = true;
        Trigger("print1");
        QTRY_VERIFY(QFile::exists(pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A written PDF starts with the four bytes "%PDF".
        QVERIFY(file.read(4) == "%PDF");
        // The print page, not the description page, holds the printed preparation.
        QVERIFY(PageText(w().description()->PrintFile()).find("Но-шпа") != std::string::npos);
        QCOMPARE(f->state.printRequest, PrintRequest::None);
        // Afterwards the description page is back in the browser pane.
        QTRY_VERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QStringLiteral("Но-шпа")));
    }

    // After Shift+F1 the list is on its first row and the page still shows the preparation the
    // user chose: quick print and the preview print that one, and leave page and list alone.
    void printingPrintsThePreparationOnThePage() {
        w().description()->Printer().pdfFile = QString::fromStdString(f->dir.file("shown.pdf"));
        f->shell->quickPrintAnswer = true;
        const orv::test::ModalCloser closer;  // the preview, as soon as it is up
        SelectListRow("Но-шпа");
        w().description()->gbAllClick();
        Trigger("N31");  // Shift+F1
        // The list is back on its first row while the page still shows Но-шпа.
        QCOMPARE(f->CurrentName(), std::string("Амоксициллин"));
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("Но-шпа")));
        for (const char* command : {"print1", "miPrint"}) {
            // Removed so that each command must write its own print page.
            QFile::remove(w().description()->PrintFile());
            Trigger(command);
            // Waits until the preview is closed and no print request is pending.
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr &&
                        f->state.printRequest == PrintRequest::None);
            const std::string printed = PageText(w().description()->PrintFile());
            QVERIFY2(printed.find("Но-шпа") != std::string::npos, command);
            // The printed page holds the preparation on the page, not the list's current row.
            QVERIFY2(printed.find("Амоксициллин") == std::string::npos, command);
            QCOMPARE(f->CurrentName(), std::string("Амоксициллин"));
            const QString page =
                test::Named<QTextBrowser>(w().descriptionView(), "wb")->toPlainText();
            QVERIFY2(page.contains(QStringLiteral("Но-шпа")), command);
            QVERIFY2(!page.contains(QStringLiteral("Амоксициллин")), command);
        }
    }

    void printingOnTheTreePrintsPreparationsNotGroups() {
        const QString pdf = QString::fromStdString(f->dir.file("tree.pdf"));
        w().description()->Printer().pdfFile = pdf;
        f->shell->quickPrintAnswer = true;
        Trigger("N7");
        w().gbGr()->SelectId(-2);  // a group
        // Quick print on a group node prints nothing, and no print request is made before or after
        // the event loop runs.
        Trigger("print1");
        QCOMPARE(f->state.printRequest, PrintRequest::None);
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(f->state.printRequest, PrintRequest::None);

        w().gbGr()->SelectId(3);          // Дротаверин
        w().description()->gbAllClick();  // as the click on the node does
        Trigger("print1");
        // Once a preparation node is shown, quick print writes the PDF.
        QTRY_VERIFY(QFile::exists(pdf));
        QVERIFY(PageText(w().description()->PrintFile()).find("Дротаверин") != std::string::npos);
    }
};

ORVANTA_APP_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
