// Finding and zooming on the description page. Ctrl+F: matches as the user types whatever the case
// and whether "ё" or "е" was typed, the count of matches, Enter / Shift+Enter round the matches,
// Esc closes the bar and the window's own Esc does not fire meanwhile.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <memory>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/display/page_find_bar.h"
#include "app/lists/list_views.h"
#include "app/named_child.h"

using namespace orv;
using namespace orv::app;

namespace {
// Occurrences in the page's text, found another way than the bar's: folded text, plain count.
int Occurrences(QString page, QString text) {
    auto fold = [](const QString& s) { return s.toLower().replace(QChar(0x0451), QChar(0x0435)); };
    page = fold(page);
    text = fold(text);
    int n = 0;
    for (qsizetype at = page.indexOf(text); at >= 0; at = page.indexOf(text, at + text.size()))
        ++n;
    return n;
}
}  // namespace

class PageFindTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;
    MainWindow& w() { return f->main(); }
    PageFindBar& bar() { return *test::Named<PageFindBar>(w().descriptionView(), "pageFind"); }
    QLineEdit* findBox() { return test::Named<QLineEdit>(&bar(), "pageFindText"); }
    QLabel* findCount() { return test::Named<QLabel>(&bar(), "pageFindCount"); }
    QTextBrowser& page() { return *test::Named<QTextBrowser>(w().descriptionView(), "wb"); }
    // Typed key by key (QTest's own typing knows no Cyrillic).
    void Type(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, findBox(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    // The type size of the preparation's name, the heading of the page.
    double Size(const QTextDocument* doc = nullptr) {
        if (!doc)
            doc = page().document();
        const QString name = QString::fromStdString(f->CurrentName());
        QTextCursor at(const_cast<QTextDocument*>(doc));
        at.setPosition(static_cast<int>(doc->toPlainText().indexOf(name)) + 1);
        return at.charFormat().font().pointSizeF();
    }
    void Trigger(const char* name) {
        auto* action = w().findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(action);
        action->trigger();
    }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        QTRY_VERIFY(page().toPlainText().contains(QString::fromStdString(f->CurrentName())));
        w().gbAll()->setFocus();
        // The keys themselves reach the window's shortcuts only as real events:
        // x11_main_keys_test presses them.
        Trigger("findOnPage");
        QTRY_VERIFY(bar().isVisible() && findBox()->hasFocus());
    }
    void cleanup() { f.reset(); }

    void countsMatchesWhateverTheCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("onPage");
        QTest::newRow("lower case") << QStringLiteral("эффект") << QStringLiteral("Эффект");
        QTest::newRow("upper case, ё for е")
            << QStringLiteral("ЭФФЁКТ") << QStringLiteral("Эффект");
        QTest::newRow("several") << QStringLiteral("ДЕЙСТВ") << QStringLiteral("действ");
        QTest::newRow("absent") << QStringLiteral("xyzzy") << QString();
    }
    void countsMatchesWhateverTheCase() {
        QFETCH(QString, typed);
        QFETCH(QString, onPage);
        Type(typed);
        const int expected = onPage.isEmpty() ? 0 : Occurrences(page().toPlainText(), onPage);
        QCOMPARE(bar().Matches(), expected);
        if (expected == 0) {
            QCOMPARE(findCount()->text(), QStringLiteral("не найдено"));
            return;
        }
        QCOMPARE(findCount()->text(), QStringLiteral("1 из %1").arg(expected));
        // The shown match is where the page's cursor is.
        QCOMPARE(page().toPlainText().mid(page().textCursor().position(), onPage.size()).toLower(),
                 onPage.toLower());
    }

    void enterAndShiftEnterGoRoundTheMatches() {
        Type(QStringLiteral("о"));
        const int n = bar().Matches();
        QVERIFY(n >= 3);
        QCOMPARE(bar().Current(), 0);
        QTest::keyClick(findBox(), Qt::Key_Return);
        QCOMPARE(bar().Current(), 1);
        QTest::keyClick(findBox(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(findBox(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bar().Current(), n - 1);  // round from the first to the last
        QCOMPARE(findCount()->text(), QStringLiteral("%1 из %1").arg(n));
    }

    void escClosesTheBarOnly() {
        int partnerReplies = 0;
        f->shell->partnerReply = [&partnerReplies](const char*) { ++partnerReplies; };
        Type(QStringLiteral("эффект"));
        QTest::keyClick(findBox(), Qt::Key_Escape);
        QTRY_VERIFY(!bar().isVisible());
        QVERIFY(page().extraSelections().isEmpty());
        QCOMPARE(partnerReplies, 0);
        // Opened again, it holds the last text, selected, to type over.
        Trigger("findOnPage");
        QTRY_VERIFY(bar().isVisible());
        QCOMPARE(findBox()->selectedText(), QStringLiteral("эффект"));
    }

    // Ctrl+plus / Ctrl+minus / Ctrl+0 and Ctrl+wheel size the page and the panes; the size is
    // kept for the next start; the printer gets the designed page.
    void zoomKeysAndWheel() {
        bar().Close();
        const double designed = Size();
        const QFont paneFont = w().fieldPanes()->Editor(Pane::Syn)->font();
        Trigger("zoomIn");
        Trigger("zoomIn");
        QCOMPARE(w().ZoomPercent(), 120);
        QVERIFY(designed > 0);
        QVERIFY(Size() > designed * 1.15);
        QVERIFY(w().fieldPanes()->Editor(Pane::Syn)->font().pointSizeF() >
                paneFont.pointSizeF() * 1.1);
        QCOMPARE(Size(&w().descriptionView()->PrintDocument()), designed);
        QCOMPARE(f->state.settings->GetKey("zoom", ""), std::string("120"));
        QWheelEvent down(QPointF(10, 10), page().viewport()->mapToGlobal(QPoint(10, 10)), {},
                         {0, -120}, Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page().viewport(), &down);
        QCOMPARE(w().ZoomPercent(), 110);
        Trigger("zoomReset");
        QCOMPARE(w().ZoomPercent(), 100);
        QCOMPARE(Size(), designed);
        // A stored zoom is taken at the start.
        f->state.settings->SetKey("zoom", "150");
        w().ApplyStoredZoom();
        QCOMPARE(w().ZoomPercent(), 150);
        QVERIFY(Size() > designed * 1.3);
    }
};

ORVANTA_APP_TEST_MAIN(PageFindTest)
#include "page_find_test.moc"
