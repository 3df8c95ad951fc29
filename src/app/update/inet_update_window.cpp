/*
 * Drives the internet update dialog: it fetches the server's packet list, shows it with check
 * boxes backed by InetRunState, then downloads each marked packet and installs the downloaded
 * ones. A session holds the update lock on the reference folder; showEvent starts one for the
 * visible window and RunUnseen starts one for a background run, and hideEvent or the end of an
 * unseen run releases it. Timer1, started by FormShow and again after a finished run, makes the
 * list request; in unattended mode a good list goes straight on to Button4Click. Failures go to
 * the host when one is set and to message boxes otherwise, and an install failure the installer
 * has already shown travels as AlreadyReported.
 */
#include "app/update/inet_update_window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/qt_text.h"
#include "app/common/wait_cursor.h"
#include "app/common/yes_no_dialog.h"
#include "app/update/download_window.h"
#include "app/update/inet_update_host.h"
#include "app/update/packet_installer.h"
#include "app/update/update_lock_holder.h"
#include "app/update/update_texts.h"
#include "db/reference.h"
#include "net/download.h"
#include "net/list_request.h"
#include "net/net_texts.h"
#include "net/packet_list.h"
#include "net/proxy.h"
#include "net/server_address.h"
#include "settings/settings_target.h"
#include "update/check_record.h"
#include "update/local_packets.h"
#include "update/packet_engine.h"
#include "update/packet_file.h"
#include "util/paths.h"
#include "util/stop_signal.h"
#include "util/text.h"

