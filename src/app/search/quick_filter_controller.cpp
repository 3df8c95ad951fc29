/*
 * Connects the filter box to the search core. Typing arms a 200 ms timer; on each tick
 * filterDelay_ decides whether a forgiving locate runs in the active list. Enter, the select
 * button and the menu entry points run core commands through Run, which sets the wait cursor,
 * tells the host when the list was reopened or left closed, and then hands the CommandResult to
 * Show. Show applies, in order, the highlight settings, a message box, the redraw, the list tab,
 * the status, the box text and the name suggestions. The searches get the suggestion names through
 * NameSourceFn, which reads them lazily from names_.
 */
#include "app/search/quick_filter_controller.h"
#include "search/quick_filter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QMessageBox>

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/wait_cursor.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_host.h"
#include "app/search/filter_panel.h"
#include "app/search/suggestion_popup.h"
#include "db/reference.h"
#include "search/analogues.h"
#include "search/command_result.h"
#include "search/forgiving_search.h"
#include "search/open_preparation.h"

namespace orv::app {

QuickFilterController::QuickFilterController(ProgramState& state, FilterPanel* panel,
                                             FilterHost& host, QWidget* window)
    : QObject(window),
      state_(state),
      panel_(panel),
      host_(host),
      window_(window),
      suggestions_(new SuggestionPopup(panel->Box(), window)) {
    // The packet runs of this program announce themselves (NamesChanged).
    names_.WatchOtherConnectionsOnly(true);
    // The timer repeats every 200 ms while it runs; only DelayTimer stops it, once filterDelay_
    // lets a locate through.
    delay_.setInterval(200);
    connect(&delay_, &QTimer::timeout, this, &QuickFilterController::DelayTimer);
    FilterEdit* box = panel_->Box();
    connect(box, &QLineEdit::textChanged, this, &QuickFilterController::edFilterChange);
    connect(box, &FilterEdit::enterReleased, this, &QuickFilterController::edFilterEnter);
    // Emptying the box by Ctrl is no search: the list stays on the preparation shown.
    connect(box, &FilterEdit::ctrlTapped, this, [this] { SetBoxQuietly(QString()); });
    connect(box, &FilterEdit::movingKeyPressed, this, &QuickFilterController::FocusActiveGrid);
    connect(suggestions_, &SuggestionPopup::taken, this, &QuickFilterController::TakeSuggestion);
}

const NameMatcher* QuickFilterController::Names() {
    const NameMatcher* matcher = nullptr;
    // matcher is set only when a reference is open and Matcher returns; otherwise it stays nullptr
    // and the searches fall back to exact matching.
    Quietly("чтение наименований для подсказок", [&] {
        if (state_.HasReference())
            matcher = &names_.Matcher(state_.Ref());
    });
    return matcher;
}

NameSource QuickFilterController::NameSourceFn() {
    // The lambda calls Names at each use, so a command always gets the current matcher, even one
    // rebuilt after NamesChanged.
    return [this] { return Names(); };
}

void QuickFilterController::NamesChanged() {
    // Rebuilt right away, so the next search does not pay for the read.
    names_.Invalidate();
    Names();
}

void QuickFilterController::SetBoxQuietly(const QString& text) {
    panel_->Box()->setText(text);
    // The stop must follow setText, because setText's textChanged has just started the timer.
    delay_.stop();
}

void QuickFilterController::Status(const QString& text) {
    host_.ShowStatus(text);
}

void QuickFilterController::Show(const CommandResult& r) {
    if (r.highlightSearchWords)
        state_.highlightSearchWords = *r.highlightSearchWords;
    if (r.highlightForms)
        state_.highlightForms = *r.highlightForms;
    else if (r.highlightSearchWords)
        state_.highlightForms.clear();
    if (r.message) {
        const QString title =
            r.message->title.empty() ? AppTitle() : QString::fromStdString(r.message->title);
        const QString text = QString::fromStdString(r.message->text);
        if (r.message->icon == MessageBoxText::Icon::Exclamation)
            QMessageBox::warning(window_, title, text, QMessageBox::Ok);
        else
            QMessageBox::information(window_, title, text, QMessageBox::Ok);
    }
    if (r.redraw)
        host_.ShowCurrentDescription();
    if (r.showListPage)
        host_.ShowListTabQuietly();
    if (r.status) {
        Status(QString::fromStdString(*r.status));
    } else if (r.statusBeforeCount) {
        const QString text = QString::fromStdString(*r.statusBeforeCount);
        // The count is known only once the host has counted the rows, so the status is written in
        // the callback, e.g. text + "42".
        host_.WhenCounted([this, text](int rows) { Status(text + QString::number(rows)); });
    }
    if (r.filterText)
        SetBoxQuietly(QString::fromStdString(*r.filterText));
    if (!r.suggestions.empty())
        suggestions_->Offer(r.suggestions);
}

void QuickFilterController::Run(bool hourglass, const std::function<CommandResult()>& command) {
    Reference& ref = state_.Ref();
    CommandResult result;
    {
        // The cursor is restored when the block ends, before Show opens any message box.
        std::optional<WaitCursor> wait;
        if (hourglass)
            wait.emplace();
        bool listChanged = false;
        // OnExit runs also when the command throws: listChanged then stays false, but a list left
        // inactive by the failure still makes the views follow.
        OnExit follow([&] {
            if (listChanged || !ref.qMain.Active())
                host_.ListReopened();
        });
        result = command();
        listChanged = result.listChanged;
    }
    Show(result);
}

void QuickFilterController::edFilterChange() {
    filterDelay_.Changed();
    // A running timer is left alone, so continuous typing does not push the next tick further
    // back.
    if (!delay_.isActive())
        delay_.start();  // a running period is not restarted
}

void QuickFilterController::DelayTimer() {
    if (!filterDelay_.Tick())
        return;
    delay_.stop();
    DataSet* active = host_.ActiveDataSet();
    // With no active list the timer is already stopped, so the typed text is simply not located.
    if (!active)
        return;
    const CommandResult r = LocateForgiving(*active, state_.NameColumn(), NameSourceFn(),
                                            panel_->Box()->text().toStdString());
    // The cursor is followed before Show, so a redraw in Show describes the located row.
    if (r.redraw)
        host_.FollowCursor();
    Show(r);
}

void QuickFilterController::edFilterEnter() {
    delay_.stop();  // the search replaces the locate that was due: its status stays
    DataSet* active = host_.ActiveDataSet();
    if (!active)
        return;
    const std::string text = panel_->Box()->text().toStdString();
    const bool universal = panel_->UniversalSearch();
    auto status = [this](const std::string& s) { Status(QString::fromStdString(s)); };
    // The lambda captures locals by reference; this is safe only because Run calls it before
    // returning.
    Run(true, [&] {
        return FilterEnterForgiving(state_.Ref(), NameSourceFn(), text, universal, *active, status);
    });
}

void QuickFilterController::sbFilterClick() {
    const std::string text = panel_->Box()->text().toStdString();
    const bool universal = panel_->UniversalSearch();
    auto status = [this](const std::string& s) { Status(QString::fromStdString(s)); };
    Run(true, [&] { return SubmitFilter(state_.Ref(), text, universal, status); });
}

void QuickFilterController::FilterTableName(const QString& text) {
    const std::string t = text.toStdString();
    Run(true, [&] { return orv::FilterTableName(state_.Ref(), t); });
}

void QuickFilterController::FilterTableSynonim() {
    const std::string text = panel_->Box()->text().toStdString();
    auto status = [this](const std::string& s) { Status(QString::fromStdString(s)); };
    Run(true, [&] { return orv::FilterTableSynonim(state_.Ref(), text, status); });
}

void QuickFilterController::N15Click() {
    DataSet* active = host_.ActiveDataSet();
    if (!active)
        return;
    // Runs without the hourglass.
    Run(false, [&] { return orv::N15Click(state_.Ref(), *active); });
}

void QuickFilterController::SpeedButton1Click() {
    Run(false, [&] { return ShowAll(state_.Ref()); });
}

void QuickFilterController::FilterTableAnalogues() {
    DataSet* active = host_.ActiveDataSet();
    if (!active)
        return;
    Run(true, [&] { return orv::FilterTableAnalogues(state_.Ref(), *active); });
}

void QuickFilterController::OpenPreparation(long long id) {
    // The page shows the list's row: the list tab comes first.
    if (host_.TreeActive())
        host_.ShowListTabQuietly();
    Run(false, [&] { return orv::OpenPreparation(state_.Ref(), id); });
}

void QuickFilterController::TakeSuggestion(const NameSuggestion& name) {
    if (host_.TreeActive())
        host_.ShowListTabQuietly();
    // The box takes the focus before the command runs, so typing continues there.
    panel_->Box()->setFocus();
    Run(false, [&] { return orv::TakeSuggestion(state_.Ref(), name); });
}

void QuickFilterController::TypeIntoBox(const QString& text) {
    FilterEdit* box = panel_->Box();
    box->setFocus();
    // Unlike SetBoxQuietly, setText here fires textChanged, so the appended letters start a
    // locate. end(false) puts the cursor after them without selecting.
    box->setText(box->text() + text);
    box->end(false);
}

void QuickFilterController::ClearBox() {
    SetBoxQuietly(QString());
    panel_->Box()->setFocus();
}

void QuickFilterController::FocusActiveGrid() {
    host_.FocusActiveGrid();
}

}  // namespace orv::app
