/*
 * Shows the background update on the desktop: two painted icons, swapped every second by
 * IconTimer, on a tray icon when the system has one, with a context menu whose single action
 * closes the program after a warning. Start creates the tray icon only where a tray is available
 * and starts the blinking, and Progress writes to standard error only where there is no tray.
 * index_ records which picture is showing and also sets the application window icon.
 */
#include "app/update/background_tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>

#include "app/common/error_box.h"
#include "app/update/tray_host.h"

namespace orv::app {

QIcon TrayPicture(bool second) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The two pictures share the white cross; the second differs in background colour and in the
    // arrow drawn over the cross.
    p.setBrush(second ? QColor(0xCA, 0x65, 0x00) : QColor(0x1F, 0x2E, 0x7A));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 5, 8, 22));
    p.drawRect(QRectF(5, 12, 22, 8));
    if (second) {
        // A downward arrow in the cross: work in progress.
        p.setBrush(QColor(0xCA, 0x65, 0x00));
        p.drawPolygon(QPolygonF{{10, 14}, {22, 14}, {16, 22}});
    }
    return QIcon(pixmap);
}

BackgroundTray::BackgroundTray(TrayHost* host, QObject* parent)
    : QObject(parent), host_(host), first_(TrayPicture(false)), second_(TrayPicture(true)) {
    IconTimer.setInterval(1000);
    connect(&IconTimer, &QTimer::timeout, this, [this] { IconTimerTimer(); });
    // The menu has no parent QObject; the unique_ptr deletes it together with this object.
    pmTray_ = std::make_unique<QMenu>();
    pmTray_->setObjectName(QStringLiteral("pmTray"));
    QAction* N33 = pmTray_->addAction(QStringLiteral("Закрыть"));
    N33->setObjectName(QStringLiteral("N33"));
    connect(N33, &QAction::triggered, this, [this] { N33Click(); });
}

BackgroundTray::~BackgroundTray() {
    // The icon is hidden explicitly; the QSystemTrayIcon is a child of this object and is deleted
    // with it.
    if (tray_)
        tray_->hide();
}

QIcon BackgroundTray::Picture(int index) const {
    // Only 19 selects the first picture; every other index, including the 26 the timer alternates
    // to, gives the second.
    return index == 19 ? first_ : second_;
}

void BackgroundTray::Start() {
    // Starts on the first picture; the first tick moves to 26.
    index_ = 19;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(Picture(index_), this);
        tray_->setToolTip(AppTitle());
        // Only the right button opens the menu; clicks and double clicks do nothing.
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Context)
                        pmTray_->popup(QCursor::pos());
                });
        tray_->show();
    }
    // The timer runs with or without a tray, because the application window icon blinks as well.
    IconTimer.start();
}

void BackgroundTray::IconTimerTimer() {
    // Toggles 19 to 26 and back on each one-second tick.
    index_ = index_ == 19 ? 26 : 19;
    const QIcon icon = Picture(index_);
    QApplication::setWindowIcon(icon);
    if (tray_) {
        tray_->setIcon(icon);
        // The tooltip is refreshed from MainCaption on every tick, replacing the AppTitle set in
        // Start.
        tray_->setToolTip(MainCaption());
    }
}

void BackgroundTray::Progress(const QString& line) {
    // With a tray, the lines are dropped; an empty line is never written.
    if (tray_ || line.isEmpty())
        return;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void BackgroundTray::N33Click() {
    if (QMessageBox::warning(
            nullptr, QStringLiteral("Внимание!"),
            QStringLiteral(
                "Закрытие программы во время обновления может привести к повреждению данных."),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (tray_)
        tray_->hide();
    if (host_ != nullptr) {
        host_->EndProcess();
        return;
    }
    // _Exit ends the process at once, with no destructors or atexit handlers, so standard error is
    // flushed by hand first.
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace orv::app
