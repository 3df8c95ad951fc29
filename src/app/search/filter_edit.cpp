#include "app/search/filter_edit.h"

#include <QKeyEvent>

namespace orv::app {

FilterEdit::FilterEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("edFilter"));
    setToolTip(QStringLiteral("Нажмите Enter, чтобы построить выборку"));
}

void FilterEdit::NoteKeyDown(const QKeyEvent& e) {
    if (e.key() == Qt::Key_Control) {
        if (!e.isAutoRepeat() && !(e.modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier))) {
            ctrlUsed_ = false;
            textAtCtrl_ = text();
        }
    } else {
        ctrlUsed_ = true;  // any key while Ctrl is down makes a chord, not a tap
    }
}

bool FilterEdit::event(QEvent* e) {
    // A shortcut of the window takes its key before keyPressEvent: its override comes first.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        NoteKeyDown(*k);
        // Keypad + and - scroll the page from here too, where the focus mostly is; the box
        // would take them as text. The main row's + and - still type.
        if ((k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus) &&
            k->modifiers() == Qt::KeypadModifier) {
            e->ignore();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn)
        ctrlUsed_ = true;  // a Ctrl that went down elsewhere is not tapped here
    return QLineEdit::event(e);
}

void FilterEdit::keyPressEvent(QKeyEvent* e) {
    NoteKeyDown(*e);
    switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            emit movingKeyPressed();  // the key itself is not consumed
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterDown_ = true;  // acted on at release
            e->accept();
            return;
        default:
            QLineEdit::keyPressEvent(e);
    }
}

void FilterEdit::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    if (e->isAutoRepeat())
        return;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Only an Enter pressed here: the release of one that closed a message box is not a search.
    const bool pressedHere = enterDown_;
    if (enter)
        enterDown_ = false;
    if (enter && pressedHere && mods == Qt::NoModifier)
        emit enterReleased();
    else if (e->key() == Qt::Key_Control && (mods & ~Qt::ControlModifier) == Qt::NoModifier &&
             !ctrlUsed_ && text() == textAtCtrl_)
        emit ctrlTapped();
}

}  // namespace orv::app
