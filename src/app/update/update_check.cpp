/*
 * UpdateCheck works in two steps. checkup asks the server for the newest packet number and returns
 * 0, with the reason in `failure`, when the check fails. Arm starts the one-second single-shot
 * checku timer, whose handler checkuTimer refreshes the last installed number and decides what
 * happens next. It either offers the update or runs it unseen, ends a background run with a code,
 * or offers the settings after a failed check. With a null host the decision opens nothing.
 */
#include "app/update/update_check.h"

#include <QMessageBox>

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/update/inet_update_window.h"
#include "app/update/update_check_host.h"
#include "app/update/update_texts.h"
#include "net/list_request.h"
#include "net/net_texts.h"
#include "net/server_address.h"
#include "settings/settings_target.h"
#include "update/packet_engine.h"

namespace orv::app {

UpdateCheck::UpdateCheck(OpenReference& reference, const RunMode& mode, PacketNumbers& numbers,
                         const SettingsTarget& settings, UpdateCheckHost* host, QObject* parent)
    : QObject(parent),
      reference_(reference),
      mode_(mode),
      numbers_(numbers),
      settings_(settings),
      host_(host) {
    checku.setInterval(1000);
    checku.setSingleShot(true);
    connect(&checku, &QTimer::timeout, this, [this] { checkuTimer(); });
}

int UpdateCheck::checkup() {
    // A pending decision is cancelled here; it runs again only after a new Arm.
    checku.stop();
    failure.clear();
    try {
        const NewestCheck check = CheckNewest(UpdateServerAddress(), ProxyFromSettings(settings_));
        // A check that returns without throwing can still carry a failure text.
        failure = check.failure;
        return check.newest;
    } catch (const std::exception& e) {
        failure = e.what();
        return 0;
    }
}

void UpdateCheck::Arm() {
    checku.start();
}

void UpdateCheck::checkuTimer() {
    checku.stop();
    // With no server set there is nothing to check, and so no failed check to report.
    const bool checkOn =
        settings_.Flag(FlagControl::CheckUpdates) && !UpdateServerAddress().empty();
    if (reference_.HasReference()) {
        try {
            // If reading the reference fails, the previous lastPacket stays, and the failure is
            // only logged.
            numbers_.lastPacket = InitUpd(reference_.Ref()).lastInstalled;
        } catch (...) {
            LogSwallowed("номер последнего установленного пакета");
        }
    }
    // Example: lastPacket 41, newestPacket 43, checks on and a server set leads to the offer. A
    // failed check leaves newestPacket 0, which is never above lastPacket, so the code falls
    // through.
    if (numbers_.lastPacket < numbers_.newestPacket && checkOn) {
        if (mode_.background) {
            if (host_ != nullptr)
                host_->RunUnseen();
        } else if (QMessageBox::question(dialogParent, QStringLiteral("Обновление"),
                                         QString::fromUtf8(kNewPacketsQuestion),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            if (host_ != nullptr)
                host_->OpenUpdate();
        }
        return;
    }
    if (mode_.background) {
        // A check that failed leaves the reference stale: the scheduler must see a failure.
        if (host_ != nullptr)
            host_->EndBackgroundRun(numbers_.newestPacket == 0 && checkOn ? 1 : 0);
        return;
    }
    // In the foreground, a failed check asks whether to open the settings, where the server can be
    // corrected.
    if (numbers_.newestPacket == 0 && checkOn &&
        QMessageBox::question(dialogParent, QStringLiteral("Обновление"),
                              QString::fromUtf8(kCheckFailedQuestion),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        if (host_ != nullptr)
            host_->OpenSettings();
    }
}

}  // namespace orv::app
