// The extended search page and dialog, the packet filter and the index rebuild, on a real
// reference file.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/app_test_main.h"
#include "app/modal_helpers.h"
#include "app/named_child.h"
#include "app/search/extended_search_dialog.h"
#include "app/search/extended_search_page.h"
#include "app/search/search_commands.h"
#include "db/database.h"
#include "db/form_index.h"
#include "db/reference.h"
#include "support/fixture_reference.h"
#include "util/text.h"

using orv::test::AnswerNextBox;

namespace {

// Records each call the search code makes on its host so tests can check it afterwards: statuses
// in the order shown, counts of list reopens and description redraws, and the last highlight flag
// and form list. highlight starts true so a test can see a search switch it off.
class Host : public orv::app::SearchHost {
  public:
    explicit Host(orv::Reference& r) : ref(r) {}
    // A reference into the Reference that the test owns, which is why cleanup() destroys the host
    // before the Reference.
    orv::Reference& ref;
    QStringList statuses;
    int reopened = 0;
    int redraws = 0;
    bool highlight = true;

    orv::Reference& Ref() override { return ref; }
    void ShowStatus(const QString& text) override { statuses << text; }
    void ListReopened() override { ++reopened; }
    void SetHighlightSearchWords(bool on) override { highlight = on; }
    void ShowCurrentDescription() override { ++redraws; }
    std::vector<std::string> forms;
    void SetHighlightForms(std::vector<std::string> f) override { forms = std::move(f); }
};

// Walks the data set from its first row to Eof and collects pname in row order. It moves the set's
// cursor and leaves it at Eof.
QStringList Names(orv::DataSet& q) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << QString::fromStdString(q.AsText("pname"));
    return out;
}

// The page's and the dialog's widgets by their component names.
QLineEdit* Box(QWidget* w, const char* name) {
    return orv::test::Named<QLineEdit>(w, name);
}
QPlainTextEdit* Memo(QWidget* w, const char* name) {
    return orv::test::Named<QPlainTextEdit>(w, name);
}
QPushButton* Button(QWidget* w, const char* name) {
    return orv::test::Named<QPushButton>(w, name);
}
QComboBox* Choice(QWidget* w, const char* name) {
    return orv::test::Named<QComboBox>(w, name);
}

}  // namespace

class ExtendedSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<orv::test::FixtureReference> fixture;
    std::unique_ptr<orv::Reference> ref;
    std::unique_ptr<Host> host;

  private slots:
    // Each test gets a fresh three-row reference. Words are written straight into ndx1 and ndx2,
    // and qMain is opened on the initial list before the Host is built, so every test starts with
    // all three rows listed.
    void init() {
        fixture = std::make_unique<orv::test::FixtureReference>();
        fixture->Add({{1, "Парацетамол", "Панадол", 0, 12},
                      {2, "Анальгин", "Метамизол", 0, 11},
                      {3, "Но-шпа", "Дротаверин", 0, 12}});
        fixture->Exec("update b set ndx1 = 'головная боль лихорадка ' where id = 1");
        fixture->Exec("update b set ndx1 = 'боль спазм ', ndx2 = 'спазмолитик ' where id = 3");
        ref = std::make_unique<orv::Reference>(fixture->dir.str());
        ref->qMain.SetSql(ref->InitialListSql());
        ref->qMain.Open();
        host = std::make_unique<Host>(*ref);
    }
    // Pending box answers are cancelled first, so an answer a test never used cannot reach the
    // next test. The host goes before ref because it holds a reference to it, and ref goes before
    // the fixture whose folder it opened.
    void cleanup() {
        orv::test::CancelPendingAnswers();
        host.reset();
        ref.reset();
        fixture.reset();
    }

    // The name part "пара" and the two memo lines both must hold, which leaves one row. A page
    // search reopens the list once but does not redraw the description or touch the highlight
    // flag.
    void pageSearchesWithoutRedrawing() {
        orv::app::ExtendedSearchPage page(*host);
        page.show();
        Box(&page, "edfName")->setText("пара");
        Memo(&page, "mmfPrim")->setPlainText("головная\nболь");
        Button(&page, "btnFindEx")->click();
        QCOMPARE(Names(ref->qMain), QStringList{"Парацетамол"});
        QCOMPARE(host->statuses,
                 (QStringList{"Выполнение запроса...", "Запрос выполнен. Найдено 1"}));
        QCOMPARE(host->redraws, 0);
        QVERIFY(host->highlight);  // kept
        QCOMPARE(host->reopened, 1);
        QCOMPARE(Box(&page, "edfName")->text(), QString("пара"));  // the page keeps its criteria
    }

    // "Текст описания": every word in any form in the chosen section, alone or beside the
    // other criteria; the page is told the forms to mark.
    void textOfTheDescriptionsInAChosenSection() {
        {
            // The block closes this Database before the page is built and searches.
            orv::Database db(fixture->path());
            auto set = [&](int id, const char* column, const char* text) {
                orv::Statement st =
                    db.Prepare(std::string("update b set ") + column + " = ? where id = ?");
                // Texts are stored as scrambled blobs, so they are written through
                // ScrambleForStorage rather than as plain text.
                st.Bind(1, orv::Blob{orv::ScrambleForStorage(text)});
                st.Bind(2, std::int64_t{id});
                st.Step();
            };
            set(1, "n6", "Беременность, лактация");
            set(2, "n6", "Первый триместр <b>беременности</b>");
            set(3, "n5", "Спазмы при беременности");
            // The form index is rebuilt after the writes. Without it, "беременностью" would not be
            // found as a form of "Беременность" and "беременности".
            orv::RebuildFormIndex(db, "pname");
        }
        orv::app::ExtendedSearchPage page(*host);
        page.show();
        QCOMPARE(Choice(&page, "cbSection")->itemText(0), QString("во всех разделах"));
        Box(&page, "edfText")->setText("беременностью");
        Button(&page, "btnFindEx")->click();
        // With all sections, each of the three rows has a form of the word somewhere.
        QCOMPARE(Names(ref->qMain), (QStringList{"Анальгин", "Но-шпа", "Парацетамол"}));
        // Rows 1 and 2 hold the word in n6 and row 3 holds it in n5. "Противопоказания" therefore
        // keeps only rows 1 and 2.
        Choice(&page, "cbSection")
            ->setCurrentIndex(Choice(&page, "cbSection")->findText("Противопоказания"));
        Button(&page, "btnFindEx")->click();
        QCOMPARE(Names(ref->qMain), (QStringList{"Анальгин", "Парацетамол"}));
        QCOMPARE(host->statuses.last(), QString("Запрос выполнен. Найдено 2"));
        QVERIFY(!host->forms.empty());
        // The name criterion narrows the same section search further, down to the row whose name
        // starts with "пара".
        Box(&page, "edfName")->setText("пара");
        Button(&page, "btnFindEx")->click();
        QCOMPARE(Names(ref->qMain), QStringList{"Парацетамол"});
        // Another search ends the marks.
        Button(&page, "Button1")->click();
        QCOMPARE(Choice(&page, "cbSection")->currentIndex(), 0);
        Box(&page, "edfName")->setText("но");
        Button(&page, "btnFindEx")->click();
        QVERIFY(host->forms.empty());

        // In the dialog, every word must match in some form. Only row 3 has both "беременности"
        // and "спазм", and the dialog hides itself after searching.
        orv::app::ExtendedSearchDialog dlg(*host);
        dlg.show();
        Box(&dlg, "edfText")->setText("беременности спазм");
        Button(&dlg, "btnFindEx")->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Names(ref->qMain), QStringList{"Но-шпа"});
        QVERIFY(!host->forms.empty());
    }

    void pageKeys() {
        orv::app::ExtendedSearchPage page(*host);
        page.show();
        Memo(&page, "mmfAction")->setPlainText("спазм");
        // Ctrl+Return in the memo runs the search, and the memo's text stays unchanged.
        QTest::keyClick(Memo(&page, "mmfAction"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Names(ref->qMain), QStringList{"Но-шпа"});
        QCOMPARE(Memo(&page, "mmfAction")->toPlainText(), QString("спазм"));  // no line break typed

        Box(&page, "edfSyn")->setText("абв");
        Box(&page, "edfSyn")->setCursorPosition(1);
        // Delete with the cursor at 1 removes the character after it: "абв" becomes "ав".
        QTest::keyClick(Box(&page, "edfSyn"), Qt::Key_Delete);
        QCOMPARE(Box(&page, "edfSyn")->text(), QString("ав"));
        // Ctrl+Delete clears every criterion, the memo on another part of the page included.
        QTest::keyClick(Box(&page, "edfSyn"), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(Box(&page, "edfSyn")->text().isEmpty());
        QVERIFY(Memo(&page, "mmfAction")->toPlainText().isEmpty());
    }

    void noCriteriaAsksForThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("memo");
        // Both rows count as no criteria: blanks, spaces and line breaks alone do not make a
        // search.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces and breaks") << "   "
                                           << " \n\r\n  \n";
    }
    void noCriteriaAsksForThem() {
        QFETCH(QString, name);
        QFETCH(QString, memo);
        const std::string before = ref->qMain.Sql();
        orv::app::ExtendedSearchDialog dlg(*host);
        dlg.show();
        Box(&dlg, "edfName")->setText(name);
        Memo(&dlg, "mmfPrim")->setPlainText(memo);
        // The answer is armed before the click because the warning box is modal and the click only
        // returns once the box is answered.
        auto box = AnswerNextBox(QMessageBox::Ok);
        Button(&dlg, "btnFindEx")->click();
        QVERIFY(box->seen);
        QCOMPARE(box->text, QString("Необходимо ввести критерии поиска!"));
        QCOMPARE(box->title, QString("Недостаточно данных"));
        QCOMPARE(box->icon, QMessageBox::Warning);
        QVERIFY(dlg.isVisible());  // the dialog stays open
        // The refused search leaves qMain's SQL as it was and does not reopen the list.
        QCOMPARE(ref->qMain.Sql(), before);
        QCOMPARE(host->reopened, 0);
    }

    void hostileTextIsOnlyText() {
        orv::app::ExtendedSearchPage page(*host);
        // The boxes hold a quote, a statement separator, a comment mark and LIKE wildcards. These
        // must be searched as literal text, so nothing matches and table b keeps its three rows.
        Box(&page, "edfName")->setText("'); drop table b; --");
        Box(&page, "edfSyn")->setText("[%_]\"");
        Button(&page, "btnFindEx")->click();
        QCOMPARE(ref->qMain.RecordCount(), 0);
        QCOMPARE(host->statuses.last(), QString("Запрос выполнен. Найдено 0"));
        orv::Database db(fixture->path());
        auto st = db.Prepare("select count(*) from b");
        QVERIFY(st.Step());
        QCOMPARE(st.ColumnInt(0), 3);
    }

    void dialogOpensBlankAndClosesAfterSearch() {
        orv::app::ExtendedSearchDialog dlg(*host);
        // OpenExtendedSearchDialog runs the dialog modally and returns only when it closes. The
        // zero-delay timer therefore fires inside its event loop and drives the dialog from there.
        QTimer::singleShot(0, &dlg, [&] {
            Box(&dlg, "edfSyn")->setText("дротав");
            Button(&dlg, "btnFindEx")->click();
        });
        orv::app::OpenExtendedSearchDialog(*host, dlg);
        QCOMPARE(Names(ref->qMain), QStringList{"Но-шпа"});
        // Unlike the page, a dialog search redraws the description and switches word highlighting
        // off.
        QCOMPARE(host->redraws, 1);
        QVERIFY(!host->highlight);

        QString seenOnOpen = "?";
        QTimer::singleShot(0, &dlg, [&] {
            // Reopening shows the boxes empty, so earlier criteria are not carried over.
            seenOnOpen = Box(&dlg, "edfSyn")->text();
            Button(&dlg, "Button2")->click();  // "Закрыть": no search
        });
        orv::app::OpenExtendedSearchDialog(*host, dlg);
        QCOMPARE(seenOnOpen, QString());
        QCOMPARE(Names(ref->qMain), QStringList{"Но-шпа"});
        // Closing without a search still raises redraws by one.
        QCOMPARE(host->redraws, 2);

        // Escape closes the modal dialog without a search.
        QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
        orv::app::OpenExtendedSearchDialog(*host, dlg);
        QVERIFY(!dlg.isVisible());
    }

    void packetFilter() {
        orv::app::ExtendedSearchPage page(*host);
        // "abc" has no packet number to read.
        page.SetPacketEntries({"11 (08.12.2026 10:00:00)", "12 (09.12.2026 11:30:00)", "abc"});

        auto none = AnswerNextBox(QMessageBox::Ok);
        // With no entry chosen yet, the filter asks for a packet instead of searching.
        Button(&page, "Button2")->click();
        QVERIFY(none->seen);
        QCOMPARE(none->text, QString("Выберите пакет!"));

        // Entry 1 is packet 12, which matches the two rows added with 12 as their last value. Like
        // other page searches, it does not redraw.
        Choice(&page, "cbPckt")->setCurrentIndex(1);
        Button(&page, "Button2")->click();
        QCOMPARE(Names(ref->qMain), (QStringList{"Но-шпа", "Парацетамол"}));
        QCOMPARE(host->statuses.last(), QString("Запрос выполнен. Найдено 2"));
        QCOMPARE(host->redraws, 0);

        Choice(&page, "cbPckt")->setCurrentIndex(2);
        // An entry without a number ends in an error box, and the list keeps the previous filter's
        // two rows.
        auto bad = AnswerNextBox(QMessageBox::Ok);
        Button(&page, "Button2")->click();
        QVERIFY(bad->seen);
        QCOMPARE(bad->text, QString("error!"));
        QCOMPARE(ref->qMain.RecordCount(), 2);
    }

    void rebuildFromTheNameBox() {
        // The scrambled text is written as a hex blob literal, since Exec takes plain SQL.
        fixture->Exec("update b set n5 = x'" +
                      QByteArray::fromStdString(orv::ScrambleForStorage("Головная боль, 2 раза"))
                          .toHex()
                          .toStdString() +
                      "' where id = 2");
        orv::app::ExtendedSearchPage page(*host);
        page.show();
        const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        // The rebuild needs Ctrl+Alt+Shift+Backspace released on the name box. The same keys on
        // another box, or two of the modifiers on the name box, do nothing.
        QTest::keyRelease(Box(&page, "edfSyn"), Qt::Key_Backspace,
                          all);  // only the name box listens
        QVERIFY(host->statuses.isEmpty());
        QTest::keyRelease(Box(&page, "edfName"), Qt::Key_Backspace,
                          Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(host->statuses.isEmpty());
        QTest::keyRelease(Box(&page, "edfName"), Qt::Key_Backspace, all);
        // With three rows the progress goes 33%, 67%, 100%, then the word forms report, then an
        // empty status clears the line.
        QCOMPARE(host->statuses, (QStringList{"Построение таблиц индексов...", "33%", "67%", "100%",
                                              "Формы слов: 100%", ""}));
        orv::Database db(fixture->path());
        auto st = db.Prepare("select n1 from ndx where id = 2");
        QVERIFY(st.Step());
        // The word order in n1 is not checked, so the words are sorted first. "2" and the comma do
        // not come out as words.
        QStringList words = QString::fromStdString(st.ColumnText(0)).split(' ', Qt::SkipEmptyParts);
        words.sort();
        QCOMPARE(words, (QStringList{"боль", "головная", "раза"}));
    }

    void pageCentresItsPanel() {
        orv::app::ExtendedSearchPage page(*host);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // In a 1000-wide page the panel's start is (1000 − 449) / 2 = 275.5, rounded half to even
        // to 276.
        QCOMPARE(orv::test::Named<QWidget>(&page, "pnFindEx")->x(),
                 276);  // 275.5 to the even neighbour
        page.resize(450, 600);
        QApplication::processEvents();
        // At width 450 the start is (450 − 449) / 2 = 0.5, which rounds half to even to 0.
        QCOMPARE(orv::test::Named<QWidget>(&page, "pnFindEx")->x(),
                 0);  // 0.5 to the even neighbour
    }
};

ORVANTA_APP_TEST_MAIN(ExtendedSearchTest)
#include "extended_search_test.moc"
