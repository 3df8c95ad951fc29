#pragma once
// The two views of the left pane: the flat preparation list and the group tree, with the
// look both share (navy bold text on pale yellow, current row yellow with maroon or red text).
#include <QFont>
#include <QListView>
#include <QTreeWidget>
#include <map>
#include <optional>
#include <vector>

#include "db/group_tree.h"

namespace orv {
class DataSet;
}

namespace orv::app {

QFont DefaultListFont();
QColor DefaultListColour();

class PreparationListView : public QListView {
    Q_OBJECT
  public:
    explicit PreparationListView(QWidget* parent = nullptr);
    void SetListFont(const QFont& f);
    void SetListColour(const QColor& c);
    QColor ListColour() const;

  protected:
    // Down, PageDown and End go by the whole list, also over its rows still being read; End
    // shows the last rows at once, and Up or Home from them go on in the whole list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// Where the tree's lower level comes from, a group at a time.
class GroupTreeSource {
  public:
    virtual ~GroupTreeSource() = default;
    virtual std::vector<TreeNode> TreeChildren(long long groupKey) = 0;
    // The key of the node a preparation hangs under (0: the top); nothing when not in the tree.
    virtual std::optional<long long> TreeParent(long long id) = 0;
};

// Tree nodes keep the id in the item; groups have negative ids. The groups are built at once,
// a group's preparations when it is first opened or one of them is selected.
class GroupTreeView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit GroupTreeView(QWidget* parent = nullptr);

    void SetSource(GroupTreeSource* source) { source_ = source; }
    bool Built() const { return built_; }
    // Builds the top level (already in the tree's order).
    void BuildTop(const std::vector<TreeNode>& nodes);
    // Makes the node with this id current, reading its group's preparations if need be; false
    // when the tree does not hold it.
    bool SelectId(long long id);
    // Reads the preparations of a group node not read yet.
    void Populate(QTreeWidgetItem* group);
    // Id of the current node, 0 when none.
    long long CurrentId() const;
    QString CurrentName() const;
    QTreeWidgetItem* ItemById(long long id) const;

  protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void UpdateIcon(QTreeWidgetItem* item);
    QTreeWidgetItem* NewItem(const TreeNode& node);
    GroupTreeSource* source_ = nullptr;
    bool built_ = false;
    std::map<long long, QTreeWidgetItem*> byId_;
};

inline constexpr int kIdRole = Qt::UserRole + 1;
inline constexpr int kUnreadRole = Qt::UserRole + 2;  // a group whose preparations are not read

}  // namespace orv::app
