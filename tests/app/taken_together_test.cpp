// "Совместный приём" as a user meets it: Ctrl+I on the page shown, the window that lists the
// set and shows the report, removing and opening a preparation, and the report printed.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/description_controller.h"
#include "app/lists/lists_controller.h"
#include "app/named_child.h"
#include "app/shell/main_commands.h"
#include "app/together/taken_together.h"
#include "app/together/taken_together_window.h"
#include "search/interactions.h"
#include "util/text.h"

using namespace orv;
using namespace orv::app;

class TakenTogetherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;

    MainWindow& w() { return f->main(); }
    void Trigger(const char* name) {
        QAction* a = w().commands()->Action(QString::fromLatin1(name));
        QVERIFY2(a, name);
        a->trigger();
    }
    // Fails the test when no row of qMain has this pname; otherwise the list and the description
    // follow the located record, as when a user clicks it.
    void Select(const char* name) {
        if (!f->ref().qMain.Locate("pname", Value{std::string(name)}))
            QFAIL(name);
        w().lists()->FollowList();
        w().description()->gbAllClick();
    }
    // Writes `text` into one column of row `id` of table b. The value is bound as a blob made by
    // ScrambleForStorage, not as plain text.
    void SetColumn(int id, const char* column, const std::string& text) {
        Statement st =
            f->ref().Db().Prepare(std::string("update b set ") + column + " = ?1 where id = ?2");
        st.Bind(1, Blob{ScrambleForStorage(text)});
        st.Bind(2, std::int64_t{id});
        st.Step();
    }
    // Runs `act` on the modal window as soon as it is shown and active (up to 10 s).
    template <class F>
    static void WhenShown(F act, int looksLeft = 400) {
        // Polls every 25 ms; 400 looks make the 10 s bound. Each retry schedules a new single shot
        // with one look fewer.
        QTimer::singleShot(25, [act, looksLeft] {
            auto* window = qobject_cast<TakenTogetherWindow*>(QApplication::activeModalWidget());
            // A modal window that is not yet the active window is not taken: the callback waits
            // for both.
            if ((window == nullptr || QApplication::activeWindow() != window) && looksLeft > 0) {
                WhenShown(act, looksLeft - 1);
                return;
            }
            // After the last look a missing window fails here; QVERIFY returns only from this
            // lambda.
            QVERIFY(window);
            act(window);
            // The window is modal, so the call that opened it does not return until it closes. On
            // a failure it is closed here, or the test would hang.
            if (QTest::currentTestFailed() && window->isVisible())
                window->close();
        });
    }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
        // Row 1 gets the substance name and row 2 a text naming it in its first sentence. The
        // report tests below look for that sentence.
        SetColumn(1, "n13", "Ацетилсалициловая кислота");
        SetColumn(2, "n4",
                  "Одновременный приём с ацетилсалициловой кислотой повышает риск "
                  "побочных эффектов. Аскорбиновая кислота не мешает.");
    }
    void cleanup() { f.reset(); }

    void ctrlIAddsAndTheWindowReportsRemovesOpensAndPrints() {
        const std::string secondName = "Но-шпа";
        // The pop-up shows the same command; Ctrl+I is its key.
        QAction* add = w().commands()->Action(QStringLiteral("miTakeTogether"));
        QVERIFY(w().commands()->PopupMenu1()->actions().contains(add));
        QCOMPARE(add->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

        Select("Аспирин");
        Trigger("miTakeTogether");
        QVERIFY(w().StatusText().contains(QStringLiteral("добавьте ещё")));
        Trigger("miTakeTogether");
        QCOMPARE(w().StatusText(), QStringLiteral("«Аспирин» уже в совместном приёме"));

        // The variable lets a run keep the printed report elsewhere; otherwise it goes into the
        // fixture's temporary folder.
        const QString pdf = qEnvironmentVariable("ORVANTA_TEST_REPORT_PDF",
                                                 QString::fromStdString(f->dir.file("report.pdf")));
        bool seen = false;
        // Registered before the second add, because that add shows the window modally and returns
        // only once it is closed. `seen` proves the callback ran.
        WhenShown([&](TakenTogetherWindow* tw) {
            seen = true;
            auto* list = test::Named<QListWidget>(tw, "lvTakenTogether");
            auto* report = test::Named<QTextBrowser>(tw, "wbTakenTogether");
            QCOMPARE(list->count(), 2);
            const QString text = report->toPlainText();
            QVERIFY(text.contains(QStringLiteral("из описания «%1»: Одновременный приём с "
                                                 "ацетилсалициловой кислотой")
                                      .arg(QString::fromStdString(secondName))));
            // Only the sentence naming the other preparation's substance is quoted, not the whole
            // text.
            QVERIFY(!text.contains(QStringLiteral("Аскорбиновая")));
            tw->printer.pdfFile = pdf;
            test::Named<QPushButton>(tw, "btnPrint")->click();
            // Aspirin leaves: one is left, and the window asks for another.
            list->setCurrentRow(0);
            test::Named<QPushButton>(tw, "btnRemove")->click();
            QCOMPARE(list->count(), 1);
            QVERIFY(report->toPlainText().contains(QStringLiteral("не меньше двух")));
            list->setCurrentRow(0);
            test::Named<QPushButton>(tw, "btnOpen")->click();
        });
        // Но-шпа is the second preparation and opens the window. Its btnOpen then closes the
        // window and leaves Но-шпа current, with id 2 the only one left.
        Select("Но-шпа");
        Trigger("miTakeTogether");  // the second one opens the window
        QVERIFY(seen);
        QCOMPARE(f->CurrentName(), secondName);
        QCOMPARE(w().takenTogether()->Ids(), (std::vector<long long>{2}));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A printed report starts with the PDF signature.
        QVERIFY(file.read(5).startsWith("%PDF"));
    }

    void noMentionIsSaidWithoutClaimingSafety() {
        // Neither text names the other preparation's substance, so the report must say that no
        // mention was found.
        SetColumn(1, "n4", "Усиливает действие метотрексата.");
        SetColumn(3, "n4", "Ослабляет действие леводопы.");
        w().takenTogether()->Add(1);
        bool seen = false;
        WhenShown([&](TakenTogetherWindow* tw) {
            seen = true;
            QVERIFY(test::Named<QTextBrowser>(tw, "wbTakenTogether")
                        ->toPlainText()
                        .contains(QString::fromUtf8(kNoMentionsText)));
            test::Named<QPushButton>(tw, "btnClose")->click();
        });
        // The second add opens the window. btnClose ends its modal loop so that Add returns.
        w().takenTogether()->Add(3);
        QVERIFY(seen);
    }
};

ORVANTA_APP_TEST_MAIN(TakenTogetherTest)
#include "taken_together_test.moc"
