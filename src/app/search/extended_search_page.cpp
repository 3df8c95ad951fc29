/*
 * Builds the extended-search page: a fixed-size panel holding the labelled criteria form and,
 * under it, a row for choosing an update packet, which resizeEvent keeps horizontally centred. The
 * form's search and clear signals and the "Показать" button go to the three click handlers, which
 * pass the host and the page's values to the shared search commands. The page also filters key
 * releases of the name box for the index-rebuild chord, and makes that box its focus proxy, so
 * focusing the page lands in it.
 */
#include "app/search/extended_search_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/common/qt_text.h"
#include "app/search/extended_search_form.h"
#include "app/search/search_commands.h"

namespace orv::app {

ExtendedSearchPage::ExtendedSearchPage(SearchHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("pnFindEx"));
    // minimumSizeHint and sizeHint both return this size, so a layout holding the page is not
    // asked to make it smaller than 449 by 487.
    panel_->setFixedSize(449, 487);
    form_ = new ExtendedSearchForm(ExtendedSearchForm::Look::Labelled, panel_);
    packets_ = new QComboBox(panel_);
    packets_->setObjectName(QStringLiteral("cbPckt"));
    packets_->setEditable(false);
    showPacketButton_ = new QPushButton(Q("Показать"), panel_);
    showPacketButton_->setObjectName(QStringLiteral("Button2"));

    auto* v = new QVBoxLayout(panel_);
    v->addWidget(form_);
    v->addWidget(new QLabel(Q("Пакет обновления:"), panel_));
    auto* packets = new QHBoxLayout;
    packets->addWidget(packets_, 1);
    packets->addWidget(showPacketButton_);
    v->addLayout(packets);

    // The page sees key events of the name box before the box does, which lets eventFilter take
    // the rebuild chord.
    form_->NameBox()->installEventFilter(this);
    setFocusProxy(form_->NameBox());
    connect(form_, &ExtendedSearchForm::searchRequested, this, [this] { btnFindExClick(); });
    connect(form_, &ExtendedSearchForm::clearRequested, this, [this] { Button1Click(); });
    connect(showPacketButton_, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void ExtendedSearchPage::SetPacketEntries(const QStringList& entries) {
    packets_->clear();
    packets_->addItems(entries);
    // Index -1 leaves no packet chosen; Button2Click then passes -1, and RunPacketFilter sends no
    // entry.
    packets_->setCurrentIndex(-1);
}

void ExtendedSearchPage::FocusName() {
    form_->NameBox()->setFocus();
}

void ExtendedSearchPage::btnFindExClick() {
    // The page leaves the description alone: it is hidden while the page is shown.
    RunExtendedSearch(host_, this, form_->Criteria());
}

void ExtendedSearchPage::Button1Click() {
    form_->Clear();
}

void ExtendedSearchPage::Button2Click() {
    RunPacketFilter(host_, this, packets_->currentIndex(), packets_->currentText());
}

QSize ExtendedSearchPage::minimumSizeHint() const {
    return panel_->size();
}

void ExtendedSearchPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Example: a width of 600 gives (600 - 449) / 2 = 75.5, and lrint rounds it to 76 in the
    // default rounding mode. A page narrower than the panel gives a negative left, so the panel is
    // cut on both sides. The vertical position is kept.
    const double left = (width() - panel_->width()) / 2.0;
    panel_->move(static_cast<int>(std::lrint(left)), panel_->y());
}

bool ExtendedSearchPage::eventFilter(QObject* watched, QEvent* e) {
    // Ctrl+Alt+Shift+Backspace released in the name box rebuilds the index of the list.
    if (e->type() == QEvent::KeyRelease && watched == form_->NameBox()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        // The modifiers must equal exactly Ctrl+Alt+Shift once Keypad is masked out, so an extra
        // modifier such as Meta does not match. Auto-repeat releases are skipped, so holding the
        // keys runs the rebuild once.
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & ~Qt::KeypadModifier) == all &&
            !k->isAutoRepeat()) {
            RunIndexRebuild(host_, this);
            // Returning true consumes the release, so the box never gets it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace orv::app
