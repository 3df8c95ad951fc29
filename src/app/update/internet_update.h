#pragma once
// The internet update's windows and timers, created once with the main window: the start-up
// check and the decision timer, the update window, the download window, the packet installer
// and, in the background run, the tray icon.
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/update/inet_update_host.h"
#include "app/update/tray_host.h"
#include "app/update/update_check_host.h"
#include "app/update/update_run_host.h"

class QLocalSocket;
class QTimer;

namespace orv {
class SettingsTarget;
class UpdateLog;
}  // namespace orv

namespace orv::app {

struct OpenReference;
struct ProgramFolders;
struct PacketNumbers;
struct RunMode;
class InternetUpdateHost;
class YesNoDialog;
class DownloadWindow;
class InetUpdateWindow;
class PacketInstaller;
class UpdateCheck;
class BackgroundTray;

// Hosts its own update window, start-up decision and tray (privately: nobody else calls them).
class InternetUpdate : private InetUpdateHost,
                       private UpdateCheckHost,
                       private TrayHost,
                       private UpdateRunHost {
  public:
    // Fills the update window's "Обновить из Интернета..."; installs through the packet
    // engine's window that `host` gives, and links itself in there.
    InternetUpdate(OpenReference& reference, const ProgramFolders& folders, PacketNumbers& numbers,
                   RunMode& mode, InternetUpdateHost& host, const SettingsTarget& settings,
                   YesNoDialog& yon);
    ~InternetUpdate() override;

    // Background mode, before the reference is loaded: the tray icon and its blinking, the
    // update log beside source.bin in `dir`, and SIGTERM/SIGINT ending the run between steps.
    void EnterBackground(const std::string& dir, const std::string& note = {});
    // The update window, modal ("Обновить из Интернета...", the offer at start-up); while a run
    // is under way the user is told so instead.
    void OpenModal();
    // The start-up check: the newest packet on the server, 0 on failure (logged unattended).
    int Checkup();
    // The decision one second after the window is first shown.
    void ArmCheck();

    // A scheduled run hands its update of `dir` over (see app/common/update_hand_over.h).
    // Another folder is answered "other". The background run answers with its own end; the
    // open program updates unattended as soon as it is idle and answers with the result.
    void AcceptHandOver(QLocalSocket* socket, const QString& dir);
    // No modal window, pop-up or packet run: an unattended update may start now.
    bool Idle() const;
    // The periodic check of the open program: every `hours` (0: off), first after one period.
    void SetCheckPeriod(int hours);
    // One periodic check now (when idle; else as soon as it is): offers new packets as the
    // start-up check does.
    void PeriodicCheck();
    // The about box's lines on the reference's age. The warning lines say so too when a server
    // is set and was not reached for the set number of days.
    QString ReferenceAgeText();
    void RefreshAgeWarning();

    DownloadWindow* download = nullptr;
    InetUpdateWindow* window = nullptr;
    UpdateCheck* check = nullptr;
    std::unique_ptr<BackgroundTray> tray;

  private:
    // InetUpdateHost (ReportError and Note: UpdateRunHost's too).
    void ShowStatus(const QString& text) override;
    void ProgressLine(const QString& text) override;
    void ReportError(const QString& text) override;
    void ReportConnectionError(const QString& text) override;
    void EndProgram() override;
    void InstallEnded() override;
    void Note(const std::string& line) override;
    // UpdateCheckHost.
    void OpenUpdate() override;
    void RunUnseen() override;
    void OpenSettings() override;
    void EndBackgroundRun(int code) override;
    // TrayHost.
    void EndProcess() override;
    // UpdateRunHost.
    void OpenInternetUpdate() override;
    void CheckPeriodChanged(int hours) override;

    void StartHanded();
    // The handed update ended (`code` 1 with `text` on a failure); the result is the
    // reference's state afterwards. Deferred, so the window's command unwinds first.
    void EndHanded(int code, const std::string& text);
    void FinishHanded(int code, std::string text);
    void Answer(int code, const std::string& text);
    void Report(const QString& text);
    void End(int code);
    // Background: a line of the update log (nothing in the foreground).
    void Log(const std::string& line);
    // A stop signal: ends the run once no download or packet is in progress.
    void PollStopSignal();

    OpenReference& reference_;
    const ProgramFolders& folders_;
    PacketNumbers& numbers_;
    RunMode& mode_;
    InternetUpdateHost& host_;
    const SettingsTarget& settings_;
    std::unique_ptr<PacketInstaller> installer_;
    std::unique_ptr<UpdateLog> log_;
    QTimer* stopPoll_ = nullptr;
    bool ended_ = false;
    std::vector<QPointer<QLocalSocket>> waiting_;  // scheduled runs awaiting the result
    QTimer* idlePoll_ = nullptr;                   // a handed update or check waits for idle
    bool handedPending_ = false;
    bool checkPending_ = false;
    bool handedEnding_ = false;
    bool ownLog_ = false;  // the log was opened for the handed update
    QTimer* periodic_ = nullptr;
};

}  // namespace orv::app
