#include "app/update/download_window.h"
#include "app/update/update_texts.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "net/net_texts.h"
#include "update/packet_engine.h"
#include "util/error.h"
#include "util/stop_signal.h"

namespace orv::app {

DownloadWindow::DownloadWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Download"));
    setWindowTitle(Q(kDownloadCaption));
    setFixedSize(380, 120);
    progressGroup_ = new QGroupBox(QStringLiteral("Скачано"), this);
    progressGroup_->setObjectName(QStringLiteral("GroupBox1"));
    progressBar_ = new QProgressBar(progressGroup_);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto* g = new QVBoxLayout(progressGroup_);
    g->addWidget(progressBar_);
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton_->setObjectName(QStringLiteral("Button1"));
    cancelButton_->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(progressGroup_);
    v->addWidget(cancelButton_, 0, Qt::AlignRight);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

DownloadWindow::~DownloadWindow() = default;

void DownloadWindow::DownloadFile(const DownloadRequest& request) {
    download_.reset();
    error_.clear();
    download_ = std::make_unique<PacketDownload>(request);
    running_ = true;
    progressGroup_->setTitle(QString::fromStdString(download_->ProgressText()));
    progressBar_->setValue(0);
    Timer1.start();
}

void DownloadWindow::Wait(bool background) {
    if (running_) {
        if (background) {
            QEventLoop loop;
            connect(this, &DownloadWindow::stopped, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            exec();
        }
    }
    if (!error_.isEmpty())
        throw Error(error_.toStdString());
}

QString DownloadWindow::ProgressText() const {
    return download_ ? QString::fromStdString(download_->ProgressText()) : QString();
}

void DownloadWindow::Timer1Timer() {
    if (!download_ || !running_)
        return;
    if (StopSignal() != 0) {
        // SIGTERM or SIGINT: as a confirmed "Отмена", between two reads.
        download_->Cancel();
        cancelled_ = true;
        End();
        return;
    }
    const PacketDownload::State state = download_->Pump();
    progressGroup_->setTitle(QString::fromStdString(download_->ProgressText()));
    // Without a known size the bar cannot tell anything; it stays empty.
    progressBar_->setValue(std::clamp(download_->Percent(), 0, 100));
    if (state == PacketDownload::State::Running)
        return;
    if (state == PacketDownload::State::Failed)
        error_ = QString::fromStdString(
            download_->Detail().empty() ? download_->Error()
                                        : download_->Error() + " (" + download_->Detail() + ")");
    End();
}

void DownloadWindow::Button1Click() {
    if (!running_)
        return;
    Timer1.stop();
    const auto answer = QMessageBox::question(this, Q(kConfirmCaption), Q(kCancelDownloadQuestion),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!running_)
        return;
    if (answer != QMessageBox::Yes) {
        Timer1.start();
        return;
    }
    // Handles and file closed; the partial upd.pckt stays, an older N.pckt is not touched.
    download_->Cancel();
    cancelled_ = true;
    End();
}

void DownloadWindow::reject() {
    if (running_)
        Button1Click();
    else
        QDialog::reject();
}

void DownloadWindow::End() {
    Timer1.stop();
    running_ = false;
    if (isVisible()) {
        done(cancelled_ ? QDialog::Rejected : QDialog::Accepted);
        // A short transfer can end before the window manager has mapped the window: it then
        // maps it after our unmap, and the window stayed on screen at 100% through every
        // install that followed. A window that no longer exists cannot be mapped; the next
        // packet's showing makes a new one.
        destroy();
    }
    emit stopped();
}

}  // namespace orv::app
