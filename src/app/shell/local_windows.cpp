/*
 * Creates the settings dialog, the packet run, update and statistics windows, and the extended
 * search dialog and page once, all parented to the main window, and serves as their host. Calls
 * from those windows go through here to the program state (highlighting, totals, packet numbers,
 * flags) or to the main window's lists, filter, counter and description. The main window's menu
 * commands come in through OpenSettings, OpenExtSearchDialog, OpenUpdateWindow and OpenPacketList.
 * The internet update's host is linked later by SetRunHost. Until then runHost_ is null and the
 * paths that need it fall back or are skipped.
 */
#include "app/shell/local_windows.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/run_reported.h"
#include "app/display/description_controller.h"
#include "app/lists/lists_controller.h"
#include "app/lists/record_counter.h"
#include "app/search/extended_search_dialog.h"
#include "app/search/extended_search_page.h"
#include "app/search/quick_filter_controller.h"
#include "app/search/search_commands.h"
#include "app/settings/dialog_settings_target.h"
#include "app/shell/main_window.h"
#include "app/shell/own_windows.h"
#include "app/update/packet_core.h"
#include "app/update/packet_run_window.h"
#include "app/update/packet_stats_window.h"
#include "app/update/update_window.h"
#include "settings/settings_store.h"
#include "update/check_record.h"
#include "update/local_packets.h"

