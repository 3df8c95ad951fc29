/*
 * Shows a framed list of suggested names under a line edit, inside the window given as parent, and
 * lets the user take one. Offer fills the list, sizes it and shows it. The popup filters the
 * edit's events, so the edit keeps the focus while Up, Down, Enter and Esc drive the list. A click
 * or Enter closes the popup and emits taken with the stored suggestion for that row. Any text
 * change in the edit closes it, as does a focus loss for most reasons.
 */
#include "app/search/suggestion_popup.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orv::app {
namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// These are the keys the filter takes away from the window's shortcuts while the list is open.
bool IsListKey(int key) {
    return IsEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape;
}

}  // namespace

// The popup is a child of the window, not a top-level widget, so Place works in window coordinates
// and the popup cannot extend past the window.
SuggestionPopup::SuggestionPopup(QLineEdit* box, QWidget* window) : QFrame(window), box_(box) {
    setObjectName(QStringLiteral("pnSuggest"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    caption_ = new QLabel(QStringLiteral("Возможно, вы имели в виду:"), this);
    caption_->setObjectName(QStringLiteral("lbSuggestCaption"));
    caption_->setContentsMargins(4, 2, 4, 2);
    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("lbSuggest"));
    names_->setFocusPolicy(Qt::NoFocus);  // the box keeps the focus and the keys
    names_->setFrameShape(QFrame::NoFrame);
    names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(caption_);
    layout->addWidget(names_);
    // The popup is hidden until Offer; IsOpen is just its visibility.
    hide();
    connect(names_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Take(names_->row(item)); });
    // Every text change closes the list, including one the program makes itself.
    connect(box_, &QLineEdit::textChanged, this, &SuggestionPopup::Close);
    box_->installEventFilter(this);
}

// The whole suggestions are kept, because Take emits the stored struct for a row, not just the
// shown text. An empty vector clears the list and closes it instead of showing an empty frame.
void SuggestionPopup::Offer(const std::vector<NameSuggestion>& offered) {
    offered_ = offered;
    names_->clear();
    for (const NameSuggestion& s : offered_)
        names_->addItem(QString::fromStdString(s.name));
    if (offered_.empty()) {
        Close();
        return;
    }
    names_->setCurrentRow(0);
    Place();
    show();
    // raise puts the popup above any sibling widgets it overlaps in the window.
    raise();
}

void SuggestionPopup::Close() {
    hide();
}

// The frame is sized to hold the caption and every row without scrolling, since both scroll bars
// are off. The width is the widest of the edit, the caption and the widest name, then cut to the
// room left of the window right of the edit. For example, a caption 18 high, three rows of 16 and
// a frame width of 1 give 18 + 48 + 2 + 4 = 72.
void SuggestionPopup::Place() {
    QWidget* window = parentWidget();
    const QPoint at = box_->mapTo(window, QPoint(0, box_->height()));
    const int rows = names_->count();
    // This takes the larger of the list's row hint and the popup's font height.
    const int rowHeight = std::max(names_->sizeHintForRow(0), fontMetrics().height());
    const int width = std::max(
        {box_->width(), caption_->sizeHint().width() + 2, names_->sizeHintForColumn(0) + 12});
    const int height = caption_->sizeHint().height() + rows * rowHeight + 2 * frameWidth() + 4;
    setGeometry(at.x(), at.y(), std::min(width, window->width() - at.x()), height);
}

// Rows out of range are ignored, including -1 when no row is current. The suggestion is copied
// before Close and emit, so a slot that calls Offer again cannot change what it receives.
void SuggestionPopup::Take(int row) {
    if (row < 0 || row >= static_cast<int>(offered_.size()))
        return;
    const NameSuggestion chosen = offered_[static_cast<size_t>(row)];
    Close();
    emit taken(chosen);
}

bool SuggestionPopup::eventFilter(QObject* watched, QEvent* e) {
    if (watched != box_)
        return QFrame::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::ShortcutOverride: {
            // Esc and Enter belong to the list while it is open, not to the window's shortcuts.
            auto* k = static_cast<QKeyEvent*>(e);
            // Only unmodified keys are claimed, so combinations such as Ctrl+Enter still reach the
            // window's shortcuts.
            if (IsOpen() && IsListKey(k->key()) && k->modifiers() == Qt::NoModifier) {
                e->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (IsEnter(k->key()))
                swallowEnterRelease_ = false;  // a release lost to another window counts no more
            // With the list closed or a modifier held, every key goes to the edit as usual.
            if (!IsOpen() || k->modifiers() != Qt::NoModifier)
                break;
            const int row = names_->currentRow();
            switch (k->key()) {
                case Qt::Key_Up:
                    // Up stops at the first row and Down at the last; neither wraps round.
                    names_->setCurrentRow(std::max(row - 1, 0));
                    return true;
                case Qt::Key_Down:
                    names_->setCurrentRow(std::min(row + 1, names_->count() - 1));
                    return true;
                case Qt::Key_Escape:
                    Close();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // This is set before Take, so the matching key release is dropped here and
                    // does not reach the edit or the window.
                    swallowEnterRelease_ = true;
                    Take(row);
                    return true;
                default:
                    break;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Autorepeat releases pass through. Only the real release of the Enter that took a
            // name is swallowed, and only once.
            if (swallowEnterRelease_ && IsEnter(k->key()) && !k->isAutoRepeat()) {
                swallowEnterRelease_ = false;
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Another program coming forward leaves the list for when the user comes back.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Window activation and popup reasons keep the list open; a mouse click elsewhere or
            // Tab closes it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Close();
            break;
        }
        default:
            break;
    }
    // Events the filter does not consume still reach the edit.
    return QFrame::eventFilter(watched, e);
}

}  // namespace orv::app