namespace orv::app {

namespace {

// An installation failure the installer has already shown: the command just ends.
struct AlreadyReported {};

// The reference's record of the check: the server reached, or why not.
void NoteCheck(Database& db, const std::string& failure) {
    // Recording the check must not end the list request: any exception here is logged and
    // swallowed.
    try {
        if (failure.empty())
            RecordCheckSuccess(db);
        else
            RecordCheckFailure(db, failure);
    } catch (...) {
        LogSwallowed("запись о проверке обновлений");
    }
}

}  // namespace

// Each proxy field is copied as stored, the port included as text, with no checks here.
ProxySettings ProxyFromSettings(const SettingsTarget& settings) {
    ProxySettings p;
    p.use = settings.Flag(FlagControl::UseProxy);
    p.host = settings.Text(TextControl::ProxyHost);
    p.port = settings.Text(TextControl::ProxyPort);
    p.login = settings.Text(TextControl::ProxyLogin);
    p.pass = settings.Text(TextControl::ProxyPassword);
    return p;
}

InetUpdateWindow::InetUpdateWindow(OpenReference& reference, const RunMode& mode,
                                   const SettingsTarget& settings, DownloadWindow& download,
                                   YesNoDialog& yon, PacketInstaller& installer,
                                   InetUpdateHost* host, QWidget* parent)
    // Not "stay on top": the download, yes/no and engine windows it opens must come above it.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      reference_(reference),
      mode_(mode),
      settings_(settings),
      download_(download),
      yon_(yon),
      installer_(installer),
      host_(host) {
    setObjectName(QStringLiteral("frmInetUpd"));
    setWindowTitle(Q(kInetUpdateCaption));
    setMinimumSize(402, 186);
    resize(480, 300);

    packetList_ = new QTreeWidget(this);
    packetList_->setObjectName(QStringLiteral("lv"));
    // Columns are number, size in bytes and status; column 0 also carries the check box.
    packetList_->setColumnCount(3);
    packetList_->setHeaderLabels(
        {QStringLiteral("№ пакета"), QStringLiteral("Размер, байт"), QStringLiteral("Статус")});
    packetList_->setRootIsDecorated(false);
    packetList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    packetList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    packetList_->header()->setStretchLastSection(true);

    markAllButton_ = new QPushButton(QStringLiteral("Пометить все"), this);
    downloadButton_ = new QPushButton(QStringLiteral("Скачать и обновить..."), this);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    // autoDefault is off so none of the three buttons becomes the dialog's default button.
    for (QPushButton* b : {markAllButton_, downloadButton_, closeButton_})
        b->setAutoDefault(false);
    markAllButton_->setObjectName(QStringLiteral("Button1"));
    downloadButton_->setObjectName(QStringLiteral("Button4"));
    closeButton_->setObjectName(QStringLiteral("Button5"));
    auto* right = new QVBoxLayout;
    right->addWidget(markAllButton_);
    right->addWidget(downloadButton_);
    right->addStretch(1);
    right->addWidget(closeButton_);
    auto* top = new QHBoxLayout;
    top->addWidget(packetList_, 1);
    top->addLayout(right);

    statusBar_ = new QStatusBar(this);

    statusBar_->setObjectName(QStringLiteral("sb"));
    statusBar_->setSizeGripEnabled(false);
    statusText_ = new QLabel(statusBar_);
    statusText_->setObjectName(QStringLiteral("sbPanel0"));
    statusRight_ = new QLabel(statusBar_);
    statusRight_->setObjectName(QStringLiteral("sbPanel1"));
    statusRight_->setFixedWidth(100);
    statusBar_->addWidget(statusText_, 1);
    statusBar_->addPermanentWidget(statusRight_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 0);
    v->addLayout(top, 1);
    v->addWidget(statusBar_);

    // N1: Esc sets the abort flag (a list request still running stops at its next report).
    auto* N1 = new QAction(this);
    N1->setShortcut(Qt::Key_Escape);
    addAction(N1);
    connect(N1, &QAction::triggered, this, [this] { reject(); });

    // Single shot after 100 ms: the list request starts just after FormShow returns, and every
    // later request is started again explicitly.
    Timer1.setInterval(100);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(markAllButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(downloadButton_, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    // A check box clicked (or set) is a packet chosen or left out of the next run.
    connect(packetList_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) {
                const int row = packetList_->indexOfTopLevelItem(item);
                // showing_ is true while ListPackets or ShowMarks set the boxes from run_, so
                // those changes are not written back; only column-0 changes made outside them, by
                // the user, reach SetMarked.
                if (showing_ || column != 0 || row < 0)
                    return;
                run_.SetMarked(static_cast<std::size_t>(row), item->checkState(0) == Qt::Checked);
            });
}

void InetUpdateWindow::ReportError(const QString& text) {
    // With a host, the error goes to it; otherwise a box, parented to this window only while it is
    // visible.
    if (host_ != nullptr)
        host_->ReportError(text);
    else
        ShowErrorBox(isVisible() ? this : nullptr, text);
}

void InetUpdateWindow::ReportConnectionError(const QString& text) {
    if (host_ != nullptr)
        host_->ReportConnectionError(text);
    else
        QMessageBox::critical(isVisible() ? this : nullptr, QStringLiteral("Внимание"), text,
                              QMessageBox::Ok);
}

bool InetUpdateWindow::RunUnseen() {
    // A background run does not start while a session is open or when the lock cannot be taken; on
    // success it skips showing the window and goes straight to FormShow.
    if (session_ || !BeginSession(true))
        return false;
    FormShow();
    return true;
}

bool InetUpdateWindow::BeginSession(bool unseen) {
    if (session_)
        return false;
    // session_ is set before the lock attempt and cleared again if the lock throws, so a failed
    // attempt leaves no session behind.
    session_ = true;
    unseen_ = unseen;
    try {
        // Another process updating the same reference (orvanta-cli update) goes first.
        lock_ = HoldUpdateLock(reference_.Ref().Dir());
    } catch (const std::exception& e) {
        session_ = false;
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void InetUpdateWindow::EndSession() {
    // Resetting the holder releases the update lock, so another updater can take the reference.
    lock_.reset();
    session_ = false;
}

void InetUpdateWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Once the window is up: the packets on disk are offered over it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        if (!BeginSession(false)) {
            QDialog::reject();
            return;
        }
        FormShow();
    });
}

void InetUpdateWindow::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Only a visible session ends with the window; an unseen one ends in EndUnseenSession or after
    // a failed list request.
    if (session_ && !unseen_)
        EndSession();
}

void InetUpdateWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The left panel gets the bar's width minus the right panel's fixed 100, never below 0: a
    // 480-wide bar leaves 380.
    statusText_->setFixedWidth(std::max(statusBar_->width() - 100, 0));
}

void InetUpdateWindow::FormShow() {
    // Disk packets are offered before the list request; abort_ is cleared afterwards so an earlier
    // Esc does not stop the new request.
    installer_.CheckUpdateFiles();
    abort_ = false;
    Timer1.start();
    markAllButton_->setEnabled(true);
    downloadButton_->setEnabled(true);
    closeButton_->setText(QStringLiteral("Закрыть"));
    // ListPackets({}) empties both run_ and the tree until the request answers.
    ListPackets({});
}

