// The settings dialog: Apply/OK/Cancel rules, the confirmations, moves and drops.
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/app_test_main.h"
#include "app/modal_helpers.h"
#include "app/settings/dialog_settings_target.h"
#include "app/settings/settings_dialog.h"
#include "app/settings_controls.h"
#include "db/database.h"
#include "settings/settings_store.h"
#include "settings/settings_values.h"
#include "support/fixture_reference.h"

using orv::app::SettingsDialog;
using orv::test::AnswerNextBox;

namespace {

// Keeps a small store of its own: what Save wrote is what Load gives back.
class Host : public orv::app::SettingsDialogHost {
  public:
    // Must be set before LoadSettings or SaveSettings is called, since both dereference it.
    SettingsDialog* dlg = nullptr;
    QString storedProxy = "proxy.local";
    QString storedPort = "3128";
    bool storedUseProxy = true;
    int saves = 0;
    QFont font{"DejaVu Sans", 10};
    QColor color{Qt::yellow};

    void LoadSettings() override {
        dlg->SetProxyHost(storedProxy);
        // A stored port that is empty or blank is shown as "80": "   " trims to empty, so the
        // dialog gets "80".
        dlg->SetProxyPort(storedPort.trimmed().isEmpty() ? "80" : storedPort);
        dlg->SetProxyEnabled(storedUseProxy);
    }
    // Counts calls so tests can tell Apply and OK, which save, from Cancel, which must not. It
    // reads back whatever the controls hold right now.
    void SaveSettings() override {
        ++saves;
        storedProxy = dlg->ProxyHost();
        storedPort = dlg->ProxyPort();
        storedUseProxy = dlg->ProxyEnabled();
    }
    // The list font and colour live here, so tests see a chooser's effect directly in host.font
    // and host.color.
    QFont ListFont() const override { return font; }
    void SetListFont(const QFont& f) override { font = f; }
    QColor ListColor() const override { return color; }
    void SetListColor(const QColor& c) override { color = c; }
};

// The real store over a reference file: the dialog holds sections, proxy and check boxes,
// plain values stand in for the list's and the reading window's look.
class StoreHost : public orv::app::SettingsDialogHost {
  public:
    // Members are built in declaration order: db, store, look, then target over the dialog and
    // look. Open runs only after all of them exist.
    StoreHost(const std::string& path, SettingsDialog& dlg)
        : db(path), store(db), target(dlg, look) {
        store.Open();
    }
    // Keep this order: store is built from db, and target from look.
    orv::Database db;
    orv::SettingsStore store;
    orv::SettingsValues look;
    orv::app::DialogSettingsTarget target;

