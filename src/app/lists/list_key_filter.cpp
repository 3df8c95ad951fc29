/*
 * Installed on the list and tree views, this filter turns key events into signals. Enter and typed
 * letters or spaces are emitted and consumed. The release of a lone Ctrl and of a moving key are
 * emitted while the event still reaches the view. Two members link each press to its release:
 * pressed_ holds the moving keys whose press arrived here, and ctrlOtherKey_ records whether Ctrl
 * was combined with a key other than F1..F5.
 */
#include "app/lists/list_key_filter.h"

#include <QKeyEvent>

#include "util/cp1251.h"

namespace orv::app {

// Only exactly one character counts, so the empty text of Shift or of an arrow key is never taken
// as typing.
bool IsTypingText(const QString& text) {
    if (text.size() != 1)
        return false;
    const char32_t c = text.at(0).unicode();
    return c == U' ' || IsLetter(c);
}

void ListKeyFilter::Watch(QObject* view) {
    view->installEventFilter(this);
}

namespace {
bool IsMovingKey(int key) {
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}
}  // namespace

bool ListKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // The override comes first, also for a key a window command then takes.
        const auto* k = static_cast<QKeyEvent*>(event);
        // A fresh Ctrl press clears the flag; auto-repeats of a held Ctrl are skipped so they do
        // not forget a command already pressed.
        if (k->key() == Qt::Key_Control) {
            if (!k->isAutoRepeat())
                ctrlOtherKey_ = false;
        } else if (k->modifiers() & Qt::ControlModifier) {
            // Ctrl+F1..F5 leave the flag alone, so Ctrl+F2 then a release still clears the box,
            // while Ctrl+D sets it and that release emits nothing.
            if (k->key() < Qt::Key_F1 || k->key() > Qt::Key_F5)
                ctrlOtherKey_ = true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (IsMovingKey(k->key()))
            pressed_.insert(k->key());
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            emit enterPressed();
            return true;
        }
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            IsTypingText(k->text())) {
            emit textTyped(k->text());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        // remove both tests and forgets the press, so one press yields at most one movedByKey.
        const bool movedHere = IsMovingKey(k->key()) && pressed_.remove(k->key());
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // With only Shift held the release emits nothing, but the key has already been dropped
        // from pressed_.
        if (mods == Qt::ShiftModifier)
            return QObject::eventFilter(watched, event);
        // Platforms differ in whether the released Ctrl is still among the modifiers.
        if (k->key() == Qt::Key_Control && (mods & ~Qt::ControlModifier) == Qt::NoModifier) {
            // The flag is read before it is reset, so the next Ctrl press starts clear whichever
            // way this goes.
            const bool clears = !ctrlOtherKey_;
            ctrlOtherKey_ = false;
            if (clears)
                emit ctrlReleased();
        } else if (movedHere) {
            emit movedByKey();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orv::app
