#pragma once
// "Обновление из Интернета": the server's packets with their sizes and whether they are
// installed; "Скачать и обновить..." downloads every marked packet with the download window
// and installs them through the packet installer. In the background the same flow runs
// without showing the window and ends the program.
#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "app/update/inet_run_state.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace orv {
class SettingsTarget;
class UpdateLock;
struct ProxySettings;
struct DownloadRequest;
}  // namespace orv

namespace orv::app {

struct OpenReference;
struct RunMode;
class DownloadWindow;
class YesNoDialog;
class PacketInstaller;
class InetUpdateHost;

// The proxy of the settings dialog's current values.
ProxySettings ProxyFromSettings(const SettingsTarget& settings);

class InetUpdateWindow : public QDialog {
    Q_OBJECT
  public:
    InetUpdateWindow(OpenReference& reference, const RunMode& mode, const SettingsTarget& settings,
                     DownloadWindow& download, YesNoDialog& yon, PacketInstaller& installer,
                     InetUpdateHost* host, QWidget* parent = nullptr);

    // Background: the show handler without a window; the list request, the download and
    // install and the end follow on their own. While a run is under way (unseen or shown) a
    // second one is not started: false then.
    bool RunUnseen();
    // A run is under way: the list, the downloads or the installs of this window.
    bool Busy() const { return session_; }
    // The newest packet of the server's last list; 0 before a list came.
    int NewestListed() const;

    void FormShow();
    void Timer1Timer();   // the list request
    void Button1Click();  // "Пометить все"
    void Button4Click();  // "Скачать и обновить..."
    void ApplyPackets();

    QTimer Timer1;

  public slots:
    void reject() override;  // Esc: abort flag, window closed

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;  // sbResize

  private:
    // The parts; their objectNames are the component names (tests find them so).
    QTreeWidget* packetList_ = nullptr;      // column 0: packet number, checked when marked
    QPushButton* markAllButton_ = nullptr;   // "Пометить все"
    QPushButton* downloadButton_ = nullptr;  // "Скачать и обновить..."
    QPushButton* closeButton_ = nullptr;     // "Закрыть"
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* statusRight_ = nullptr;

    void Status(const QString& text);
    // The list's rows and check boxes from run_.
    void ListPackets(const std::vector<ServerPacket>& list);
    void ShowMarks();
    // The steps of "Скачать и обновить...": every marked packet fetched (or installed from
    // its copy on disk), then the fetched ones installed.
    void DownloadAndInstallMarked();
    void ThrowIfStopped();
    void PassOverIfInstalled(std::size_t i);
    struct Source {  // where this run's packets come from, named once per run
        std::string server;
        std::string client;
    };
    void FetchPacket(std::size_t i, const Source& source);
    void SetDamagedCopyAside(const std::string& path, int number);
    bool InstallCopyOnDisk(int number);
    void InstallFromDisk(std::size_t i, const std::string& path);
    void Download(std::size_t i, const Source& source, const std::string& path);
    DownloadRequest PacketRequest(const Source& source, int number, const std::string& path) const;
    void EndUnseenSession();
    void FinishRun();
    // One run at a time, in this process and (through the update lock) across processes.
    bool BeginSession(bool unseen);
    void EndSession();
    // Through the host; without one, the standard error box and the "Внимание" box.
    void ReportError(const QString& text);
    void ReportConnectionError(const QString& text);

    OpenReference& reference_;
    const RunMode& mode_;
    const SettingsTarget& settings_;
    DownloadWindow& download_;
    YesNoDialog& yon_;
    PacketInstaller& installer_;
    InetUpdateHost* host_;  // may be null: nothing but the boxes then
    bool abort_ = false;
    bool requesting_ = false;
    bool session_ = false;
    bool unseen_ = false;
    std::shared_ptr<UpdateLock> lock_;
    long long expectedSize_ = 0;
    InetRunState run_;
    bool showing_ = false;  // ShowMarks at work: the check boxes follow run_, not the reverse
};

}  // namespace orv::app
