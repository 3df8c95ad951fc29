#include "app/search/filter_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

#include "app/common/icons.h"
#include "app/search/filter_edit.h"

namespace orv::app {

FilterPanel::FilterPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnFilter"));
    setFixedHeight(54);
    edFilter = new FilterEdit(this);
    sbFilter = new QToolButton(this);
    sbFilter->setObjectName(QStringLiteral("sbFilter"));
    sbFilter->setToolTip(QStringLiteral("Выбрать"));
    sbFilter->setAutoRaise(true);
    sbFilter->setIcon(AppIcon(IconId::Filter));
    sbFilter->setFocusPolicy(Qt::NoFocus);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(AppIcon(IconId::Counter).pixmap(16, 16));
    RecC = new QLabel(this);
    RecC->setObjectName(QStringLiteral("RecC"));
    QFont bold = RecC->font();
    bold.setBold(true);
    RecC->setFont(bold);
    // Alt+Р or Tab and Space toggle it from the keyboard.
    usearch = new QCheckBox(QStringLiteral("&Расширенный поиск"), this);
    usearch->setObjectName(QStringLiteral("usearch"));
    usearch->setToolTip(
        QStringLiteral("Универсальный поиск, поиск по полям: название, синонимы, "
                       "показание применения, фармокологическое действие"));
    usearch->setFocusPolicy(Qt::TabFocus);
}

namespace {
constexpr int kCounterLeft = 24;
int CounterWidth(const QLabel* counter) {
    return counter->fontMetrics().horizontalAdvance(QStringLiteral("300000 / 300000")) + 6;
}
}  // namespace

QSize FilterPanel::minimumSizeHint() const {
    return {kCounterLeft + CounterWidth(RecC) + 4 + usearch->sizeHint().width() + 4, height()};
}

void FilterPanel::resizeEvent(QResizeEvent* e) {
    const int w = e->size().width();
    edFilter->setGeometry(2, 3, std::max(10, w - 31), 24);
    sbFilter->setGeometry(w - 25, 3, 24, 24);
    Image1->setGeometry(4, 32, 16, 16);
    // The check box keeps its whole caption at the right edge, but never over the counter.
    const int boxWidth = usearch->sizeHint().width();
    const int boxLeft = std::max(kCounterLeft + CounterWidth(RecC) + 4, w - boxWidth - 4);
    usearch->setGeometry(boxLeft, 30, boxWidth, 20);
    RecC->setGeometry(kCounterLeft, 30, boxLeft - 4 - kCounterLeft, 20);
    QWidget::resizeEvent(e);
}

}  // namespace orv::app
