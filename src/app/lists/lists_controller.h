#pragma once
// The left pane's two views and their data sets: which one is active, keeping the views on
// the data sets' current rows, the tab switch with its synchronisation, and the lazy tree.
#include <QColor>
#include <QFont>
#include <QObject>

class QTabWidget;
class QAbstractItemView;

namespace orv {
class DataSet;
}

namespace orv::app {

struct ProgramState;
class ListsHost;
class PreparationListModel;
class PreparationListView;
class GroupTreeView;

class ListsController : public QObject {
    Q_OBJECT
  public:
    ListsController(ProgramState& state, ListsHost& host, QTabWidget* pc1,
                    PreparationListView* gbAll, GroupTreeView* gbGr, QObject* parent = nullptr);

    // After the reference is open: bind the list to qMain.
    void AttachReference();

    bool TreeActive() const;
    DataSet* ActiveDataSet();         // qMain on the list tab, qGroups on the tree tab
    QAbstractItemView* ActiveGrid();  // gbAll or gbGr likewise

    // qMain has new SQL and was reopened (or failed to open): show its rows and current row.
    void ListReopened();
    // The active data set's cursor moved: the active view follows.
    void FollowCursor();
    void FollowList();
    // Runs `done` with the list's true row count once its rows are read; a reopen drops it.
    void WhenCounted(std::function<void(int)> done);

    void pc1Change();
    // The "Наименования" and "ФармГруппы" commands.
    void ShowListTab();
    void ShowTreeTab();
    // Back to the list tab without the tab-change work (after a synonym selection).
    void ShowListTabQuietly();

    long long CurrentTreeId() const;
    QString CurrentTreeName() const;

    // The list's look, as the settings store it: font, text colour, background.
    QFont ListFont() const;
    void SetListFont(const QFont& font);
    QColor ListTextColour() const;
    void SetListTextColour(const QColor& colour);
    QColor ListColour() const;
    void SetListColour(const QColor& colour);
    // A packet run detaches the list from qMain while it writes: hidden and disabled till then.
    void SetListAttached(bool attached);

  private:
    void BuildTree();
    void ListCurrentChanged(int row);
    void TreeCurrentChanged();

    ProgramState& state_;
    ListsHost& host_;
    QTabWidget* pc1_;
    PreparationListView* gbAll_;
    GroupTreeView* gbGr_;
    PreparationListModel* model_;
    bool following_ = false;
    bool quietTabChange_ = false;
};

}  // namespace orv::app
