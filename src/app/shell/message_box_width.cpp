#include "app/shell/message_box_width.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace orv::app {

namespace {
// The icon and three buttons of a title bar, with their padding.
constexpr int kTitleBarExtras = 120;

class CaptionFitter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Resize) {
            // After the box's own sizing, which runs when it is shown and whenever its text
            // changes.
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isVisible())
                QMetaObject::invokeMethod(
                    box, [box] { FitCaption(box); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, e);
    }
};
}  // namespace

int CaptionWidth(const QString& caption) {
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(caption) + kTitleBarExtras;
}

void FitCaption(QMessageBox* box) {
    int need = CaptionWidth(box->windowTitle());
    if (const QScreen* screen = box->screen())
        need = std::min(need, screen->availableGeometry().width());
    if (box->width() < need)
        box->setFixedWidth(need);
}

void FitMessageBoxesToCaptions(QApplication& app) {
    app.installEventFilter(new CaptionFitter(&app));
}

}  // namespace orv::app
