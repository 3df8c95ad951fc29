/*
 * Keeps the user's history and favourites. Both are read from settings on first use, have entries
 * missing from the reference database dropped, and are written back after each change. A page
 * shown is added to history only when a one-second single-shot timer fires. Each new page restarts
 * the timer, so pages passed through quickly leave no entry, while printing records a page at
 * once. Every public path calls Load first and opens preparations through the host's
 * OpenPreparation. The list windows index rows in the same order as history_ and favourites_,
 * which OpenHistoryEntry and OpenFavourite then index.
 */
#include "app/bookmarks/bookmarks_controller.h"

#include <QDateTime>

#include "app/bookmarks/bookmark_list_window.h"
#include "app/bookmarks/bookmarks_host.h"
#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "util/inn_key.h"

namespace orv::app {

// Parented to the window, so the controller and its timer are destroyed with it.
BookmarksController::BookmarksController(ProgramState& state, BookmarksHost& host, QWidget* window)
    : QObject(window), state_(state), host_(host), window_(window) {
    visit_.setSingleShot(true);
    visit_.setInterval(1000);
    // The timeout visits whatever pending_ holds when it fires, which is the last page shown.
    connect(&visit_, &QTimer::timeout, this, [this] { Visit(pending_); });
}

// Loads at most once, and only once settings and a reference exist; until then the lists stay
// empty and a later call retries. When DropMissing reports a change, the trimmed list is saved at
// once.
void BookmarksController::Load() {
    if (loaded_ || !state_.settings || !state_.HasReference())
        return;
    loaded_ = true;
    history_ = LoadHistory(*state_.settings);
    favourites_ = LoadFavourites(*state_.settings);
    if (history_.DropMissing(state_.Ref().Db()))
        SaveHistoryNow();
    if (favourites_.DropMissing(state_.Ref().Db()))
        SaveFavouritesNow();
}

const History& BookmarksController::LoadedHistory() {
    Load();
    return history_;
}

const Favourites& BookmarksController::LoadedFavourites() {
    Load();
    return favourites_;
}

void BookmarksController::SaveHistoryNow() {
    if (state_.settings)
        SaveHistory(*state_.settings, history_);
}

void BookmarksController::SaveFavouritesNow() {
    if (state_.settings)
        SaveFavourites(*state_.settings, favourites_);
}

void BookmarksController::Status(const QString& text) {
    host_.ShowStatus(text);
}

// Looks up a single name and takes the first result. ToggleFavourite treats an empty name as a
// preparation that is gone.
QString BookmarksController::NameOf(long long id) {
    const auto names = PreparationNames(state_.Ref().Db(), {id}, state_.NameColumn());
    return QString::fromStdString(CutQuoted(names.front()));
}

// shown_ changes at once, so ToggleFavourite acts on the page on screen even before its visit is
// recorded.
void BookmarksController::PageShown(long long id) {
    shown_ = id;
    pending_ = id;
    visit_.start();
}

void BookmarksController::Printed(long long id) {
    Visit(id);
}

// Ids of zero or below mean no preparation and are ignored. History is written only when Add
// returns true.
void BookmarksController::Visit(long long id) {
    if (id <= 0)
        return;
    // Bookkeeping of the user's reading must never interrupt it.
    Quietly("запись в историю просмотра", [&] {
        Load();
        if (history_.Add(id, QDateTime::currentSecsSinceEpoch()))
            SaveHistoryNow();
    });
}

// Entries missing from the database are dropped before stepping back, but this trimmed list is not
// saved here.
void BookmarksController::GoBack() {
    Load();
    if (state_.HasReference())
        history_.DropMissing(state_.Ref().Db());
    const auto id = history_.Back();
    if (!id) {
        Status(QStringLiteral("История: более ранних препаратов нет"));
        return;
    }
    host_.OpenPreparation(*id);
}

// Same as GoBack, stepping the other way.
void BookmarksController::GoForward() {
    Load();
    if (state_.HasReference())
        history_.DropMissing(state_.Ref().Db());
    const auto id = history_.Forward();
    if (!id) {
        Status(QStringLiteral("История: более поздних препаратов нет"));
        return;
    }
    host_.OpenPreparation(*id);
}

// Acts on the page on screen (shown_), not on a list selection. Toggle returns true when the id
// was added and false when it was removed. Favourites are saved either way.
void BookmarksController::ToggleFavourite() {
    Load();
    if (shown_ <= 0 || !state_.HasReference())
        return;
    const QString name = NameOf(shown_);
    if (name.isEmpty())
        return;  // the preparation is gone
    const bool added = favourites_.Toggle(shown_);
    SaveFavouritesNow();
    Status(added ? QStringLiteral("«%1» добавлен в избранное").arg(name)
                 : QStringLiteral("«%1» убран из избранного").arg(name));
}

// All names come from one lookup, and names[i] is paired with ids[i]. Row order equals Entries()
// order, so a window row number is an entry index. Times are stored as seconds since the epoch and
// shown in local time, for example 05.03.2024 14:07.
std::vector<BookmarksController::Row> BookmarksController::HistoryRows() {
    Load();
    std::vector<Row> rows;
    if (!state_.HasReference())
        return rows;
    if (history_.DropMissing(state_.Ref().Db()))
        SaveHistoryNow();
    std::vector<std::int64_t> ids;
    for (const HistoryEntry& e : history_.Entries())
        ids.push_back(e.id);
    const auto names = PreparationNames(state_.Ref().Db(), ids, state_.NameColumn());
    for (size_t i = 0; i < ids.size(); ++i) {
        const QDateTime when =
            QDateTime::fromSecsSinceEpoch(history_.Entries()[i].when).toLocalTime();
        rows.push_back({ids[i], QString::fromStdString(CutQuoted(names[i])),
                        when.toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    }
    return rows;
}

std::vector<BookmarksController::Row> BookmarksController::FavouriteRows() {
    Load();
    std::vector<Row> rows;
    if (!state_.HasReference())
        return rows;
    if (favourites_.DropMissing(state_.Ref().Db()))
        SaveFavouritesNow();
    const auto& ids = favourites_.Ids();
    const auto names = PreparationNames(state_.Ref().Db(), ids, state_.NameColumn());
    for (size_t i = 0; i < ids.size(); ++i)
        rows.push_back({ids[i], QString::fromStdString(CutQuoted(names[i])), QString()});
    return rows;
}

// Out-of-range indices are ignored. StepTo is called before the preparation opens.
void BookmarksController::OpenHistoryEntry(size_t index) {
    if (index >= history_.Entries().size())
        return;
    history_.StepTo(index);
    host_.OpenPreparation(history_.Entries()[index].id);
}

void BookmarksController::OpenFavourite(size_t index) {
    if (index < favourites_.Ids().size())
        host_.OpenPreparation(favourites_.Ids()[index]);
}

// Saves only when the move happened, and the result tells the window whether to refill.
bool BookmarksController::MoveFavourite(size_t index, int delta) {
    if (!favourites_.Move(index, delta))
        return false;
    SaveFavouritesNow();
    return true;
}

void BookmarksController::RemoveFavourite(size_t index) {
    favourites_.RemoveAt(index);
    SaveFavouritesNow();
}

// The dialog lives on the stack for one exec. An entry opens only if the dialog was accepted with
// a row chosen; Close or Esc opens nothing.
void BookmarksController::OpenHistoryWindow() {
    BookmarkListWindow window(BookmarkListWindow::Kind::History, *this, window_);
    if (window.exec() == QDialog::Accepted && window.Chosen())
        OpenHistoryEntry(*window.Chosen());
}

void BookmarksController::OpenFavouritesWindow() {
    BookmarkListWindow window(BookmarkListWindow::Kind::Favourites, *this, window_);
    if (window.exec() == QDialog::Accepted && window.Chosen())
        OpenFavourite(*window.Chosen());
}

}  // namespace orv::app