namespace orv::app {

LocalWindows::LocalWindows(ProgramState& state, MainWindow& main, SettingsTarget& look)
    : state_(state), main_(main) {
    // The settings dialog comes first, because target_ wraps it together with `look` and cannot be
    // built before it.
    settingsDialog = new SettingsDialog(*this, &main);
    target_ = std::make_unique<DialogSettingsTarget>(*settingsDialog, look);
    // The packet run window must exist before the update window, which takes it by reference.
    engine = new PacketRunWindow(*this, &main);
    updateWindow = new UpdateWindow(*this, *engine, &main);
    statsWindow = new PacketStatsWindow(*this, &main);
    searchDialog = new ExtendedSearchDialog(*this, &main);

    // The page is embedded in the main window's extended search tab, through a scroll area rather
    // than directly in the tab's layout.
    page = new ExtendedSearchPage(*this, main.tsFindEx());
    auto* layout = new QVBoxLayout(main.tsFindEx());
    layout->setContentsMargins(0, 0, 0, 0);
    // The form keeps its size; a tab smaller than the form scrolls.
    auto* scroll = new QScrollArea(main.tsFindEx());
    scroll->setObjectName(QStringLiteral("tsFindExScroll"));
    // A resizable scroll widget lets the page stretch when the tab is larger than the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    layout->addWidget(scroll);
    // The tab command focuses the page: the name criterion takes it.
    main.tsFindEx()->setFocusProxy(page);

    // Each separate window is registered in the main window's own-window list. The page is not,
    // because it sits inside a tab.
    for (QWidget* w : std::initializer_list<QWidget*>{settingsDialog, engine, updateWindow,
                                                      statsWindow, searchDialog})
        main.ownWindows()->Register(w);
}

void LocalWindows::OpenSettings(int pageIndex) {
    // The check period and the overdue days live in the settings table beside the controls'
    // keys; they are read before and written after the dialog.
    Database* db = state_.HasReference() ? &state_.Ref().Db() : nullptr;
    // Without an open reference, db stays null. The dialog keeps whatever values it already held,
    // and nothing is written back.
    if (db != nullptr) {
        settingsDialog->SetCheckPeriodHoursShown(CheckPeriodHours(*db));
        settingsDialog->SetOverdueDaysShown(OverdueDays(*db));
    }
    const int result = settingsDialog->Open(static_cast<SettingsDialog::Page>(pageIndex));
    // Cancel, or having no reference, ends here. An accepted dialog writes both values inside one
    // RunReported call made with the dialog.
    if (result != QDialog::Accepted || db == nullptr)
        return;
    RunReported(settingsDialog, [&] {
        SetCheckPeriodHours(*db, settingsDialog->CheckPeriodHoursShown());
        SetOverdueDays(*db, settingsDialog->OverdueDaysShown());
    });
    // The run host, once linked, is told the period shown in the accepted dialog.
    if (runHost_ != nullptr)
        runHost_->CheckPeriodChanged(settingsDialog->CheckPeriodHoursShown());
}

void LocalWindows::OpenExtSearchDialog() {
    OpenExtendedSearchDialog(*this, *searchDialog);
}

void LocalWindows::OpenUpdateWindow() {
    // The update window runs modally. When it closes, the packets are read again, so the page and
    // the state see any change made while it was open.
    updateWindow->exec();
    RefreshPackets(*this);
}

void LocalWindows::OpenPacketList() {
    statsWindow->Open();
}

LocalWindows::~LocalWindows() = default;

SettingsTarget& LocalWindows::Target() {
    return *target_;
}

void LocalWindows::PacketStatistics() {
    // Collects packet statistics from the current reference and publishes only their upd part to
    // this host.
    PublishPackets(*this, CollectPacketStatistics(Ref()).upd);
}

Reference& LocalWindows::Ref() {
    return state_.Ref();
}

void LocalWindows::ShowStatus(const QString& text) {
    main_.ShowStatus(text);
}

void LocalWindows::ListReopened() {
    main_.lists()->ListReopened();
}

void LocalWindows::RowsChanged() {
    // Read again now, not at the next keystroke; a failure leaves a log line, and the searches
    // stay the exact ones until the names can be read.
    main_.filter()->NamesChanged();
}

void LocalWindows::SetHighlightSearchWords(bool on) {
    state_.highlightSearchWords = on;
}

void LocalWindows::SetHighlightForms(std::vector<std::string> forms) {
    state_.highlightForms = std::move(forms);
}

void LocalWindows::ShowCurrentDescription() {
    main_.description()->gbAllClick();
}

QWidget* LocalWindows::Window() {
    return &main_;
}

void LocalWindows::SetListAttached(bool attached) {
    main_.lists()->SetListAttached(attached);
}

void LocalWindows::SetRecordCounterPaused(bool paused) {
    main_.counter()->SetPaused(paused);
}

// The page's packet choices and the stored last installed number are updated together.
void LocalWindows::PacketsChanged(const QStringList& entries, int lastInstalled) {
    page->SetPacketEntries(entries);
    state_.lastPacket = lastInstalled;
}

void LocalWindows::SetTotalPreparations(int total) {
    state_.totalPreparations = total;
}

int LocalWindows::TotalPreparations() const {
    return state_.totalPreparations;
}

int LocalWindows::LastInstalledPacket() const {
    return state_.lastPacket;
}

int LocalWindows::NewestAvailablePacket() const {
    return state_.newestPacket;
}

bool LocalWindows::BackgroundMode() const {
    return state_.background;
}

bool LocalWindows::Unattended() const {
    return state_.Unattended();
}

void LocalWindows::SetRunHost(UpdateRunHost* host) {
    runHost_ = host;
    // The engine window gets the same host, so both follow one link.
    engine->SetRunHost(host);
}

void LocalWindows::OpenInternetUpdate() {
    if (runHost_ != nullptr) {
        runHost_->OpenInternetUpdate();
        return;
    }
    // Without a run host, the request ends in this notice shown over the update window.
    QMessageBox::information(updateWindow, QStringLiteral("Обновление"),
                             QStringLiteral("Обновление из Интернета пока недоступно."));
}

void LocalWindows::LoadSettings() {
    // With no settings store there is nothing to load or save. target_ carries both the dialog's
    // values and the look's values.
    if (state_.settings)
        state_.settings->LoadSettings(*target_);
}

void LocalWindows::SaveSettings() {
    if (state_.settings)
        state_.settings->SaveSettings(*target_);
}

QFont LocalWindows::ListFont() const {
    return main_.lists()->ListFont();
}

void LocalWindows::SetListFont(const QFont& font) {
    main_.lists()->SetListFont(font);
}

QColor LocalWindows::ListColor() const {
    return main_.lists()->ListColour();
}

void LocalWindows::SetListColor(const QColor& color) {
    main_.lists()->SetListColour(color);
}

}  // namespace orv::app
