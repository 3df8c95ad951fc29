#include "app/shell/main_partner_host.h"

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/display/description_controller.h"
#include "app/lists/lists_controller.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/search/quick_filter_controller.h"
#include "app/shell/main_window.h"
#include "db/reference.h"
#include "util/error.h"
#include "util/text.h"

namespace orv::app {

void MainPartnerHost::SwitchToList() {
    w_.lists()->ShowListTabQuietly();
}

void MainPartnerHost::ResetSelection() {
    w_.filter()->N15Click();
}

void MainPartnerHost::SetFilterText(const QString& text) {
    // The request's own lookup places the list; a locate of the box text due a moment later
    // could move it elsewhere (a first word, a likely name) and leave box, list and page apart.
    w_.filter()->SetBoxQuietly(text);
}

void MainPartnerHost::FilterByName(const QString& text) {
    try {
        w_.filter()->FilterTableName(text);
    } catch (const std::exception& e) {
        ShowErrorBox(&w_, QString::fromUtf8(e.what()));
        throw Error(e.what());
    }
}

DataSet& MainPartnerHost::ListDataSet() {
    return w_.State().Ref().qMain;
}

QString MainPartnerHost::NameColumn() const {
    return QString::fromStdString(w_.State().NameColumn());
}

void MainPartnerHost::ShowCurrentDescription() {
    w_.lists()->FollowList();
    w_.description()->gbAllClick();
}

void MainPartnerHost::ShowStatus(const QString& text) {
    w_.ShowStatus(text);
}

std::optional<QString> MainPartnerHost::ReplyPayload() {
    FilterEdit* box = w_.pnFilter()->Box();
    if (box->hasFocus() && !Trim(box->text().toStdString()).empty())
        return box->text();
    // A group is no preparation: the ordering program would take its name for one.
    if (w_.lists()->TreeActive() && w_.lists()->CurrentTreeId() <= 0) {
        w_.ShowStatus(QStringLiteral("Выберите препарат: группа в программу заказа не передаётся"));
        return std::nullopt;
    }
    // The preparation on the page, which the list's row may have left (Shift+F1 moves the
    // list and keeps the page).
    std::optional<QString> shown = w_.description()->ShownName();
    if (!shown || shown->trimmed().isEmpty()) {
        w_.ShowStatus(QStringLiteral("Выберите препарат"));
        return std::nullopt;
    }
    return shown;
}

QWidget* MainPartnerHost::Window() {
    return &w_;
}

const NameMatcher* MainPartnerHost::Names() {
    return w_.filter()->Names();
}

void MainPartnerHost::FocusFilterBox() {
    w_.pnFilter()->Box()->setFocus();
}

}  // namespace orv::app
