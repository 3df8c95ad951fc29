#pragma once
// Answers the message boxes a window opens while a test drives it.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace orv::test {

struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool listAttached = false;  // what `attached` told while the box was up
};

inline QObject& PendingAnswers() {
    static QObject holder;
    return holder;
}

// Forgets answers that no box has asked for (call between test cases).
inline void CancelPendingAnswers() {
    qDeleteAll(PendingAnswers().children());
}

// The next message box that becomes the active modal window is answered with `button`.
// `attached`, when given, is asked while the box is up (what lies behind it).
inline std::shared_ptr<SeenBox> AnswerNextBox(QMessageBox::StandardButton button,
                                              const std::function<bool()>& attached = {}) {
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer(&PendingAnswers());
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, button, ticks, attached] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (++*ticks > 1000) {  // nobody asked within 5 s
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->listAttached = attached && attached();
        timer->stop();
        timer->deleteLater();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->done(button);
    });
    timer->start();
    return seen;
}

// Closes each modal window (a preview, a dialog) as soon as it is up, for as long as it lives.
class ModalCloser {
  public:
    ModalCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};

}  // namespace orv::test