    // Loading and saving go through the real store, with the dialog as the target.
    void LoadSettings() override { store.LoadSettings(target); }
    void SaveSettings() override { store.SaveSettings(target); }
    // This host does not keep the list's look: it returns default values and drops any change.
    QFont ListFont() const override { return QFont(); }
    void SetListFont(const QFont&) override {}
    QColor ListColor() const override { return QColor(); }
    void SetListColor(const QColor&) override {}
};

// Returns the item texts in row order. Tests compare two of these lists to detect a reorder.
QStringList Captions(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

// QTest runs init before each test slot and cleanup after it, so every test gets a new dialog.
class SettingsDialogTest : public QObject {
    Q_OBJECT
    Host host;
    // Owned through unique_ptr so init can replace the dialog and cleanup can destroy it.
    std::unique_ptr<SettingsDialog> dlg;
    orv::test::SettingsControls ui;  // dlg's

  private slots:
    void init() {
        // Resets the stored values, saves, font and colour so one test's changes cannot reach the
        // next. dlg is null until the line after the dialog is built.
        host = Host();
        dlg = std::make_unique<SettingsDialog>(host);
        host.dlg = dlg.get();
        // Rebuilt here because the previous controls belonged to the dialog that was just
        // replaced.
        ui = orv::test::SettingsControls(dlg.get());
        // Loading after the controls are in place means the dialog opens on the stored values and
        // with no change mark.
        host.LoadSettings();  // as start-up does
        // A fixed size keeps row geometry the same on every run. At 700 high the drop test can aim
        // below the last row and still be inside the viewport, which it checks.
        dlg->resize(301, 700);
        dlg->show();
        // Geometry-based checks, such as drop points, need the window to be actually exposed.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    void cleanup() {
        // Called before the dialog is destroyed, so answers prepared for boxes that never appeared
        // are dropped first.
        orv::test::CancelPendingAnswers();
        dlg.reset();
    }

    void showsStoredValuesAndNoChange() {
        QCOMPARE(ui.proxy->text(), QString("proxy.local"));
        QVERIFY(!ui.Button3->isEnabled());
        QVERIFY(!dlg->SettingsChanged());
        QCOMPARE(ui.clboxItems->count(), 15);
        QCOMPARE(ui.clboxItems->item(0)->text(), QString("Производители"));
    }

    void cancelWithoutChangesAsksNothing() {
        // An answer is ready, but with nothing changed no box should appear: seen stays false and
        // Cancel simply rejects.
        auto box = AnswerNextBox(QMessageBox::Yes);
        ui.Button2->click();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(!box->seen);
    }

    void colourCancelYesRestoresNoKeepsOpen() {
        // A lambda replaces the colour chooser, so no modal dialog opens. The returned red reaches
        // the host at once, before any Apply.
        dlg->SetColorChooser(
            [](const QColor&, QWidget*) { return std::optional<QColor>(Qt::red); });
        ui.Button6->click();
        QCOMPARE(host.color, QColor(Qt::red));
        QVERIFY(ui.Button3->isEnabled());

        // Answering No to the confirmation keeps the dialog open and leaves the new colour in
        // place.
        auto no = AnswerNextBox(QMessageBox::No);
        ui.Button2->click();
        QTRY_VERIFY(no->seen);
        QCOMPARE(no->title, QString("Отмена"));
        QCOMPARE(no->text, QString("Настройки были изменены, отменить?"));
        QCOMPARE(no->icon, QMessageBox::Question);
        QVERIFY(dlg->isVisible());
        QCOMPARE(host.color, QColor(Qt::red));

        auto yes = AnswerNextBox(QMessageBox::Yes);
        // Esc goes through the same confirmation as the Cancel button.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);  // Esc acts as "Отмена"
        QTRY_VERIFY(yes->seen);
        QVERIFY(!dlg->isVisible());
        // Yes restores the colour the dialog opened with, without saving anything.
        QCOMPARE(host.color, QColor(Qt::yellow));
        QCOMPARE(host.saves, 0);
    }

    void cancelledChoosersChangeNothing() {
        // An empty optional stands for a cancelled chooser: nothing changes and Apply stays
        // disabled.
        dlg->SetColorChooser([](const QColor&, QWidget*) { return std::optional<QColor>(); });
        dlg->SetFontChooser([](const QFont&, QWidget*) { return std::optional<QFont>(); });
        ui.Button6->click();
        ui.Button5->click();
        QCOMPARE(host.color, QColor(Qt::yellow));
        QVERIFY(!ui.Button3->isEnabled());
    }

    // After Apply, the applied serif font becomes the point Cancel returns to. The blue picked
    // afterwards is undone back to yellow, but the font stays serif.
    void applyKeepsChangeMarkAndNewLookIsTheRestorePoint() {
        dlg->SetFontChooser(
            [](const QFont&, QWidget*) { return std::optional<QFont>(QFont("DejaVu Serif", 14)); });
        ui.Button5->click();
        ui.Button3->click();
        QCOMPARE(host.saves, 1);
        QVERIFY(!ui.Button3->isEnabled());
        dlg->SetColorChooser(
            [](const QColor&, QWidget*) { return std::optional<QColor>(Qt::blue); });
        ui.Button6->click();

        auto yes = AnswerNextBox(QMessageBox::Yes);
        ui.Button2->click();
        QTRY_VERIFY(yes->seen);  // the mark stayed set after "Применить"
        QCOMPARE(host.font.family(), QString("DejaVu Serif"));
        QCOMPARE(host.color, QColor(Qt::yellow));
    }

    // The standard font dialog, answered OK: on a family the machine lacks nothing is lost;
    // a size picked in it is taken.
    void fontDialogOkOnAMissingFamilyKeepsTheFont() {
        // A family that will not be installed, at 13 pt, bold and italic. This is where a
        // substitute font in the dialog could lose data.
        QFont stored(QStringLiteral("Orvanta Missing Family"), 13);
        stored.setBold(true);
        stored.setItalic(true);
        host.font = stored;
        QFont picked;
        // click() blocks while the font dialog runs, so the answer is queued with singleShot(0)
        // and runs inside that dialog's event loop. With pick false it accepts the dialog as
        // shown. With pick true it first sets 17 pt and records the resulting font.
        auto answer = [&picked](bool pick) {
            QTimer::singleShot(0, [&picked, pick] {
                // Waits until the font dialog is really the active modal widget before using it.
                QTRY_VERIFY(qobject_cast<QFontDialog*>(QApplication::activeModalWidget()));
                auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                if (pick) {
                    QFont other = d->currentFont();
                    other.setPointSize(17);
                    d->setCurrentFont(other);
                    picked = d->currentFont();
                }
                d->accept();
            });
        };
        // Accepting without a choice must keep the family, the 13 pt size, bold and italic.
        answer(false);
        ui.Button5->click();
        QCOMPARE(host.font.family(), stored.family());
        QCOMPARE(host.font.pointSize(), 13);
        QVERIFY(host.font.bold());
        QVERIFY(host.font.italic());
        // A size changed in the dialog is taken: the host ends with the exact font the dialog
        // reported.
        answer(true);
        ui.Button5->click();
        QCOMPARE(host.font.pointSize(), 17);
        QCOMPARE(host.font, picked);
    }

    void emptyProxyAndPortOnApplyAndOk() {
        ui.proxy->clear();
        ui.port->clear();
        // Apply with both fields empty clears the proxy check box, and the port is shown and
        // stored as "80".
        ui.Button3->click();
        QVERIFY(!ui.CB1->isChecked());
        QCOMPARE(ui.port->text(), QString("80"));
        QCOMPARE(host.storedPort, QString("80"));
        QVERIFY(!host.storedUseProxy);

        // OK behaves differently on the same input: the empty port is saved as it is, and the
        // proxy is still off.
        ui.CB1->setChecked(true);
        ui.port->clear();
        ui.Button1->click();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(host.storedPort, QString());  // OK saves it empty
        QVERIFY(!host.storedUseProxy);
    }

    void proxyControlsFollowCheckBox() {
        // The proxy fields follow the check box at once, without Apply.
        ui.CB1->setChecked(false);
        QVERIFY(!ui.proxy->isEnabled());
        QVERIFY(!ui.Edit2->isEnabled());
        ui.CB1->setChecked(true);
        QVERIFY(ui.port->isEnabled());
        QCOMPARE(ui.Edit2->echoMode(), QLineEdit::Password);
    }

    // "Да" on "Отмена" drops every edit: the controls are the settings' home in memory and are
    // saved when the program closes, so an edit left in them would be stored after all.
    void cancelYesReturnsEveryControl() {
        // A snapshot of everything Cancel must restore: the texts, both check boxes as numbers,
        // the first row's tick, and the list order joined with '|'.
        const auto values = [this] {
            return QStringList{dlg->ProxyHost(),
                               dlg->ProxyPort(),
                               dlg->ProxyUser(),
                               dlg->ProxyPassword(),
                               QString::number(dlg->ProxyEnabled()),
                               QString::number(dlg->CheckUpdatesAtStart()),
                               QString::number(ui.clboxItems->item(0)->checkState()),
                               Captions(ui.clboxItems).join('|')};
        };
        dlg->SetProxyUser("user");
        dlg->SetProxyPassword("secret");
        // Hiding and showing again makes these values, including the user and password just set,
        // the point Cancel returns to.
        dlg->hide();
        dlg->show();  // opened on these values
        const QStringList opened = values();
        ui.proxy->setText("typed.example");
        ui.port->setText("1");
        ui.Edit1->setText("other");
        ui.Edit2->setText("other secret");
        ui.CB1->setChecked(!ui.CB1->isChecked());
        ui.tCheckUp->setChecked(!ui.tCheckUp->isChecked());
        ui.clboxItems->item(0)->setCheckState(Qt::Unchecked);
        // Row 3 is made current so that ToolButton3 moves it to the front and changes the order.
        ui.clboxItems->setCurrentRow(3);
        ui.ToolButton3->click();
        // Confirms that the edits really changed something, so the equality after Cancel proves a
        // restore.
        QVERIFY(values() != opened);

        auto yes = AnswerNextBox(QMessageBox::Yes);
        ui.Button2->click();
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(values(), opened);
        // The restored check box state also brings back the enabled state of the proxy field.
        QVERIFY(ui.proxy->isEnabled() == dlg->ProxyEnabled());
        QCOMPARE(host.saves, 0);

        // "Применить" moves the point that "Отмена" returns to.
        dlg->show();
        // After Apply, Cancel returns to the applied host rather than to the one the dialog opened
        // with.
        ui.proxy->setText("applied.example");
        ui.Button3->click();
        ui.proxy->setText("typed.again");
        auto again = AnswerNextBox(QMessageBox::Yes);
        ui.Button2->click();
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->ProxyHost(), QString("applied.example"));
    }

    void movesAtTheEndsDoNothing() {
        // Moving up or to the front from row 0, and down or to the end from row 14, changes
        // nothing and leaves Apply off. With no current row (-1), a move also does nothing.
        const QStringList before = Captions(ui.clboxItems);
        ui.clboxItems->setCurrentRow(0);
        ui.ToolButton1->click();
        ui.ToolButton3->click();
        ui.clboxItems->setCurrentRow(14);
        ui.ToolButton2->click();
        ui.ToolButton7->click();
        QCOMPARE(Captions(ui.clboxItems), before);
        QVERIFY(!ui.Button3->isEnabled());
        ui.clboxItems->setCurrentRow(-1);
        ui.ToolButton2->click();
        QCOMPARE(Captions(ui.clboxItems), before);
    }

    void movesKeepTheTickAndSelect() {
        // Each case gives a button, the row before the move and the expected row after it. For
        // example, ToolButton7 moves row 5 to row 14, the last of 15.
        struct Case {
            QToolButton* button;
            int from;
            int to;
        };
        const Case cases[] = {{ui.ToolButton1, 3, 2},
                              {ui.ToolButton2, 3, 4},
                              {ui.ToolButton3, 5, 0},
                              {ui.ToolButton7, 5, 14}};
        for (const Case& c : cases) {
            // The moved row is unticked to show that the tick travels with it. It is ticked again
            // at the end of each case.
            ui.clboxItems->item(c.from)->setCheckState(Qt::Unchecked);
            const QString caption = ui.clboxItems->item(c.from)->text();
            ui.clboxItems->setCurrentRow(c.from);
            c.button->click();
            QCOMPARE(ui.clboxItems->item(c.to)->text(), caption);
            QCOMPARE(ui.clboxItems->item(c.to)->checkState(), Qt::Unchecked);
            QCOMPARE(ui.clboxItems->currentRow(), c.to);
            // Items() already shows the new order, before any Apply.
            QCOMPARE(dlg->Items()[c.to].caption, caption.toStdString());  // seen at once
            ui.clboxItems->item(c.to)->setCheckState(Qt::Checked);
        }
        QVERIFY(ui.Button3->isEnabled());
    }

    void tickEnablesApply() {
        // Unticking a row enables Apply, and Items() reports it unticked at once.
        ui.clboxItems->item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(ui.Button3->isEnabled());
        QCOMPARE(dlg->Items()[2].checked, false);
    }

    void dropMovesWithTickAndLeavesApply() {
        QListWidget* list = ui.clboxItems;
        // Switches to the page holding the list and lets layout run, so visualItemRect gives real
        // positions.
        ui.pc->setCurrentIndex(SettingsDialog::kDisplayPage);
        QApplication::processEvents();
        list->item(1)->setCheckState(Qt::Unchecked);
        // Apply clears the change mark, so the later check shows that a drop leaves it clear.
        ui.Button3->click();  // a clean start for the change mark
        QVERIFY(!ui.Button3->isEnabled());
        const QString dragged = list->item(1)->text();
        list->setCurrentRow(1);
        // A drop from another source is refused.
        QMimeData mime;
        QPoint onFourth = list->visualItemRect(list->item(4)).center();
        // A drop event with empty MIME data, sent straight to the viewport, must leave row 1 where
        // it was.
        QDropEvent foreign(onFourth, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &foreign);
        QCOMPARE(list->item(1)->text(), dragged);

        // Moves the current row to the row under the point: row 1 goes to row 4, keeps its missing
        // tick and becomes current, and Apply stays disabled.
        dlg->DropSelectedAt(onFourth);
        QCOMPARE(list->item(4)->text(), dragged);
        QCOMPARE(list->item(4)->checkState(), Qt::Unchecked);
        QCOMPARE(list->currentRow(), 4);
        QVERIFY(!ui.Button3->isEnabled());

        list->setCurrentRow(0);
        const QString first = list->item(0)->text();
        // A point 8 px below the last row, checked to be inside the viewport. Dropping there puts
        // row 0 at the end, row 14.
        const QPoint belowLast = list->visualItemRect(list->item(14)).bottomLeft() + QPoint(5, 8);
        QVERIFY(belowLast.y() < list->viewport()->height());
        dlg->DropSelectedAt(belowLast);
        QCOMPARE(list->item(14)->text(), first);
    }

    void savesThroughTheStore() {
        // Blank port and old proxy are written into the reference before the store opens them.
        orv::test::FixtureReference fixture;
        fixture.Exec("insert into settings (key, value) values ('port', '   ')");
        fixture.Exec("insert into settings (key, value) values ('proxy', 'old.proxy')");
        // Built without a host and given one afterwards, because StoreHost needs the dialog for
        // its target.
        SettingsDialog d;
        const orv::test::SettingsControls dui(&d);
        StoreHost sh(fixture.path(), d);
        d.SetHost(sh);
        // Loads the store into the target before the first showing.
        orv::OpenSettings(sh.store, sh.target);
        d.show();
        QCOMPARE(dui.port->text(), QString("80"));  // blank counts as missing
        QCOMPARE(dui.proxy->text(), QString("old.proxy"));
        QVERIFY(!dui.Button3->isEnabled());

        dui.proxy->setText("new.proxy");
        dui.CB1->setChecked(true);
        dui.clboxItems->item(2)->setCheckState(Qt::Unchecked);
        dui.clboxItems->setCurrentRow(2);
        // Moves the unticked row 2 to the front and applies. The stored list then starts with that
        // section marked n, followed by the former first section marked y, each ended by CR LF.
        dui.ToolButton3->click();
        dui.Button3->click();
        QCOMPARE(sh.store.GetKey("proxy", ""), std::string("new.proxy"));
        QCOMPARE(sh.store.GetKey("useproxy", ""), std::string("True"));
        const std::string items = sh.store.GetKey("items", "");
        QVERIFY(items.rfind("nПоказания к применению\r\nyПроизводители\r\n", 0) == 0);
        dui.Button1->click();

        // Shown again: the stored values come back, and replaced edits count as a change.
        dui.proxy->setText("typed.but.not.saved");
        d.show();
        QCOMPARE(dui.proxy->text(), QString("new.proxy"));
        QCOMPARE(dui.clboxItems->item(0)->text(), QString("Показания к применению"));
        QVERIFY(dui.Button3->isEnabled());
    }

    void opensOnTheChosenPage() {
        dlg->hide();
        // Queued before Open, so the click on OK happens while Open is running and lets it return.
        QTimer::singleShot(0, dlg.get(), [this] { ui.Button1->click(); });
        dlg->Open(SettingsDialog::kDisplayPage);
        // kDisplayPage opens the second tab, index 1.
        QCOMPARE(ui.pc->currentIndex(), 1);
        QCOMPARE(ui.pc->tabText(0), QString("Настройки"));
        QCOMPARE(ui.pc->tabText(2), QString("Дополнительно"));
    }
};

ORVANTA_APP_TEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
