#pragma once
// The preparation list as a Qt model over the list data set: one column, the display name.
// The data set reads its rows in the background; the model shows them as they come (a short
// poll while the read lasts) and waits for them where a row further on is asked for. End shows
// the list's last rows alone while the rest is read (DataSet::LastAhead); when the rows are
// numbered anew the model is reset and says so (rowsReplaced), for the view to find its row.
#include <QAbstractListModel>
#include <QTimer>
#include <functional>
#include <string>

namespace orv {
class DataSet;
}

namespace orv::app {

class PreparationListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit PreparationListModel(QObject* parent = nullptr);

    // Binds the model to a data set and its name column; the data set outlives the model's use.
    void Bind(DataSet* data, std::string nameColumn);
    // The data set was reopened: the rows are new.
    void Reload();
    // Shows the rows read since; every row with `row` < 0, else at least up to `row`, waiting
    // for them while they are read.
    void Reach(int row);
    // Runs `done` with the true row count once every row is read (at once when they are); a
    // reload first drops it.
    void WhenCounted(std::function<void(int)> done);
    // End and Home: the last row (shown at once, the rest read meanwhile) and the first.
    void ShowLast();
    void ShowFirst();
    // Only the list's last rows are shown, the rest still being read.
    bool InTail() const;
    // The model's rows are numbered as the data set's are. Not so for the moment between the
    // data set numbering them anew (the whole list come after End) and the model's next look:
    // a row of the view then means another row of the data set.
    bool InStep() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    // The rows were numbered anew (the last rows shown alone, or the whole list after them):
    // the data set's current row is the one to show.
    void rowsReplaced();

  private:
    void Sync();
    bool Open() const;

    DataSet* data_ = nullptr;
    std::string nameColumn_;
    int shown_ = 0;
    int generation_ = 0;
    QTimer poll_;
    std::function<void(int)> counted_;
};

}  // namespace orv::app
