/*
 * Shows one text read-only in a frameless, modal, screen-sized dialog on a black frame, with an
 * optional caption above it. ShowFullDescription blocks in exec() until the window is accepted;
 * Present shows it and returns at once; both refuse a text that Trim leaves empty and then change
 * nothing. Font changes reach N3Click, N4Click and N5Click by three paths: dialog actions with
 * Ctrl shortcuts, the pane's own pop-up menu, and keypad keys caught by the event filter on the
 * text pane. Font and background colour have getters and setters so the settings can restore them.
 */
#include "app/display/full_description_window.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "app/common/readable_colour.h"
#include "util/text.h"

namespace orv::app {

// A top-level window without a title bar: Esc, the pop-up menu's close entry, or the dialog's own
// close handling end it.
FullDescriptionWindow::FullDescriptionWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmFulDescr"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // With autoFill and the 4-pixel layout margins below, this black shows as a frame around the
    // text.
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Memo1"));
    text_->setReadOnly(true);
    // The selection flags keep keyboard selection, so Ctrl+A and copying work in the read-only
    // pane.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setFrameStyle(QFrame::NoFrame);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    text_->setFont(f);
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    // On the edit itself, not its viewport: key presses go to the focused widget.
    text_->installEventFilter(this);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    QPalette onBlack = caption_->palette();
    onBlack.setColor(QPalette::WindowText, Qt::white);  // on the window's black frame
    caption_->setPalette(onBlack);
    // Stays hidden until SetCaption receives a non-empty caption.
    caption_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(caption_);
    layout->addWidget(text_);

    // The keys of the invisible menu.
    auto* esc1 = new QAction(this);
    // Added to the dialog with addAction, so these keys work while the focus is in the text pane;
    // accept ends exec() in ShowFullDescription.
    esc1->setShortcut(Qt::Key_Escape);
    connect(esc1, &QAction::triggered, this, &QDialog::accept);
    auto* ca1 = new QAction(this);
    ca1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(ca1, &QAction::triggered, text_, &QPlainTextEdit::selectAll);
    addAction(esc1);
    addAction(ca1);
    // As in the main window: Ctrl+plus and Ctrl+minus size the type (Ctrl+wheel does too).
    auto* larger = new QAction(this);
    // Ctrl+= as well, since plus often needs Shift on the same key.
    larger->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(larger, &QAction::triggered, this, &FullDescriptionWindow::N3Click);
    auto* smaller = new QAction(this);
    smaller->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(smaller, &QAction::triggered, this, &FullDescriptionWindow::N4Click);
    addAction(larger);
    addAction(smaller);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menu_->addAction(QStringLiteral("Закрыть                Esc")), &QAction::triggered,
            this, &QDialog::accept);
    menu_->addSeparator();
    copyAction_ = menu_->addAction(QStringLiteral("Копировать     Ctrl+C"));
    copyAction_->setObjectName(QStringLiteral("N7"));
    connect(copyAction_, &QAction::triggered, text_, &QPlainTextEdit::copy);
    connect(menu_->addAction(QStringLiteral("Выделить все  Ctrl+A")), &QAction::triggered, text_,
            &QPlainTextEdit::selectAll);
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Увеличить шрифт   +")), &QAction::triggered, this,
            &FullDescriptionWindow::N3Click);
    connect(menu_->addAction(QStringLiteral("Уменьшить шрифт   -")), &QAction::triggered, this,
            &FullDescriptionWindow::N4Click);
    connect(menu_->addAction(QStringLiteral("Изменить шрифт      *")), &QAction::triggered, this,
            &FullDescriptionWindow::N5Click);
    connect(menu_->addAction(QStringLiteral("Цвет фона")), &QAction::triggered, this,
            &FullDescriptionWindow::N11Click);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Печать             Ctrl+P"))->setEnabled(false);
    // Checked each time the menu opens, so "Копировать" is enabled only while text is selected.
    connect(menu_, &QMenu::aboutToShow, this,
            [this] { copyAction_->setEnabled(text_->textCursor().hasSelection()); });
    // The CustomContextMenu policy makes the edit emit this instead of showing its standard menu;
    // pos is in the edit's coordinates.
    connect(text_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(text_->mapToGlobal(pos)); });
}

bool FullDescriptionWindow::Present(const QString& text) {
    // A blank text returns before any change, so the previous text stays set.
    if (Trim(text.toStdString()).empty())
        return false;
    text_->setPlainText(text);
    // Without a primary screen the geometry is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    text_->setFocus();
    return true;
}

bool FullDescriptionWindow::ShowFullDescription(const QString& text) {
    if (Trim(text.toStdString()).empty())
        return false;
    text_->setPlainText(text);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());  // where no window manager maximises
    // Sets the state only; exec() then shows the window and blocks.
    setWindowState(windowState() | Qt::WindowMaximized);
    text_->setFocus();
    exec();
    return true;
}

QFont FullDescriptionWindow::TextFont() const {
    return text_->font();
}

void FullDescriptionWindow::SetCaption(const QString& caption) {
    caption_->setText(caption);
    // An empty caption hides the label; the window title follows the caption either way.
    caption_->setVisible(!caption.isEmpty());
    setWindowTitle(caption);
}

void FullDescriptionWindow::SetTextFont(const QFont& f) {
    text_->setFont(f);
}

QColor FullDescriptionWindow::TextColour() const {
    // The background of the text (Base), not the colour of the letters.
    return text_->palette().color(QPalette::Base);
}

void FullDescriptionWindow::SetTextColour(const QColor& c) {
    QPalette pal = text_->palette();
    pal.setColor(QPalette::Base, c);
    // The background is the user's, the text colour may be the desktop's: a light background
    // under a dark palette would get light text.
    pal.setColor(QPalette::Text, ReadableOn(pal.color(QPalette::Text), c));
    text_->setPalette(pal);
}

void FullDescriptionWindow::N3Click() {
    QFont f = text_->font();
    // No upper bound; N4Click stops at 1 point, leaving the font unchanged there.
    f.setPointSize(f.pointSize() + 1);
    text_->setFont(f);
}

void FullDescriptionWindow::N4Click() {
    QFont f = text_->font();
    if (f.pointSize() > 1)
        f.setPointSize(f.pointSize() - 1);
    text_->setFont(f);
}

void FullDescriptionWindow::N5Click() {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, text_->font(), this);
    // A cancelled dialog leaves the font as it was.
    if (ok)
        text_->setFont(f);
}

void FullDescriptionWindow::N11Click() {
    QColor c = QColorDialog::getColor(TextColour(), this);
    // Cancelling the colour dialog gives an invalid colour, which is ignored.
    if (c.isValid())
        SetTextColour(c);
}

bool FullDescriptionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only keypad keys are taken, so *, + and - on the main keys are not intercepted.
        if (k->modifiers() & Qt::KeypadModifier) {
            switch (k->key()) {
                case Qt::Key_Asterisk:
                    N5Click();
                    return true;
                case Qt::Key_Plus:
                    N3Click();
                    return true;
                case Qt::Key_Minus:
                    N4Click();
                    return true;
                default:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv::app