void InetUpdateWindow::reject() {
    // The flag is read by the list request's progress callback, which stops the request at its
    // next report.
    abort_ = true;
    QDialog::reject();
}

void InetUpdateWindow::Status(const QString& text) {
    statusText_->setText(text);
    // repaint rather than update, so the text shows even while a request keeps the event loop
    // busy.
    statusBar_->repaint();
    if (host_ != nullptr)
        host_->ProgressLine(text);
}

void InetUpdateWindow::ListPackets(const std::vector<ServerPacket>& list) {
    run_.Reset(list);
    // QScopedValueRollback restores showing_ on return, so the itemChanged handler ignores both
    // the items being built here and the marks ShowMarks sets.
    const QScopedValueRollback<bool> showing(showing_, true);
    packetList_->clear();
    for (std::size_t i = 0; i < run_.Size(); ++i) {
        const ServerPacket& p = run_.At(i).listed;
        auto* item = new QTreeWidgetItem(packetList_);
        item->setText(0, QString::number(p.number));
        item->setText(1, Q(p.sizeText));
        item->setText(2, p.installed ? Q(kStatusInstalled) : QString());
        // The items become user-checkable here; their check states come from run_ in ShowMarks.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    ShowMarks();
}

void InetUpdateWindow::ShowMarks() {
    const QScopedValueRollback<bool> showing(showing_, true);
    for (std::size_t i = 0; i < run_.Size(); ++i)
        packetList_->topLevelItem(static_cast<int>(i))
            ->setCheckState(0, run_.At(i).marked ? Qt::Checked : Qt::Unchecked);
}

void InetUpdateWindow::Timer1Timer() {
    Timer1.stop();
    // With no server address, the status says so and the list buttons stay disabled until the next
    // FormShow enables them.
    if (UpdateServerAddress().empty()) {
        // Nobody named a server: say so where the list would be, and ask nobody.
        Status(Q(kNoServerStatus));
        statusText_->setToolTip(Q(kNoServerSet));
        markAllButton_->setEnabled(false);
        downloadButton_->setEnabled(false);
        return;
    }
    statusText_->setToolTip(QString());
    Status(Q(kStatusChecking));
    WaitCursor wait;
    requesting_ = true;
    markAllButton_->setEnabled(false);
    downloadButton_->setEnabled(false);
    // All three buttons are off while the request runs, because the progress callback processes
    // events and a click would otherwise be handled in the middle of the request.
    closeButton_->setEnabled(false);
    bool failed = false;
    QString badAnswer;
    try {
        Reference& ref = reference_.Ref();
        ListRequest request;
        request.url = UpdateServerAddress() + ListRequestPath(ClientIdentifier(ref.Db()));
        request.proxy = ProxyFromSettings(settings_);
        // Called with the bytes received so far; returning false abandons the request. abort_ is
        // cleared as it is used so the next request starts clean, and a non-zero StopSignal()
        // stops the request as well.
        request.onProgress = [this](std::int64_t received) {
            statusRight_->setText(Q(ListProgressText(received, expectedSize_)));
            // Keeps the window painted and lets Esc set the abort flag.
            QApplication::processEvents();
            if (abort_ || StopSignal() != 0) {
                abort_ = false;
                return false;
            }
            return true;
        };
        std::string answer;
        try {
            answer = FetchList(request);
        } catch (const ListRequestError& e) {
            // A failed request is recorded with its detail and rethrown, and the outer handler
            // turns it into the connection-error path.
            NoteCheck(ref.Db(), std::string(e.what()) + " (" + e.Detail() + ")");
            throw;
        }
        // Getting here means the server answered, which is recorded as a successful check even if
        // the answer turns out to be bad.
        NoteCheck(ref.Db(), {});
        std::set<int> installed;
        // Numbers of the packets the reference already has, so the server list can flag them as
        // installed.
        for (const PacketListItem& p : InitUpd(ref).packets)
            installed.insert(p.id);
        // A blank answer leaves the emptied list as it is and still ends at Ready.
        if (!Trim(answer).empty()) {
            // An answer that lists nothing is the server's fault, not "nothing new".
            const std::vector<ServerPacket> list = RequirePacketList(answer, installed);
            ListPackets(list);
        }
        Status(Q(kStatusReady));
    } catch (const ListRequestError&) {
        failed = true;
    } catch (const std::exception& e) {
        badAnswer = QString::fromUtf8(e.what());
    }
    requesting_ = false;
    statusRight_->clear();
    markAllButton_->setEnabled(true);
    downloadButton_->setEnabled(true);
    closeButton_->setEnabled(true);
    // A failed unseen run gives up its session here, because no later step of that run releases
    // it.
    if ((failed || !badAnswer.isEmpty()) && unseen_)
        EndSession();
    if (failed) {
        Status(Q(kServerConnectionFailed));
        ReportConnectionError(Q(kServerConnectionFailed));
        // A visible window closes after the error; an unseen one is not shown, so there is nothing
        // to close.
        if (isVisible())
            QDialog::reject();
        return;
    }
    if (!badAnswer.isEmpty()) {
        Status(badAnswer);
        ReportError(badAnswer);
        if (isVisible())
            QDialog::reject();
        return;
    }
    // Unattended: a good list goes straight on to download and install with the server's own
    // marks.
    if (mode_.Unattended())
        Button4Click();
}

void InetUpdateWindow::Button1Click() {
    // Marks every packet not yet installed and, when installed ones were left out, names them in
    // the status line.
    const std::vector<int> passed = run_.MarkAllNew();
    ShowMarks();
    if (!passed.empty())
        Status(Q(PassedOverNote(passed)));
}

void InetUpdateWindow::Button4Click() {
    try {
        DownloadAndInstallMarked();
    } catch (const AlreadyReported&) {
        EndUnseenSession();
        if (mode_.Unattended() && host_ != nullptr)
            host_->InstallEnded();
        return;
    } catch (const std::exception& e) {
        EndUnseenSession();
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    // Success: an unseen session is released first, then FinishRun ends the program or restarts
    // the list.
    EndUnseenSession();
    FinishRun();
}

void InetUpdateWindow::DownloadAndInstallMarked() {
    // With nothing listed, the thrown error is reported by Button4Click like any other.
    if (run_.Size() == 0)
        throw Error(kNoPackets);
    WaitCursor wait;
    // The cancel flag from an earlier run is cleared so ThrowIfStopped does not stop this run at
    // once.
    download_.ClearCancelled();
    run_.BeginRun();
    const Source source{UpdateServerAddress(), ClientIdentifier(reference_.Ref().Db())};
    // Every marked packet is fetched first, each in its own showing of the download window;
    // the installs follow, one by one.
    for (std::size_t i = 0; i < run_.Size(); ++i) {
        // Checked before each packet, so a cancelled download stops the loop before the next
        // fetch.
        ThrowIfStopped();
        PassOverIfInstalled(i);
        if (run_.At(i).marked)
            FetchPacket(i, source);
    }
    // Installs start only after every fetch; a cancel or a failed download throws before reaching
    // this line.
    ApplyPackets();
}

void InetUpdateWindow::ThrowIfStopped() {
    if (download_.Cancelled()) {
        Status(Q(kStatusStopped));
        // Thrown as an ordinary error, so Button4Click reports it.
        throw Error(kUpdateStopped);
    }
}

void InetUpdateWindow::PassOverIfInstalled(std::size_t i) {
    // Marked by hand: installing it again would refuse, and stop the run there.
    if (!run_.PassOverInstalled(i))
        return;
    ShowMarks();
    Status(Q(PassedOverNote(run_.PassedOver())));
}

void InetUpdateWindow::FetchPacket(std::size_t i, const Source& source) {
    // Repaints so the list and status are current before a question or the download window appears
    // over them.
    repaint();
    const int number = run_.At(i).listed.number;
    expectedSize_ = run_.At(i).listed.size;
    const std::string path = PacketFilePath(reference_.Ref().Dir(), number);
    // A copy already at the packet's path is checked first and set aside when damaged, so the
    // second FileExists test sees only an intact copy.
    if (FileExists(path))
        SetDamagedCopyAside(path, number);
    // Unattended runs install an intact copy without asking; otherwise the yes/no dialog decides.
    if (FileExists(path) && InstallCopyOnDisk(number))
        InstallFromDisk(i, path);
    // InstalledFromDisk unmarks the packet, so this downloads only when there was no usable copy
    // or the user declined it.
    if (run_.At(i).marked)
        Download(i, source, path);
}

void InetUpdateWindow::SetDamagedCopyAside(const std::string& path, int number) {
    // A damaged copy would fail on every run: kept aside, the packet is fetched again.
    const std::string damage = PacketFileDamage(path, number);
    if (damage.empty())
        return;
    orv::SetDamagedPacketAside(path);
    const QString damaged = Q(DamagedPacketNote(number, damage));
    Status(damaged);
    if (!mode_.Unattended())
        QMessageBox::warning(this, Q(kInetUpdateCaption), damaged);
}

bool InetUpdateWindow::InstallCopyOnDisk(int number) {
    if (mode_.Unattended())
        return true;
    yon_.SetMessage(Q(AlreadyDownloadedText(number)), Q(kInstallNowQuestion));
    // Only an answer of 1 installs the copy; any other value of Ask leaves the packet marked for
    // download.
    return yon_.Ask() == 1;
}

void InetUpdateWindow::InstallFromDisk(std::size_t i, const std::string& path) {
    Status(Q(InstallingStatus(run_.At(i).listed.number)));
    const bool ok = installer_.Install(path);
    run_.InstallEnded(i, ok);
    // A failed install is left to the installer's own report, and the run ends through
    // AlreadyReported.
    if (!ok)
        throw AlreadyReported{};
    run_.InstalledFromDisk(i);
    ShowMarks();
}

DownloadRequest InetUpdateWindow::PacketRequest(const Source& source, int number,
                                                const std::string& path) const {
    DownloadRequest request;
    request.object = PacketRequestPath(source.client, number);
    request.url = source.server + request.object;
    // The transfer is written to upd.pckt in the reference folder; finalFile is the packet's own
    // path.
    request.tempFile = reference_.Ref().FilePath("upd.pckt");
    request.finalFile = path;
    // expectedSize_ was set by FetchPacket for this packet just before.
    request.expectedSize = expectedSize_;
    request.packet = number;
    // With no proxy the download takes the system's configured access.
    request.proxy = ProxyFromSettings(settings_);
    return request;
}

void InetUpdateWindow::Download(std::size_t i, const Source& source, const std::string& path) {
    const int number = run_.At(i).listed.number;
    Status(Q(DownloadingStatus(number)));
    const DownloadRequest request = PacketRequest(source, number, path);
    download_.setWindowTitle(Q(DownloadWindowCaption(number)));
    try {
        download_.DownloadFile(request);
        // Unattended runs wait without showing the download window.
        download_.Wait(mode_.Unattended());
    } catch (const std::exception&) {
        // The packets fetched before the failing one are still installed.
        run_.DownloadFailed(i);
        ShowMarks();
        // Earlier downloads are installed before the error goes on; if one of those installs
        // fails, AlreadyReported replaces the download error.
        ApplyPackets();
        throw;
    }
    // A cancel returns normally from Wait with Cancelled() set; this turns it into the stopped
    // error before the packet counts as downloaded.
    ThrowIfStopped();
    run_.Downloaded(i);
    if (host_ != nullptr)
        host_->ProgressLine(download_.ProgressText());
    // Last() is null only before the first transfer; the log note carries its bytes and seconds.
    if (host_ != nullptr && download_.Last() != nullptr)
        host_->Note(DownloadedNote(*download_.Last()));
}

void InetUpdateWindow::EndUnseenSession() {
    if (unseen_)
        EndSession();
}

void InetUpdateWindow::FinishRun() {
    // Unattended runs end the program through the host; a visible window requests the list again
    // after 100 ms so the new statuses show.
    if (mode_.Unattended()) {
        if (host_ != nullptr)
            host_->EndProgram();
        return;
    }
    Timer1.start();
    repaint();
}

int InetUpdateWindow::NewestListed() const {
    return run_.Newest();
}

void InetUpdateWindow::ApplyPackets() {
    const std::string dir = reference_.Ref().Dir();
    // Installs go in list order; the first failure throws and leaves the later packets
    // uninstalled.
    for (const std::size_t i : run_.ToInstall()) {
        const int number = run_.At(i).listed.number;
        Status(Q(InstallingStatus(number)));
        const bool ok = installer_.Install(PacketFilePath(dir, number));
        run_.InstallEnded(i, ok);
        if (!ok)
            throw AlreadyReported{};
        Status(Q(InstalledStatus(number)));
    }
    if (host_ != nullptr)
        host_->ShowStatus(Q(kStatusReady));
}

}  // namespace orv::app
