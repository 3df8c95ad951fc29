#pragma once
// The left pane's two views and their data sets: which one is active, keeping the views on
// the data sets' current rows, the tab switch with its synchronisation, and the lazy tree.
#include <QColor>
#include <QFont>
#include <QObject>
#include <functional>

#include "app/lists/list_views.h"

class QTabWidget;
class QAbstractItemView;

namespace orv {
class DataSet;
}

namespace orv::app {

struct ProgramState;
class ListsHost;
class PreparationListModel;

class ListsController : public QObject, private GroupTreeSource {
    Q_OBJECT
  public:
    ListsController(ProgramState& state, ListsHost& host, QTabWidget* pc1,
                    PreparationListView* gbAll, GroupTreeView* gbGr, QObject* parent = nullptr);

    // After the reference is open: bind the list to qMain.
    void AttachReference();

    bool TreeActive() const;
    // qMain on the list tab; on the tree tab qGroups, standing on the tree's current node (its
    // rows still being read are waited for here, by the command that asks).
    DataSet* ActiveDataSet();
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
    std::vector<TreeNode> TreeChildren(long long groupKey) override;
    std::optional<long long> TreeParent(long long id) override;
    // qGroups (opened again if it failed) to the tree's current node.
    void GroupsToTree();
    void ListCurrentChanged(int row);
    // The list's rows were numbered anew: the same preparation, at the same height.
    void ListRowsReplaced();
    void TreeCurrentChanged();

    ProgramState& state_;
    ListsHost& host_;
    QTabWidget* pc1_;
    PreparationListView* gbAll_;
    GroupTreeView* gbGr_;
    PreparationListModel* model_;
    bool following_ = false;
    int currentFromTop_ = -1;  // rows between the view's top and its current row
    bool quietTabChange_ = false;
};

}  // namespace orv::app
