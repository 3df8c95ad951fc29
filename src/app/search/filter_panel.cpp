/*
 * Builds the panel above the lists with fixed geometry rather than layouts. The first row holds
 * the filter box and the select button; the second holds the counter picture, the counter text and
 * the universal-search check box, all within a fixed height of 54. resizeEvent places every child
 * from the new width, and minimumSizeHint reserves the same counter width so the caption fits. A
 * click on the select button is passed on as searchClicked.
 */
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
    box_ = new FilterEdit(this);
    searchButton_ = new QToolButton(this);
    searchButton_->setObjectName(QStringLiteral("sbFilter"));
    searchButton_->setToolTip(QStringLiteral("Выбрать"));
    searchButton_->setAutoRaise(true);
    searchButton_->setIcon(AppIcon(IconId::Filter));
    // With no focus, a click on the button leaves the focus in the filter box.
    searchButton_->setFocusPolicy(Qt::NoFocus);
    counterPicture_ = new QLabel(this);
    counterPicture_->setObjectName(QStringLiteral("Image1"));
    counterPicture_->setPixmap(AppIcon(IconId::Counter).pixmap(16, 16));
    counterText_ = new QLabel(this);
    counterText_->setObjectName(QStringLiteral("RecC"));
    QFont bold = counterText_->font();
    bold.setBold(true);
    counterText_->setFont(bold);
    // Alt+Р or Tab and Space toggle it from the keyboard.
    universalSearch_ = new QCheckBox(QStringLiteral("&Расширенный поиск"), this);
    universalSearch_->setObjectName(QStringLiteral("usearch"));
    universalSearch_->setToolTip(
        QStringLiteral("Универсальный поиск, поиск по полям: название, синонимы, "
                       "показание применения, фармокологическое действие"));
    // Tab focus only: a mouse click toggles the box without taking the focus from the filter box.
    universalSearch_->setFocusPolicy(Qt::TabFocus);
    connect(searchButton_, &QToolButton::clicked, this, &FilterPanel::searchClicked);
}

bool FilterPanel::UniversalSearch() const {
    return universalSearch_->isChecked();
}

namespace {
constexpr int kCounterLeft = 24;
int CounterWidth(const QLabel* counter) {
    // Measured in the label's own font, which the constructor has already made bold, plus 6 pixels
    // of margin.
    return counter->fontMetrics().horizontalAdvance(QStringLiteral("300000 / 300000")) + 6;
}
}  // namespace

QSize FilterPanel::minimumSizeHint() const {
    // The width is 24 for the picture column, plus the counter, plus a 4-pixel gap, plus the check
    // box caption, plus a 4-pixel right margin.
    return {
        kCounterLeft + CounterWidth(counterText_) + 4 + universalSearch_->sizeHint().width() + 4,
        height()};
}

void FilterPanel::resizeEvent(QResizeEvent* e) {
    const int w = e->size().width();
    // The box ends 29 pixels before the right edge, where the 24-pixel button sits at w - 25. max
    // keeps the box at least 10 wide once w drops below 41.
    box_->setGeometry(2, 3, std::max(10, w - 31), 24);
    searchButton_->setGeometry(w - 25, 3, 24, 24);
    counterPicture_->setGeometry(4, 32, 16, 16);
    // The check box keeps its whole caption at the right edge, but never over the counter.
    const int boxWidth = universalSearch_->sizeHint().width();
    // Example: w = 400, counter width 100 and caption 150 give max(128, 246) = 246, so the counter
    // text gets 246 - 4 - 24 = 218. At w = 200 the result is max(128, 46) = 128, and the check box
    // runs past the right edge.
    const int boxLeft = std::max(kCounterLeft + CounterWidth(counterText_) + 4, w - boxWidth - 4);
    universalSearch_->setGeometry(boxLeft, 30, boxWidth, 20);
    counterText_->setGeometry(kCounterLeft, 30, boxLeft - 4 - kCounterLeft, 20);
    QWidget::resizeEvent(e);
}

}  // namespace orv::app
