/*
 * Incremental find over a QTextBrowser: each edit of the search text reruns Find, which collects
 * up to kMatchLimit match ranges in the browser's document and picks the first one at or below the
 * top of the view. Show then paints all matches as extra selections, the current one in another
 * colour, moves the page's cursor to it and updates the count label. Next and Previous wrap around
 * the list; Close clears the highlights and gives the focus back to the page. Refresh reruns the
 * search after the page's document is replaced, only while the bar is visible.
 */
#include "app/display/page_find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "app/common/readable_colour.h"

namespace orv::app {

// Each character is escaped literally except е and ё in either case, which match any of the four:
// "е." becomes "[еёЕЁ]\.". The caller adds case-insensitivity for the rest.
QString PageFindPattern(const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        if (lower == QChar(0x0435) || lower == QChar(0x0451))  // е, ё
            pattern += QStringLiteral("[еёЕЁ]");
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return pattern;
}

PageFindBar::PageFindBar(QTextBrowser* page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("pageFind"));
    auto* label = new QLabel(QStringLiteral("Найти на странице:"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("pageFindText"));
    edit_->setClearButtonEnabled(true);
    label->setBuddy(edit_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("pageFindCount"));
    // NoFocus keeps the focus in the edit when a button is clicked, where the Enter and Esc
    // handling lives.
    auto button = [this](QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    previous_ = button(QStyle::SP_ArrowUp, QStringLiteral("Предыдущее (Shift+Enter)"));
    next_ = button(QStyle::SP_ArrowDown, QStringLiteral("Следующее (Enter)"));
    close_ = button(QStyle::SP_DialogCloseButton, QStringLiteral("Закрыть (Esc)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(label);
    row->addWidget(edit_, 1);
    row->addWidget(count_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(close_);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this] { Find(); });
    connect(previous_, &QToolButton::clicked, this, &PageFindBar::Previous);
    connect(next_, &QToolButton::clicked, this, &PageFindBar::Next);
    connect(close_, &QToolButton::clicked, this, &PageFindBar::Close);
    // Hidden until Open.
    hide();
}

void PageFindBar::Open() {
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets typing replace it; Find is called directly because an unchanged
    // text emits no textChanged.
    edit_->selectAll();
    Find();
}

void PageFindBar::Close() {
    hide();
    matches_.clear();
    current_ = -1;
    // The stored ranges and highlights belong to the current document and would be wrong after a
    // new page.
    page_->setExtraSelections({});
    page_->setFocus(Qt::OtherFocusReason);
}

void PageFindBar::Refresh() {
    if (isVisible())
        Find();
}

void PageFindBar::Find() {
    matches_.clear();
    more_ = false;
    current_ = -1;
    const QString text = edit_->text();
    if (!text.isEmpty()) {
        const QRegularExpression re(PageFindPattern(text),
                                    QRegularExpression::CaseInsensitiveOption);
        QTextDocument* doc = page_->document();
        // Each search continues from the previous match. On the match after kMatchLimit, more_ is
        // set and the loop stops, so matches_ never holds more than kMatchLimit ranges.
        for (QTextCursor c = doc->find(re, 0); !c.isNull(); c = doc->find(re, c)) {
            if (static_cast<int>(matches_.size()) == kMatchLimit) {
                more_ = true;
                break;
            }
            matches_.emplace_back(c.selectionStart(), c.selectionEnd());
        }
    }
    // The first match at or after the top of the page in view.
    const int top = page_->cursorForPosition(QPoint(0, 0)).position();
    int first = matches_.empty() ? -1 : 0;
    for (size_t i = 0; i < matches_.size(); ++i) {
        if (matches_[i].first >= top) {
            first = static_cast<int>(i);
            break;
        }
    }
    Show(first);
}

void PageFindBar::Next() {
    // Wraps: with three matches, Next from index 2 shows 0 and Previous from 0 shows (0 - 1 + 3) %
    // 3 = 2.
    if (!matches_.empty())
        Show((current_ + 1) % Matches());
}

void PageFindBar::Previous() {
    if (!matches_.empty())
        Show((current_ - 1 + Matches()) % Matches());
}

void PageFindBar::Show(int index) {
    current_ = index;
    QList<QTextEdit::ExtraSelection> marks;
    // Both highlights take black text, so they stay readable whatever the page's palette.
    const QColor all(0xFF, 0xF1, 0x76), shown(0xFF, 0x98, 0x00);
    for (size_t i = 0; i < matches_.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(page_->document());
        mark.cursor.setPosition(matches_[i].first);
        mark.cursor.setPosition(matches_[i].second, QTextCursor::KeepAnchor);
        mark.format.setBackground(static_cast<int>(i) == index ? shown : all);
        mark.format.setForeground(Qt::black);
        marks.append(mark);
    }
    page_->setExtraSelections(marks);
    // Index -1 (no match) only clears the highlights and leaves the cursor.
    if (index >= 0) {
        QTextCursor c(page_->document());
        c.setPosition(matches_[static_cast<size_t>(index)].first);
        page_->setTextCursor(c);
        page_->ensureCursorVisible();
    }
    // "N из M", or "более" with the limit when the search stopped early; an empty search clears
    // the label. "не найдено" shows in red adjusted by ReadableOn against the bar's background,
    // otherwise the bar's own text colour.
    const QString total =
        more_ ? QStringLiteral("более %1").arg(kMatchLimit) : QString::number(Matches());
    if (edit_->text().isEmpty())
        count_->clear();
    else if (matches_.empty())
        count_->setText(QStringLiteral("не найдено"));
    else
        count_->setText(QStringLiteral("%1 из %2").arg(index + 1).arg(total));
    QPalette pal = count_->palette();
    pal.setColor(QPalette::WindowText, ReadableOn(matches_.empty() && !edit_->text().isEmpty()
                                                      ? QColor(Qt::red)
                                                      : palette().color(QPalette::WindowText),
                                                  palette().color(QPalette::Window)));
    count_->setPalette(pal);
}

bool PageFindBar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edit_ &&
        (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter && k->key() != Qt::Key_Escape)
            return QWidget::eventFilter(watched, e);
        // The bar's keys, before the window's shortcuts on the same keys.
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepting ShortcutOverride makes Qt deliver Enter or Esc as an ordinary key press to
            // the edit instead of firing a window shortcut on the same key.
            e->accept();
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            Close();
        else if (k->modifiers() & Qt::ShiftModifier)
            Previous();
        else
            Next();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace orv::app
