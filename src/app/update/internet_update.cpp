#include "app/update/internet_update.h"

#include <QApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/common/app_log.h"
#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/update_hand_over.h"
#include "app/update/background_tray.h"
#include "app/update/download_window.h"
#include "app/update/engine_installer.h"
#include "app/update/inet_update_window.h"
#include "app/update/internet_update_host.h"
#include "app/update/packet_run_window.h"
#include "app/update/update_check.h"
#include "app/update/update_texts.h"
#include "net/net_texts.h"
#include "net/server_address.h"
#include "settings/settings_target.h"
#include "update/check_record.h"
#include "update/packet_engine.h"
#include "update/update_log.h"
#include "util/program_dir.h"
#include "util/stop_signal.h"

namespace orv::app {

InternetUpdate::InternetUpdate(OpenReference& reference, const ProgramFolders& folders,
                               PacketNumbers& numbers, RunMode& mode, InternetUpdateHost& host,
                               const SettingsTarget& settings, YesNoDialog& yon)
    : reference_(reference),
      folders_(folders),
      numbers_(numbers),
      mode_(mode),
      host_(host),
      settings_(settings) {
    QWidget* main = host.Window();
    installer_ = std::make_unique<EngineInstaller>(host.PacketHost(), host.Engine());
    host.LinkRunHost(this);
    download = new DownloadWindow(main);
    window =
        new InetUpdateWindow(reference, mode, settings, *download, yon, *installer_, this, main);
    check = new UpdateCheck(reference, mode, numbers, settings, this, main);
    check->dialogParent = main;
    idlePoll_ = new QTimer(main);
    idlePoll_->setInterval(200);
    QObject::connect(idlePoll_, &QTimer::timeout, main, [this] {
        if (!Idle())
            return;
        idlePoll_->stop();
        if (handedPending_)
            StartHanded();
        else if (checkPending_)
            PeriodicCheck();
    });
    periodic_ = new QTimer(main);
    QObject::connect(periodic_, &QTimer::timeout, main, [this] { PeriodicCheck(); });
}

void InternetUpdate::ShowStatus(const QString& text) {
    host_.ShowStatus(text);
}

void InternetUpdate::ProgressLine(const QString& text) {
    if (tray)
        tray->Progress(text);
    if (mode_.handedRun)
        host_.ShowStatus(text);
    Log(text.toStdString());
}

void InternetUpdate::ReportError(const QString& text) {
    Report(text);
}

void InternetUpdate::ReportConnectionError(const QString& text) {
    if (mode_.handedRun) {
        Report(text);
        return;
    }
    if (mode_.background && ((tray && !tray->HasTray()) || StopSignal() != 0)) {
        Report(text);
        return;
    }
    QMessageBox::critical(window->isVisible() ? static_cast<QWidget*>(window) : nullptr,
                          QStringLiteral("Внимание"), text, QMessageBox::Ok);
}

void InternetUpdate::EndProgram() {
    End(0);
}

void InternetUpdate::InstallEnded() {
    // A failed line has already ended it with its message; a stop by the user ends it here.
    if (mode_.handedRun && !handedEnding_) {
        Log(kUpdateStopped);
        EndHanded(1, kUpdateStopped);
    }
}

void InternetUpdate::Note(const std::string& line) {
    Log(line);
}

void InternetUpdate::OpenUpdate() {
    OpenModal();
}

void InternetUpdate::RunUnseen() {
    // The decision again (the main window shown for a partner's request): the run that is
    // under way goes on alone.
    if (!window->RunUnseen() && window->Busy())
        Log(kUpdateRunningHere);
}

void InternetUpdate::OpenSettings() {
    host_.OpenSettings(2);  // "Дополнительно"
}

void InternetUpdate::EndBackgroundRun(int code) {
    if (window->Busy())
        return;  // a repeated decision while the run goes on ends nothing
    if (tray && UpdateServerAddress().empty())
        tray->Progress(QString::fromUtf8(kNoServerSet));
    else if (!settings_.Flag(FlagControl::CheckUpdates))
        Log(kCheckSwitchedOffLine);
    if (code != 0 && tray)
        tray->Progress(QString::fromStdString("Проверка обновлений не удалась: " + check->failure));
    End(code);
}

void InternetUpdate::OpenInternetUpdate() {
    OpenModal();
}

void InternetUpdate::CheckPeriodChanged(int hours) {
    SetCheckPeriod(hours);
}

void InternetUpdate::EndProcess() {
    std::fflush(stderr);
    std::_Exit(0);
}

int InternetUpdate::Checkup() {
    const int newest = check->checkup();
    if (reference_.HasReference()) {
        try {
            if (newest > 0)
                RecordCheckSuccess(reference_.Ref().Db());
            else
                RecordCheckFailure(reference_.Ref().Db(), check->failure);
        } catch (...) {
            LogSwallowed("запись о проверке обновлений");
        }
        RefreshAgeWarning();
    }
    if (log_) {
        log_->Hide(settings_.Text(TextControl::ProxyPassword));
        Log(newest > 0 ? "На сервере последний пакет №" + std::to_string(newest)
                       : "Проверка обновлений не удалась: " + check->failure);
    }
    return newest;
}

void InternetUpdate::ArmCheck() {
    check->Arm();
}

bool InternetUpdate::Idle() const {
    // Loaded and shown first: a request that came during the start waits for the window.
    return reference_.HasReference() && host_.WindowShown() &&
           QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr && !window->Busy() &&
           !host_.Engine().Running() && !download->Running();
}

void InternetUpdate::AcceptHandOver(QLocalSocket* socket, const QString& dir) {
    std::string own = folders_.programDir;
    if (own.empty()) {
        try {
            own = ProgramDir();  // still starting: the folder it is about to open
        } catch (...) {
            LogSwallowed("папка программы");
        }
    }
    if (own.empty() || !SameFolder(dir.toStdString(), own)) {
        socket->write(QByteArray(kHandOverOther) + '\n');
        socket->flush();
        return;
    }
    socket->write(QByteArray(kHandOverAccepted) + '\n');
    socket->flush();
    waiting_.emplace_back(socket);
    // The background run answers at its end; a handed update under way takes this one along.
    if (mode_.background || mode_.handedRun || handedPending_)
        return;
    handedPending_ = true;
    if (Idle()) {
        StartHanded();
        return;
    }
    host_.ShowStatus(QString::fromUtf8(kHandedWaitsStatus));
    idlePoll_->start();
}

void InternetUpdate::StartHanded() {
    handedPending_ = false;
    checkPending_ = false;  // this update asks the server itself
    mode_.handedRun = true;
    handedEnding_ = false;
    if (!log_) {
        log_ = std::make_unique<UpdateLog>(folders_.programDir);
        CopyLogTo(log_.get());
        ownLog_ = true;
    }
    log_->Hide(settings_.Text(TextControl::ProxyPassword));
    Log(std::string(kHandedStartLine) + ", " +
        ServerAndFolderText(UpdateServerAddress(), folders_.programDir));
    if (!settings_.Flag(FlagControl::CheckUpdates)) {
        FinishHanded(0, kCheckSwitchedOffLine);
        return;
    }
    if (UpdateServerAddress().empty()) {
        FinishHanded(0, kNoServerSet);
        return;
    }
    if (!window->RunUnseen() && mode_.handedRun && !handedEnding_)
        EndHanded(1, kUpdateRunningHere);
}

void InternetUpdate::EndHanded(int code, const std::string& text) {
    if (handedEnding_)
        return;
    handedEnding_ = true;
    QTimer::singleShot(0, host_.Window(), [this, code, text] { FinishHanded(code, text); });
}

void InternetUpdate::FinishHanded(int code, std::string text) {
    if (!mode_.handedRun)
        return;
    if (code == 0 && text.empty()) {
        // Current means: the newest packet of the server's list is installed.
        int last = 0;
        try {
            last = InitUpd(reference_.Ref()).lastInstalled;
            numbers_.lastPacket = last;
        } catch (const std::exception& e) {
            code = 1;
            text = e.what();
        }
        const int newest = window->NewestListed();
        if (code == 0 && last < newest) {
            code = 1;
            text = NotCurrentText(newest, last);
        } else if (code == 0) {
            text = CurrentText(last);
        }
    }
    host_.ShowStatus(QString::fromStdString(text));
    Log(std::string(kHandedResultLine) + text);
    RefreshAgeWarning();
    mode_.handedRun = false;
    handedEnding_ = false;
    if (ownLog_) {
        CopyLogTo(nullptr);
        log_.reset();
        ownLog_ = false;
    }
    Answer(code, text);
}

void InternetUpdate::Answer(int code, const std::string& text) {
    for (const QPointer<QLocalSocket>& s : waiting_) {
        if (!s)
            continue;
        s->write(HandOverResultLine(code, text));
        s->waitForBytesWritten(500);  // the background run exits next
    }
    waiting_.clear();
}

QString InternetUpdate::ReferenceAgeText() {
    if (!reference_.HasReference())
        return {};
    try {
        const ReferenceAge age =
            ReadReferenceAge(reference_.Ref().Db(), !UpdateServerAddress().empty());
        const std::string warning = OverdueWarning(age);
        return QString::fromStdString(orv::ReferenceAgeText(age) +
                                      (warning.empty() ? "" : "\n" + warning));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void InternetUpdate::RefreshAgeWarning() {
    if (!reference_.HasReference() || mode_.background)
        return;
    std::string warning;
    try {
        warning =
            OverdueWarning(ReadReferenceAge(reference_.Ref().Db(), !UpdateServerAddress().empty()));
    } catch (...) {
        LogSwallowed("возраст справочника");
    }
    // The warning lines under the descriptions say it first, above their own text.
    host_.ShowAgeWarning(QString::fromStdString(warning));
}

void InternetUpdate::SetCheckPeriod(int hours) {
    if (mode_.background || hours <= 0) {
        periodic_->stop();
        return;
    }
    const int ms = hours * 3600 * 1000;
    if (!periodic_->isActive() || periodic_->interval() != ms)
        periodic_->start(ms);
}

void InternetUpdate::PeriodicCheck() {
    if (mode_.background || !reference_.HasReference())
        return;
    if (!settings_.Flag(FlagControl::CheckUpdates) || UpdateServerAddress().empty()) {
        checkPending_ = false;
        return;
    }
    if (!Idle() || mode_.handedRun || handedPending_) {
        // Never over a modal window: the check waits until the user is done with it.
        checkPending_ = true;
        idlePoll_->start();
        return;
    }
    checkPending_ = false;
    const int newest = Checkup();
    if (newest <= 0)
        return;  // a failure is logged and recorded; the warning line speaks when it lasts
    numbers_.newestPacket = newest;
    int last = 0;
    try {
        last = InitUpd(reference_.Ref()).lastInstalled;
    } catch (...) {
        LogSwallowed("номер последнего установленного пакета");
    }
    if (last < newest)
        check->Arm();  // the start-up decision: offers the new packets
}

InternetUpdate::~InternetUpdate() {
    host_.LinkRunHost(nullptr);  // the local windows may outlive it
    if (log_)
        CopyLogTo(nullptr);
}

void InternetUpdate::EnterBackground(const std::string& dir, const std::string& note) {
    tray = std::make_unique<BackgroundTray>(static_cast<TrayHost*>(this));
    tray->Start();
    // The run ends itself with its code. With no window shown, closing the tray's question
    // ("Отмена") would count as the last window closed and quit every loop under way, the
    // download's among them.
    QApplication::setQuitOnLastWindowClosed(false);
    log_ = std::make_unique<UpdateLog>(dir.empty() || dir.back() == '/' ? dir : dir + "/");
    CopyLogTo(log_.get());
    Log("Начало обновления (orvanta update), " + ServerAndFolderText(UpdateServerAddress(), dir));
    Log(note);
    CatchStopSignals();
    stopPoll_ = new QTimer(host_.Window());
    stopPoll_->setInterval(100);
    QObject::connect(stopPoll_, &QTimer::timeout, host_.Window(), [this] { PollStopSignal(); });
    stopPoll_->start();
}

void InternetUpdate::OpenModal() {
    if (window->Busy()) {
        QMessageBox::information(host_.Window(), QString::fromUtf8(kInetUpdateCaption),
                                 QString::fromUtf8(kUpdateRunningHere));
        return;
    }
    window->exec();
}

void InternetUpdate::Log(const std::string& line) {
    if (log_ && !line.empty())
        log_->Write(line);
}

void InternetUpdate::PollStopSignal() {
    const int signal = StopSignal();
    // The download and the engine stop at their next step; the end waits for that.
    if (signal == 0 || download->Running() || host_.Engine().Running())
        return;
    Log(StopSignalText(signal));
    End(StopSignalExitCode(signal));
}

void InternetUpdate::Report(const QString& text) {
    if (mode_.handedRun) {
        // Nobody was asked to start it: no box, the status line and the log say it.
        Log("Ошибка: " + text.toStdString());
        host_.ShowStatus(text);
        EndHanded(1, text.toStdString());
        return;
    }
    if (mode_.background)
        Log("Ошибка: " + text.toStdString());
    if (mode_.background && StopSignal() != 0) {
        PollStopSignal();
        return;
    }
    // A background run on a desktop without a tray has nobody to answer a box: the message
    // goes to standard error and the run ends with a failure.
    if (mode_.background && tray && !tray->HasTray()) {
        tray->Progress(ErrorBoxText(text));
        End(1);
        return;
    }
    ShowErrorBox(window->isVisible() ? static_cast<QWidget*>(window) : host_.Window(), text);
}

void InternetUpdate::End(int code) {
    if (mode_.handedRun) {
        EndHanded(code, {});
        return;
    }
    if (ended_)
        return;  // the first end's code stands
    ended_ = true;
    Log("Конец обновления, код " + std::to_string(code));
    Answer(code, "Конец обновления, код " + std::to_string(code));
    QCoreApplication::exit(code);
}

}  // namespace orv::app
