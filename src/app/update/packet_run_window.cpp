#include "app/update/packet_run_window.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/error_box.h"
#include "app/common/qt_text.h"
#include "app/common/run_reported.h"
#include "app/common/wait_cursor.h"
#include "app/update/packet_core.h"
#include "app/update/update_host.h"
#include "app/update/update_lock_holder.h"
#include "app/update/update_run_host.h"
#include "app/update/update_texts.h"
#include "update/packet_engine.h"
#include "update/update_log.h"
#include "util/stop_signal.h"

namespace orv::app {

PacketRunWindow::PacketRunWindow(UpdateHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), host_(host) {
    setWindowTitle(Q(kEngineCaption));
    setFixedSize(360, 130);
    progressGroup_ = new QGroupBox(Q(kEngineGroupCaption), this);
    progressGroup_->setObjectName(QStringLiteral("GB1"));
    progressBar_ = new QProgressBar(progressGroup_);
    progressBar_->setObjectName(QStringLiteral("PBar2"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto* g = new QVBoxLayout(progressGroup_);
    g->addWidget(progressBar_);
    stopButton_ = new QPushButton(Q(kEngineStopButton), this);
    stopButton_->setObjectName(QStringLiteral("Button1"));
    stopButton_->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(progressGroup_);
    v->addWidget(stopButton_, 0, Qt::AlignHCenter);
    Timer1.setInterval(kEngineTimerMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

PacketRunWindow::~PacketRunWindow() = default;

PacketRunWindow::Outcome PacketRunWindow::Run(const QString& path) {
    if (!finished_) {
        // A nested request (a window opened while this one waits in its loop) would replace the
        // running packet under its own feet.
        Report(host_.Window(), QString::fromUtf8(kPacketAlreadyRunning));
        return Outcome::Failed;
    }
    try {
        WaitCursor wait;
        lock_ = HoldUpdateLock(host_.Ref().Dir());
        run_ = ApplyPacket(host_.Ref(), path.toStdString());
    } catch (const PacketRefused& e) {
        lock_.reset();
        PublishPackets(host_, e.Info());
        host_.SetListAttached(true);  // nothing changed: the list stays behind the box
        Report(host_.Window(), QString::fromUtf8(e.what()));
        return Outcome::Failed;
    } catch (const std::exception& e) {
        lock_.reset();
        host_.SetListAttached(true);
        Report(host_.Window(), QString::fromUtf8(e.what()));
        return Outcome::Failed;
    }
    finished_ = false;
    outcome_ = Outcome::Failed;
    start_ = std::chrono::steady_clock::now();
    setWindowTitle(Q(kEngineCaption));
    progressGroup_->setTitle(Q(kEngineGroupCaption));
    progressBar_->setValue(0);
    host_.SetListAttached(false);
    host_.SetRecordCounterPaused(true);
    Timer1.start();
    if (host_.BackgroundMode()) {
        QEventLoop loop;
        connect(this, &PacketRunWindow::finishedRun, &loop, &QEventLoop::quit);
        if (!finished_)
            loop.exec();
    } else if (!finished_) {
        exec();
    }
    return outcome_;
}

void PacketRunWindow::Timer1Timer() {
    if (!run_ || finished_)
        return;
    if (StopSignal() != 0) {
        // SIGTERM or SIGINT: stopped between two ticks, the rows written stay.
        RunReported(this, [this] { run_->Stop(); });
        Finish();
        return;
    }
    try {
        const PacketProgress& p = run_->Tick(std::chrono::milliseconds(15), stepLimit_);
        setWindowTitle(QString::fromStdString(p.caption));
        progressGroup_->setTitle(QString::fromStdString(p.progressText));
        progressBar_->setValue(p.percent);
        progressGroup_->repaint();
        if (QWidget* w = host_.Window())
            w->update();
    } catch (const std::exception& e) {
        // The failing line ended the run: the rows written before it stay, nothing recorded.
        // The message names the packet and the line, as the command line does.
        Timer1.stop();
        std::string where;
        if (run_->FailedLine() > 0) {
            where = " (пакет №" + std::to_string(run_->Number()) + ", " + run_->FailedSection() +
                    ", строка " + std::to_string(run_->FailedLine()) + ")";
        }
        // The list comes back before the box, so the user does not face an empty window.
        Finish();
        Report(host_.Window(), QString::fromUtf8(e.what()) + QString::fromStdString(where));
        return;
    }
    if (!run_->Running())
        Finish();
}

void PacketRunWindow::Button1Click() {
    if (finished_ || !run_)
        return;
    Timer1.stop();
    // The lock on the file is not held while the question waits.
    RunReported(this, [this] { run_->CommitHeldWrites(); });
    const auto answer = QMessageBox::question(this, Q(kConfirmCaption), Q(kEngineStopQuestion),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (finished_)
        return;
    if (answer != QMessageBox::Yes) {
        Timer1.start();
        return;
    }
    RunReported(this, [this] { run_->Stop(); });
    Finish();
}

void PacketRunWindow::reject() {
    Button1Click();
}

void PacketRunWindow::Finish() {
    Timer1.stop();
    finished_ = true;
    switch (run_->CurrentState()) {
        case PacketRun::State::Completed:
            outcome_ = Outcome::Completed;
            break;
        case PacketRun::State::Stopped:
            outcome_ = Outcome::Stopped;
            break;
        default:
            outcome_ = Outcome::Failed;
            break;
    }
    PublishPackets(host_, run_->Info());
    // Also after a stop or a failed line: rows were written, and the counter compares with it.
    host_.SetTotalPreparations(run_->TotalPreparations());
    if (runHost_ != nullptr && outcome_ == Outcome::Completed) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        runHost_->Note(InstalledLogLine(run_->Number(), run_->Progress().stepsTotal, seconds,
                                        run_->TotalPreparations()));
    } else if (runHost_ != nullptr && outcome_ == Outcome::Stopped) {
        runHost_->Note(StoppedLogLine(run_->Number()));
    }
    run_.reset();
    lock_.reset();
    host_.SetListAttached(true);
    host_.SetRecordCounterPaused(false);
    host_.ListReopened();
    if (isVisible()) {
        done(outcome_ == Outcome::Completed ? QDialog::Accepted : QDialog::Rejected);
        // As the download window: a short run must not leave a window the window manager maps
        // after our unmap.
        destroy();
    }
    emit finishedRun();
}

void PacketRunWindow::Report(QWidget* parent, const QString& text) {
    if (runHost_ != nullptr)
        runHost_->ReportError(text);
    else
        ShowErrorBox(parent, text);
}

}  // namespace orv::app
