/*
 * Turns messages from the partner mailbox into actions on the main window through PartnerHost, and
 * sends replies back. Receive passes the bytes to PartnerLink and, when they are accepted, arms a
 * 100 ms single-shot timer. tmGoTimer then reads the link's latest text, shows it in the filter
 * box, searches, and raises the window. Send builds a reply from the host's payload and writes it
 * to the mailbox the link names.
 */
#include "app/partner/partner_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "db/dataset.h"
#include "search/forgiving_search.h"
#include "util/error.h"

namespace orv::app {

PartnerController::PartnerController(PartnerHost& host, QObject* parent)
    : QObject(parent), host_(host), mailbox_(this) {
    tmGo_.setInterval(100);
    tmGo_.setSingleShot(true);
    connect(&tmGo_, &QTimer::timeout, this, &PartnerController::tmGoTimer);
    connect(&mailbox_, &PartnerMailbox::messageArrived, this, &PartnerController::Receive);
}

bool PartnerController::Listen(const QString& mailbox) {
    return mailbox_.Listen(mailbox);
}

void PartnerController::Receive(const QByteArray& caption) {
    if (!link_.Receive(std::string_view(caption.constData(), static_cast<size_t>(caption.size()))))
        return;
    // A burst of requests is carried out once, with the last one.
    if (!tmGo_.isActive())
        tmGo_.start();
}

void PartnerController::tmGoTimer() {
    QString text = QString::fromStdString(link_.Text());
    // A text of 1500 characters reaches the filter box and the search as its first 1000.
    if (text.size() > kMaxTextChars)
        text.truncate(kMaxTextChars);
    host_.SwitchToList();
    host_.ResetSelection();
    host_.SetFilterText(text);
    bool lookup = true;
    // A text that finds nothing is taken as the name it probably meant.
    std::optional<NameSuggestion> meant;
    // Only a selection request filters by name first. When that leaves qMain closed or empty and
    // names are available, the single best suggestion is filtered instead.
    if (link_.PendingCode() == kPartnerSelectionCode) {
        try {
            host_.FilterByName(text);
            const DataSet& list = host_.ListDataSet();
            const NameMatcher* names = host_.Names();
            if ((!list.Active() || list.IsEmpty()) && names != nullptr) {
                std::vector<NameSuggestion> best = SuggestNames(*names, text.toStdString(), 1);
                if (!best.empty()) {
                    meant = std::move(best.front());
                    host_.FilterByName(QString::fromStdString(meant->name));
                }
            }
        } catch (const Error&) {
            lookup = false;  // the name filter has reported it; no lookup then
        }
    }
    if (lookup) {
        // The cursor is restored on both paths, and an exception from ESearch still propagates
        // after the restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PartnerSearchResult r;
        try {
            r = ESearch(host_.ListDataSet(), host_.NameColumn().toStdString(),
                        meant ? meant->name : text.toStdString(), meant ? nullptr : host_.Names());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // A suggestion made by ESearch takes precedence over one made above.
        if (r.meant)
            meant = std::move(r.meant);
        host_.ShowCurrentDescription();
        // A meant name replaces the typed text in the box, and the status reports it instead of
        // "not found".
        if (meant) {
            const QString name = QString::fromStdString(meant->name);
            host_.SetFilterText(name);
            host_.ShowStatus(QString::fromStdString(ShownForStatus(meant->name)));
        } else if (r.notFound) {
            host_.ShowStatus(QStringLiteral("Препарат не найден!"));
        }
    }
    BringToFront();
    host_.FocusFilterBox();
    emit requestCarriedOut();
}

void PartnerController::BringToFront() {
    QWidget* w = host_.Window();
    if (w == nullptr)
        return;
    if (w->isMinimized()) {
        w->showNormal();
    } else {
        w->show();
    }
    w->raise();
    w->activateWindow();
}

// Nothing is sent until a request has linked a partner, or when the host has no payload, in which
// case it has already reported why.
void PartnerController::Send(int code) {
    if (!link_.Linked())
        return;
    const std::optional<QString> payload = host_.ReplyPayload();
    if (!payload)
        return;
    const std::string bytes = PartnerLink::Reply(code, payload->toStdString());
    SendToMailbox(QString::fromStdString(link_.PartnerMailbox()),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace orv::app
