// The main window on the screen it is started on: every control lies on the free part of the
// screen with room to be used, and taken out of maximised the window is a centred window of
// its own. fit_x11_test.sh runs it in Xvfb screens of pharmacy sizes under openbox with a
// task bar's margin, at several scale factors (QT_SCALE_FACTOR); FIT_PALETTE picks the
// desktop palette and FIT_SHOT names a screenshot to keep.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <memory>

#include "app/app_fixture.h"
#include "app/app_test_main.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/lists/list_views.h"
#include "app/named_child.h"
#include "app/search/extended_search_page.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/test_palettes.h"

using namespace orv;
using namespace orv::app;

namespace {

QRect Global(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// On the free screen, not clipped by its parents, and at least `room` in size.
QString Unusable(const QWidget* w, const QRect& screen, QSize room) {
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    if (!w->isVisible())
        return name + QStringLiteral(" is hidden");
    // A scaled screen's logical size is rounded: a pixel over its edge is no fault.
    if (!screen.adjusted(-1, -1, 1, 1).contains(Global(w)))
        return name + QStringLiteral(" at ") + Describe(Global(w)) +
               QStringLiteral(" is off the free screen ") + Describe(screen);
    QRect shown = Global(w);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        shown &= Global(p);
        if (p->isWindow())
            break;
    }
    if (shown != Global(w))
        return name + QStringLiteral(" is cut to ") + Describe(shown);
    if (w->width() < room.width() || w->height() < room.height())
        return name + QStringLiteral(" is only ") + Describe(w->rect());
    return {};
}

void Shoot(const QString& suffix) {
    const QString path = qEnvironmentVariable("FIT_SHOT");
    if (path.isEmpty())
        return;
    QString file = path;
    file.insert(file.lastIndexOf(QLatin1Char('.')), suffix);
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

}  // namespace

class FitCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;
    MainWindow& w() { return f->main(); }
    QRect FreeScreen() { return w().screen()->availableGeometry(); }

    void CheckAll(const QList<std::pair<const QWidget*, QSize>>& controls) {
        const QRect screen = FreeScreen();
        for (const auto& [control, room] : controls) {
            QTRY_VERIFY2_WITH_TIMEOUT(Unusable(control, screen, room).isEmpty(),
                                      qPrintable(Unusable(control, screen, room)), 10000);
        }
    }

  private slots:
    void initTestCase() {
        test::UsePalette(qEnvironmentVariable("FIT_PALETTE", QStringLiteral("light")));
        f = std::make_unique<test::AppFixture>();
        w().ShowAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        // The window manager maximises it to the free screen.
        QTRY_VERIFY2_WITH_TIMEOUT(
            w().isMaximized() && w().frameGeometry().width() >= FreeScreen().width() - 2,
            qPrintable(Describe(w().frameGeometry()) + QStringLiteral(" on ") +
                       Describe(FreeScreen()) + (w().isMaximized() ? " maximised" : "")),
            60000);
        QTRY_VERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QString::fromStdString(f->CurrentName())));
    }
    void cleanupTestCase() { f.reset(); }

    void everyControlOnTheFreeScreen() {
        FilterPanel& panel = *w().pnFilter();
        auto* counterText = test::Named<QLabel>(&panel, "RecC");
        auto* check = test::Named<QCheckBox>(&panel, "usearch");
        // The largest reference's counter, whole beside the check box.
        counterText->setText(QStringLiteral("300000 / 300000"));
        const int counter = counterText->fontMetrics().horizontalAdvance(counterText->text());
        QTabBar* listTabs = w().pc1()->tabBar();
        QTabBar* pageTabs = w().pc2()->tabBar();
        CheckAll({{w().menuBar(), {200, 10}},
                  {w().findChild<QToolBar*>(), {200, 20}},
                  {panel.Box(), {80, 16}},
                  {counterText, {counter, 12}},
                  {check, check->sizeHint()},
                  {w().gbAll(), {120, 120}},
                  {listTabs, {100, 12}},
                  {pageTabs, {100, 12}},
                  {test::Named<QTextBrowser>(w().descriptionView(), "wb"), {250, 150}},
                  {test::Named<QLabel>(w().descriptionView(), "lbWarning"), {200, 10}},
                  {w().statusBar(), {200, 10}}});
        QVERIFY(!Global(counterText).intersects(Global(check)));
        // Both list tabs can be clicked; the warning line shows all of its words.
        for (int i = 0; i < listTabs->count(); ++i)
            QVERIFY(listTabs->rect().contains(listTabs->tabRect(i)));
        QLabel* warning = test::Named<QLabel>(w().descriptionView(), "lbWarning");
        QVERIFY(warning->height() >= warning->heightForWidth(warning->width()));
        // The top menus fit the bar (none pushed into an overflow button).
        for (QAction* menu : w().menuBar()->actions())
            QVERIFY2(w().menuBar()->rect().contains(w().menuBar()->actionGeometry(menu)),
                     qPrintable(menu->text()));
        // The left pane and the page share the width.
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")->width() >=
                w().width() * 2 / 5);
        Shoot(QString());
    }

    void otherPagesOnTheFreeScreen() {
        w().pc2()->setCurrentIndex(1);
        auto* panes = w().fieldPanes()->findChild<QScrollArea*>(QStringLiteral("tsGrScroll"));
        QVERIFY(panes);
        CheckAll({{panes, {250, 100}},
                  {test::Named<QLabel>(w().fieldPanes(), "lbWarning1"), {200, 10}}});
        // Both columns of panes side by side in the tab's width.
        auto outside = [&]() -> QString {
            const QRect view = Global(panes->viewport());
            for (const QPlainTextEdit* pane : w().fieldPanes()->findChildren<QPlainTextEdit*>()) {
                const QRect r = Global(pane);
                if (r.left() < view.left() || r.right() > view.right() || r.width() < 40)
                    return pane->objectName() + QStringLiteral(" at ") + Describe(r) +
                           QStringLiteral(" in ") + Describe(view);
            }
            return {};
        };
        QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 10000);
        Shoot(QStringLiteral("-panes"));
        w().pc2()->setCurrentIndex(2);
        auto* page = w().findChild<ExtendedSearchPage*>();
        QVERIFY(page);
        auto* form = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        QVERIFY(form);
        CheckAll({{form, {250, 100}}});
        w().pc2()->setCurrentIndex(0);
    }

    void restoredIsCentredAndSmallerThanTheScreen() {
        const QRect screen = FreeScreen();
        w().showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(
            !w().isMaximized() && w().frameGeometry().width() < screen.width() - 2, 60000);
        const QRect frame = w().frameGeometry();
        QVERIFY2(screen.adjusted(-1, -1, 1, 1).contains(frame), qPrintable(Describe(frame)));
        const QPoint off = frame.center() - screen.center();
        QVERIFY2(std::abs(off.x()) <= 30 && std::abs(off.y()) <= 30, qPrintable(Describe(frame)));
        QVERIFY(frame.width() >= screen.width() / 2 && frame.height() >= screen.height() / 2);
        Shoot(QStringLiteral("-restored"));
    }
};

ORVANTA_APP_TEST_MAIN(FitCheck)
#include "fit_check.moc"
