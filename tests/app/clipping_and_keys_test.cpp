// Nothing the user needs is cut or out of reach of the keys: the record counter beside the
// check box, long group names, the settings dialog's section list, message box captions, the
// font dialog's style, the top menus' underlined letters and the check box from the keyboard.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/field_panes.h"
#include "app/display/full_description_window.h"
#include "app/lists/list_views.h"
#include "app/named_child.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/settings/settings_dialog.h"
#include "app/shell/message_box_width.h"

using namespace orv;
using namespace orv::app;

namespace {
// geometry() is in the parent's coordinates, so the intersects and contains checks below compare
// like with like only for widgets that share one parent.
QRect InParent(const QWidget* w) {
    return w->geometry();
}
}  // namespace

// Each test slot, and each data row, runs on a fresh fixture with the main window shown, so a pane
// width set or a box checked in one case does not carry into the next.
class ClippingAndKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;
    MainWindow& w() { return f->main(); }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
    }
    // Resetting the pointer destroys the fixture and its windows after every case.
    void cleanup() { f.reset(); }

    // The designed left pane and the narrowest the splitter allows.
    void counterHoldsSixDigits_data() {
        // QFETCH in the test reads this column by name, so the two must match.
        QTest::addColumn<int>("paneWidth");
        QTest::newRow("designed") << 265;
        QTest::newRow("narrowest") << 0;
    }
    void counterHoldsSixDigits() {
        QFETCH(int, paneWidth);
        // The width is set before anything is measured, so the checks see the layout at that
        // width.
        w().SetLeftPaneWidth(paneWidth);
        FilterPanel& panel = *w().pnFilter();
        auto* counter = test::Named<QLabel>(&panel, "RecC");
        auto* check = test::Named<QCheckBox>(&panel, "usearch");
        // Six digits on each side of the slash is the widest count this test expects the label to
        // hold.
        counter->setText(QStringLiteral("300000 / 300000"));
        // Layout after show is not immediate, so this waits until the panel has been given a
        // width.
        QTRY_VERIFY(panel.width() > 0);
        // horizontalAdvance measures in the label's own font, so a bold or larger font raises the
        // width the label must reach.
        const int text = counter->fontMetrics().horizontalAdvance(counter->text());
        QVERIFY2(counter->width() >= text,
                 qPrintable(QStringLiteral("%1 < %2").arg(counter->width()).arg(text)));
        // The counter must not overlap the check box, and the check box must lie wholly inside the
        // panel, or the pane edge would cut it.
        QVERIFY(!InParent(counter).intersects(InParent(check)));
        QVERIFY(panel.rect().contains(InParent(check)));
        // A check box narrower than its size hint would cut its own text.
        QCOMPARE(check->width(), check->sizeHint().width());
    }

    void longGroupNamesScrollSidewaysOrShowATip() {
        GroupTreeView& tree = *w().gbGr();
        const QString longest = QStringLiteral(
            "Средства, влияющие на систему свёртывания крови, и другие средства для лечения "
            "заболеваний кроветворных органов");
        const QString longer = QStringLiteral("Противомикробные средства широкого спектра");
        // The tab builds the tree when it is first shown.
        w().pc1()->setCurrentIndex(1);
        QTRY_VERIFY(tree.isVisible() && tree.topLevelItemCount() > 0);
        // The child item becomes owned by the group, and the group by the tree once it is added.
        auto* group = new QTreeWidgetItem(QStringList{longer});
        group->addChild(new QTreeWidgetItem(QStringList{longest}));
        tree.addTopLevelItem(group);
        // A collapsed child has no visible rect, so the group is expanded before its child is
        // scrolled to and measured.
        group->setExpanded(true);
        QTreeWidgetItem* child = group->child(0);
        tree.scrollToItem(child);
        // Wider than the pane: the tree scrolls sideways.
        QTRY_VERIFY2(tree.horizontalScrollBar()->maximum() > 0,
                     qPrintable(QStringLiteral("column %1, viewport %2")
                                    .arg(tree.columnWidth(0))
                                    .arg(tree.viewport()->width())));
        // The longest name is cut with "…" even so, and its tool tip shows it whole.
        tree.scrollToItem(child);
        // visualItemRect is in viewport coordinates, which is why the help event goes to the
        // viewport and its global position is mapped from there.
        const QRect r = tree.visualItemRect(child);
        QHelpEvent tip(QEvent::ToolTip, r.center(), tree.viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(tree.viewport(), &tip);
        // The tool tip may appear after the event returns, so the check retries.
        QTRY_VERIFY(QToolTip::isVisible());
        // The tip must hold the whole name, not the elided text drawn in the row.
        QCOMPARE(QToolTip::text(), longest);
    }

    void settingsSectionListShowsWholeNames() {
        SettingsDialog dialog;
        // The second tab is chosen before show, so the section list is laid out at its real size
        // when measured.
        test::Named<QTabWidget>(&dialog, "pc")->setCurrentIndex(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget& list = *test::Named<QListWidget>(&dialog, "clboxItems");
        // Exactly one match proves the long name is present, unshortened and not duplicated.
        const auto found = list.findItems(
            QStringLiteral("Международное непатентованное наименование"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // sizeHintForColumn(0) is the width the widest item asks for; a narrower viewport would
        // elide some name.
        QVERIFY2(list.viewport()->width() >= list.sizeHintForColumn(0),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(list.viewport()->width())
                                .arg(list.sizeHintForColumn(0))));
    }

    void messageBoxAsWideAsItsCaption() {
        // The fitting is installed on the application before the box is built, so it applies to
        // this box.
        FitMessageBoxesToCaptions(*qApp);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение закрытия"),
                        QStringLiteral("Закрыть?"), QMessageBox::Yes | QMessageBox::No);
        box.show();
        // The box may be resized after it is shown, so the width check retries.
        QTRY_VERIFY(box.width() >= CaptionWidth(box.windowTitle()));
    }

    // Only the size changed in the dialog: the list's bold stays.
    void fontDialogOpensOnTheCurrentStyle() {
        const QFont list = DefaultListFont();
        QFont seen;
        // ChooseFontInDialog blocks in the dialog's modal loop, so this timer, polling every 20
        // ms, is what answers the dialog from inside that loop.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            // Ticks before the dialog is up do nothing.
            if (!dialog)
                return;
            // Stopped first, so a later tick cannot act on some other modal window.
            answer.stop();
            // Recorded before any change, so it shows the style the dialog opened on.
            seen = dialog->currentFont();
            QFont bigger = seen;
            // The size comes from the list font, not the dialog: a 10 pt list font gives 12 pt.
            bigger.setPointSize(list.pointSize() + 2);
            dialog->setCurrentFont(bigger);
            dialog->accept();
        });
        answer.start();
        const std::optional<QFont> chosen = ChooseFontInDialog(list, &w());
        QVERIFY(seen.bold());
        QVERIFY(chosen);
        QVERIFY(chosen->bold());
        QCOMPARE(chosen->pointSize(), list.pointSize() + 2);
    }

    // Each top menu has its own underlined letter.
    void topMenusHaveMnemonics() {
        // A set makes a repeated letter show up as already present.
        QSet<QChar> letters;
        for (QAction* menu : w().menuBar()->actions()) {
            const QString text = menu->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // The letter after the ampersand must exist: in "&File" the ampersand is at 0 and the
            // letter at 1.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            // Lowered, so 'F' and 'f' count as the same key.
            const QChar letter = text.at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
        // Five distinct letters means five top menus, each with its own.
        QCOMPARE(letters.size(), 5);
    }

    // A double-click on a pane opens the reading window, which says what it holds.
    void readingWindowSaysWhatItHolds() {
        // The panes are on the second page of pc2; the wait below lets them fill.
        w().pc2()->setCurrentIndex(1);
        auto* pane = w().fieldPanes()->Editor(Pane::Sostav);
        QTRY_VERIFY(pane->isVisible() && !pane->toPlainText().isEmpty());
        QString caption;
        QTimer answer;
        answer.setInterval(20);
        // The reading window is modal and opened by the double-click, so the same polling answers
        // it from inside its loop.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* reading = qobject_cast<FullDescriptionWindow*>(QApplication::activeModalWidget());
            if (!reading)
                return;
            answer.stop();
            const auto* label = test::Named<QLabel>(reading, "Caption");
            // A hidden caption is recorded as empty, so it fails the comparison.
            caption = label->isVisible() ? label->text() : QString();
            reading->accept();
        });
        answer.start();
        // With no position given, QTest double-clicks the centre of the viewport.
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton);
        // The window may report only after its loop ends, so the comparison retries.
        QTRY_COMPARE(caption,
                     QString::fromStdString(f->CurrentName()) + QStringLiteral(" — Состав"));
    }

    // Tab from the filter box, then Space; or Alt and its underlined letter.
    void extendedSearchBoxFromTheKeyboard() {
        FilterPanel& panel = *w().pnFilter();
        auto* check = test::Named<QCheckBox>(&panel, "usearch");
        // Key events need an active window; without it focus and mnemonics are not guaranteed.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        panel.Box()->setFocus();
        QTRY_VERIFY(panel.Box()->hasFocus());
        // Tab must move focus from the filter box straight to the check box.
        QTest::keyClick(panel.Box(), Qt::Key_Tab);
        QTRY_VERIFY(check->hasFocus());
        QTest::keyClick(check, Qt::Key_Space);
        QTRY_VERIFY(check->isChecked());
        // Sent to the window, not the check box, so it is the mnemonic that finds the box;
        // toggling again brings it from checked back to unchecked.
        QTest::sendKeyEvent(QTest::Click, &w(), Qt::Key(0x0420), QStringLiteral("р"),
                            Qt::AltModifier);  // Alt+Р
        QTRY_VERIFY(!check->isChecked());
    }
};

// The .moc include after it is needed because the Q_OBJECT class is declared in this .cpp file.
ORVANTA_APP_TEST_MAIN(ClippingAndKeysTest)
#include "clipping_and_keys_test.moc"
