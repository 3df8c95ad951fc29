/*
 * Builds and shows error boxes and keeps the texts of the boxes now open, so ReportError can skip
 * a repeat while its box is still up. ShowErrorBox logs the text, registers it, lets a watcher see
 * the box and runs it modally. A scope guard removes the text again when the function leaves.
 */
#include "app/common/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <new>
#include <string>

#include "app/common/app_log.h"
#include "util/log.h"
#include "util/message_text.h"

namespace orv::app {

namespace {

// Longer than any message of ours; data quoted in messages is cut much shorter where it is quoted.
constexpr qsizetype kMaxBoxChars = 2000;

std::function<void(QMessageBox&)>& Watcher() {
    static std::function<void(QMessageBox&)> watcher;
    return watcher;
}

QStringList& OpenBoxes() {
    static QStringList texts;
    return texts;
}

}  // namespace

QString AppTitle() {
    return QStringLiteral("Справочная система лекарственных препаратов");
}

QString MainCaption() {
    return AppTitle() + QStringLiteral(" - Norvel");
}

// The text is cut to kMaxBoxChars. If the cut leaves a high surrogate at the end, it is dropped
// too, so no half character remains, and then U+2026 is appended. U+2026 is above '.', so a cut
// text also gets the final period. An empty message becomes ".".
QString ErrorBoxText(const QString& message) {
    QString text = message;
    if (text.size() > kMaxBoxChars) {
        text.truncate(kMaxBoxChars);
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += QChar(0x2026);
    }
    if (!text.isEmpty() && text.back().unicode() <= u'.')
        return text;
    return text + QLatin1Char('.');
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    const QString text = ErrorBoxText(message);
    qCWarning(lcShell).noquote() << QStringLiteral("окно ошибки: ") + text;
    QMessageBox box(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok, parent);
    OpenBoxes().append(text);
    // Closed removes one copy of the text when the function returns or exec throws. Two open boxes
    // with the same text each hold their own entry.
    struct Closed {
        ~Closed() { OpenBoxes().removeOne(text); }
        const QString& text;
    } closed{text};
    if (Watcher())
        Watcher()(box);
    box.exec();
}

void ReportError(const QString& message) {
    // Compared after formatting, because OpenBoxes holds formatted texts.
    if (OpenBoxes().contains(ErrorBoxText(message))) {
        qCWarning(lcShell).noquote()
            << QStringLiteral("та же ошибка, её окно ещё открыто: ") + ErrorBoxText(message);
        return;
    }
    // An active modal dialog is preferred as parent, so the box opens over it.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    ShowErrorBox(parent, message);
}

QString ErrorText(const std::exception& e) {
    // bad_alloc gets a fixed message; other exceptions show what() read as UTF-8.
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return QStringLiteral("Недостаточно памяти для выполнения команды");
    return QString::fromUtf8(e.what());
}

void SetErrorBoxWatcher(std::function<void(QMessageBox&)> watcher) {
    Watcher() = std::move(watcher);
}

// Everything is inside try, so noexcept holds even when building the log line fails.
void LogSwallowed(const char* what) noexcept {
    try {
        const std::string why = CutForMessage(CaughtText(), kMaxLogChars);
        qCWarning(lcShell).noquote()
            << QStringLiteral("ошибка пропущена (%1): %2")
                   .arg(QString::fromUtf8(what), QString::fromStdString(why));
    } catch (...) {
        // No memory even for the line: it is lost, and the handler carries on.
    }
}

}  // namespace orv::app
