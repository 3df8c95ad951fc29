// Text in the main window and the reading window reads in any desktop palette: the contrast
// of the text against its background, measured from the pixels of a picture of each, is at
// least 4.5:1 (WCAG AA) under Fusion's light palette, a dark one and a high-contrast one.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/display/full_description_window.h"
#include "app/lists/record_counter.h"
#include "app/named_child.h"
#include "app/shell/window_settings.h"
#include "app/test_palettes.h"
#include "settings/settings_values.h"

using namespace orv;
using namespace orv::app;

namespace {

QString Contrast(QWidget* w) {
    QColor background;
    const double ratio = test::TextContrast(w->grab().toImage(), &background);
    return QStringLiteral("%1: %2:1 on %3")
        .arg(w->objectName())
        .arg(ratio, 0, 'f', 2)
        .arg(background.name());
}

void ExpectReadable(QWidget* w) {
    const double ratio = test::TextContrast(w->grab().toImage());
    QVERIFY2(ratio >= kReadableContrast, qPrintable(Contrast(w)));
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;

    static void Palettes() {
        QTest::addColumn<QString>("palette");
        for (const char* name : {"light", "dark", "contrast"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

  private slots:
    void init() {
        QFETCH(QString, palette);
        test::UsePalette(palette);
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
        QTRY_VERIFY(test::Named<QTextBrowser>(f->main().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QString::fromStdString(f->CurrentName())));
    }
    void cleanup() { f.reset(); }

    void pageAndPanes_data() { Palettes(); }
    void pageAndPanes() {
        MainWindow& w = f->main();
        ExpectReadable(test::Named<QTextBrowser>(w.descriptionView(), "wb")->viewport());
        ExpectReadable(test::Named<QLabel>(w.descriptionView(), "lbWarning"));
        w.pc2()->setCurrentIndex(1);
        auto* pane = w.fieldPanes()->findChild<QPlainTextEdit*>(QStringLiteral("mmSostav"));
        QVERIFY(pane);
        QTRY_VERIFY(!pane->toPlainText().isEmpty());
        ExpectReadable(pane->viewport());
        ExpectReadable(test::Named<QLabel>(w.fieldPanes(), "lbWarning1"));
    }

    // Green for the whole list, red for a selection, grey while the rows are read.
    void counterColours_data() { Palettes(); }
    void counterColours() {
        QWidget panel;
        auto* label = new QLabel(&panel);
        label->setObjectName(QStringLiteral("RecC"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->resize(160, 20);
        auto* picture = new QLabel(&panel);
        int rows = 0;
        RecordCounter counter(
            label, picture, [&rows] { return rows; }, [] { return 300000; });
        for (int n : {300000, 12, -1}) {
            rows = n;
            counter.RecCountTimer();
            ExpectReadable(label);
        }
    }

    // A background of the user's choice with the desktop's text colour, as stored by default.
    void readingWindow_data() { Palettes(); }
    void readingWindow() {
        WindowSettings& settings = *f->windows->settings;
        FullDescriptionWindow& reading = *f->windows->fullDescr;
        for (const QColor& background : {QColor(0xFD, 0xFF, 0xEC), QColor(0x20, 0x20, 0x40)}) {
            settings.SetInteger(IntControl::FullDisplayColor, StoredFromColour(background));
            FontSpec font;
            font.name = "Arial";
            font.size = 12;
            font.bold = true;
            font.color = kWindowTextColor;
            settings.SetFont(FontControl::FullDisplayFont, font);
            QVERIFY(reading.Present(QStringLiteral("Таблетки 500 мг. Хранить в сухом месте.")));
            QVERIFY(QTest::qWaitForWindowExposed(&reading));
            ExpectReadable(test::Named<QPlainTextEdit>(&reading, "Memo1")->viewport());
            // Stored as chosen: the system's text colour, not the colour it was shown in.
            QCOMPARE(settings.Font(FontControl::FullDisplayFont).color, kWindowTextColor);
            reading.accept();
        }
    }
};

ORVANTA_APP_TEST_MAIN(ContrastTest)
#include "contrast_test.moc"
