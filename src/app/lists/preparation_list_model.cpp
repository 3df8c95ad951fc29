/*
 * Presents a data set that is read in the background as a flat list model. shown_ is the number of
 * rows the views know, and generation_ is the numbering of the data set those rows belong to. Sync
 * resets on a new generation or on fewer loaded rows, appends rows otherwise, and polls every 25
 * ms while the read lasts; once the read is over it hands the count to a pending WhenCounted
 * callback. Reach, ShowLast, ShowFirst and fetchMore move the data set and then call Sync.
 */
#include "app/lists/preparation_list_model.h"

#include "db/dataset.h"

namespace orv::app {

PreparationListModel::PreparationListModel(QObject* parent) : QAbstractListModel(parent) {
    poll_.setInterval(25);
    connect(&poll_, &QTimer::timeout, this, &PreparationListModel::Sync);
}

bool PreparationListModel::Open() const {
    return data_ && data_->Active();
}

void PreparationListModel::Bind(DataSet* data, std::string nameColumn) {
    beginResetModel();
    data_ = data;
    nameColumn_ = std::move(nameColumn);
    shown_ = Open() ? data_->LoadedCount() : 0;
    generation_ = data_ ? data_->Generation() : 0;
    endResetModel();
    // Cleared after the reset, so a callback waiting on the previous data set is dropped rather
    // than run with the new count.
    counted_ = nullptr;
    Sync();
}

void PreparationListModel::Reload() {
    beginResetModel();
    shown_ = Open() ? data_->LoadedCount() : 0;
    generation_ = data_ ? data_->Generation() : 0;
    endResetModel();
    counted_ = nullptr;
    Sync();
}

void PreparationListModel::Sync() {
    const int loaded = Open() ? data_->LoadedCount() : 0;
    if (data_ && data_->Generation() != generation_) {
        beginResetModel();
        shown_ = loaded;
        generation_ = data_->Generation();
        endResetModel();
        emit rowsReplaced();
    }
    // Fewer loaded rows under the same generation means a reopen the model was not told of, so
    // Reload resets, drops the callback and syncs again.
    if (loaded < shown_) {  // reopened behind the model's back
        Reload();
        return;
    }
    if (loaded > shown_) {
        beginInsertRows({}, shown_, loaded - 1);
        shown_ = loaded;
        endInsertRows();
    }
    // While the read lasts, the callback stays pending and runs from the first poll tick after it
    // ends, with the final shown_.
    if (Open() && data_->Loading()) {
        if (!poll_.isActive())
            poll_.start();
        return;
    }
    poll_.stop();
    if (counted_) {
        // Moved out and cleared before the call, so a callback that calls WhenCounted again keeps
        // its new callback.
        auto done = std::move(counted_);
        counted_ = nullptr;
        done(shown_);
    }
}

void PreparationListModel::Reach(int row) {
    if (!Open())
        return;
    if (row < 0)
        data_->RecordCount();
    else
        data_->TextAt(row, nameColumn_);  // waits for that row's batch
    Sync();
}

void PreparationListModel::WhenCounted(std::function<void(int)> done) {
    counted_ = std::move(done);
    Sync();
}

void PreparationListModel::ShowLast() {
    if (!Open())
        return;
    data_->LastAhead();
    Sync();
}

void PreparationListModel::ShowFirst() {
    if (!Open())
        return;
    data_->First();
    Sync();
}

bool PreparationListModel::InTail() const {
    return Open() && data_->InTail();
}

bool PreparationListModel::InStep() const {
    return !data_ || data_->Generation() == generation_;
}

int PreparationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant PreparationListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !data_ || !index.isValid() || index.row() >= shown_)
        return {};
    return QString::fromStdString(data_->TextAt(index.row(), nameColumn_));
}

bool PreparationListModel::canFetchMore(const QModelIndex& parent) const {
    // There is no fetching while only the last rows are shown, because fetchMore would Reach row
    // shown_ by index.
    return !parent.isValid() && Open() && data_->Loading() && !data_->InTail();
}

void PreparationListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        Reach(shown_);
}

}  // namespace orv::app
