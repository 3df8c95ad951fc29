/*
 * Keeps the flat list, the group tree and the open reference's data sets qMain and qGroups in
 * step. A user's move in a view sets the data set's record (ListCurrentChanged,
 * TreeCurrentChanged), and a data set's record is shown in the view (FollowList, FollowCursor,
 * ListRowsReplaced). following_ is set around the latter so the views' change signals do not echo
 * back into the data sets. The tree is built on the first visit to its tab, and switching tabs
 * carries the current id across. The controller is also the tree's GroupTreeSource, reading nodes
 * from the reference database.
 */
#include "app/lists/lists_controller.h"

#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include "app/common/program_state.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_host.h"
#include "app/lists/preparation_list_model.h"
#include "db/group_tree.h"
#include "db/reference.h"

namespace orv::app {

ListsController::ListsController(ProgramState& state, ListsHost& host, QTabWidget* pc1,
                                 PreparationListView* gbAll, GroupTreeView* gbGr, QObject* parent)
    : QObject(parent),
      state_(state),
      host_(host),
      pc1_(pc1),
      gbAll_(gbAll),
      gbGr_(gbGr),
      model_(new PreparationListModel(this)) {
    gbAll_->setModel(model_);
    gbGr_->SetSource(this);
    connect(gbAll_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ListCurrentChanged(current.row()); });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Before a reset, remember how many rows the current row sat below the viewport's top, for
        // ListRowsReplaced to restore: a row at 60 px with rows 20 px high gives 3; -1 when there
        // is no current row.
        const QModelIndex current = gbAll_->currentIndex();
        const int height = std::max(1, gbAll_->sizeHintForRow(0));
        currentFromTop_ = current.isValid() ? gbAll_->visualRect(current).top() / height : -1;
    });
    connect(model_, &PreparationListModel::rowsReplaced, this, &ListsController::ListRowsReplaced);
    connect(gbGr_, &QTreeWidget::currentItemChanged, this, [this] { TreeCurrentChanged(); });
    connect(pc1_, &QTabWidget::currentChanged, this, [this] { pc1Change(); });
}

void ListsController::AttachReference() {
    model_->Bind(&state_.Ref().qMain, state_.NameColumn());
    FollowCursor();
}

// Tab 1 is the tree and tab 0 the list, the same indexes ShowListTab and ShowTreeTab set.
bool ListsController::TreeActive() const {
    return pc1_->currentIndex() == 1;
}

DataSet* ListsController::ActiveDataSet() {
    if (!state_.HasReference())
        return nullptr;
    if (!TreeActive())
        return &state_.Ref().qMain;
    // A command reads the data set, so qGroups is moved to the tree's current node first;
    // TreeCurrentChanged skips this while the rows are loading.
    GroupsToTree();
    return &state_.Ref().qGroups;
}

void ListsController::GroupsToTree() {
    DataSet& groups = state_.Ref().qGroups;
    // Before the tree is built, or with no current item, qGroups keeps its record.
    if (!gbGr_->Built() || !gbGr_->currentItem())
        return;
    if (!groups.Active())
        groups.Open();
    const auto id = static_cast<std::int64_t>(gbGr_->CurrentId());
    // Locate runs only when the record differs or the set is empty, so repeated calls on one node
    // do not search again.
    if (groups.IsEmpty() || groups.AsInteger("id") != id)
        groups.Locate("id", Value{id});
}

std::vector<TreeNode> ListsController::TreeChildren(long long groupKey) {
    if (!state_.HasReference())
        return {};
    return ReadTreeChildren(state_.Ref().Db(), state_.NameColumn(), groupKey);
}

std::optional<long long> ListsController::TreeParent(long long id) {
    if (!state_.HasReference())
        return std::nullopt;
    return TreeParentOf(state_.Ref().Db(), id);
}

QAbstractItemView* ListsController::ActiveGrid() {
    return TreeActive() ? static_cast<QAbstractItemView*>(gbGr_) : gbAll_;
}

void ListsController::ListReopened() {
    // following_ covers the reload so the row changes it causes do not move qMain; FollowList then
    // puts the view on qMain's record.
    following_ = true;
    model_->Reload();
    following_ = false;
    FollowList();
}

void ListsController::WhenCounted(std::function<void(int)> done) {
    model_->WhenCounted(std::move(done));
}

void ListsController::FollowList() {
    if (!state_.HasReference())
        return;
    following_ = true;
    DataSet& list = state_.Ref().qMain;
    if (list.Active() && !list.IsEmpty()) {
        model_->Reach(list.RecNo());
        QModelIndex index = model_->index(list.RecNo(), 0);
        gbAll_->setCurrentIndex(index);
        gbAll_->scrollTo(index);
    }
    following_ = false;
}

void ListsController::ListRowsReplaced() {
    if (!state_.HasReference())
        return;
    DataSet& list = state_.Ref().qMain;
    if (!list.Active() || list.IsEmpty())
        return;
    following_ = true;
    const QModelIndex index = model_->index(list.RecNo(), 0);
    gbAll_->setCurrentIndex(index);
    // The row goes to the top, then the bar goes back by currentFromTop_ rows: with 3 rows above
    // and rows 20 px high that is 3 in ScrollPerItem mode, which counts rows, and 60 otherwise,
    // which counts pixels.
    gbAll_->scrollTo(index, QAbstractItemView::PositionAtTop);
    if (currentFromTop_ > 0) {
        QScrollBar* bar = gbAll_->verticalScrollBar();
        const int height = std::max(1, gbAll_->sizeHintForRow(0));
        const int perStep =
            gbAll_->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : height;
        bar->setValue(bar->value() - currentFromTop_ * perStep);
    }
    following_ = false;
}

void ListsController::FollowCursor() {
    if (!state_.HasReference())
        return;
    // On the list tab FollowList does the work and sets following_ itself.
    if (!TreeActive()) {
        FollowList();
        return;
    }
    following_ = true;
    DataSet& groups = state_.Ref().qGroups;
    // SelectId reads the group's preparations if need be; when the tree does not hold the id, the
    // current node stays.
    if (groups.Active() && !groups.IsEmpty())
        gbGr_->SelectId(groups.AsInteger("id"));
    following_ = false;
}

void ListsController::ListCurrentChanged(int row) {
    // A negative row comes when the view's current index is cleared.
    if (following_ || !state_.HasReference() || row < 0)
        return;
    DataSet& list = state_.Ref().qMain;
    // A row of rows numbered otherwise is not taken: the model is reset to the new numbering
    // at its next look and puts the view back on the data set's row, the same preparation.
    if (list.Active() && row < list.LoadedCount() && model_->InStep())
        list.SetRecNo(row);
}

void ListsController::TreeCurrentChanged() {
    if (following_ || !state_.HasReference())
        return;
    // While the tree's rows are still being read, the data set is put on the node when a
    // command asks for it (ActiveDataSet), not at every move.
    if (state_.Ref().qGroups.Active() && !state_.Ref().qGroups.Loading())
        GroupsToTree();
}

void ListsController::BuildTree() {
    // CursorBack restores the cursor on every way out, the rethrow included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    host_.ShowStatus(QStringLiteral("Строится дерево фарм. групп. Подождите..."));
    DataSet& groups = state_.Ref().qGroups;
    try {
        // The groups are shown at once, and a group's preparations when it is opened; the
        // tree's rows are read in the background meanwhile. A failure leaves the tree unbuilt,
        // so the next visit tries again.
        groups.Open();
        // BuildTop makes its first row current; following_ keeps that from moving qGroups, and the
        // one sync after the build is done explicitly.
        following_ = true;
        gbGr_->BuildTop(ReadTreeTop(state_.Ref().Db(), state_.NameColumn()));
        following_ = false;
    } catch (...) {
        following_ = false;
        // Closing qGroups lets the next visit's Open start over, and the tree stays unbuilt.
        groups.Close();
        // The error box tells what went wrong; the status line must not say it is still going.
        host_.ShowStatus(QStringLiteral("Дерево фарм. групп не построено"));
        throw;
    }
    TreeCurrentChanged();
    host_.ShowStatus(QStringLiteral("Готово"));
}

void ListsController::pc1Change() {
    // quietTabChange_ is set by ShowListTabQuietly, which then calls FollowList itself.
    if (!state_.HasReference() || quietTabChange_)
        return;
    Reference& ref = state_.Ref();
    if (!TreeActive()) {
        // Going back to the list puts qMain on the tree's current id; when Locate finds nothing,
        // as for a group node, the list stays where it was.
        if (gbGr_->Built() && gbGr_->currentItem()) {
            if (ref.qMain.Active() &&
                ref.qMain.Locate("id", Value{static_cast<std::int64_t>(gbGr_->CurrentId())}))
                FollowList();
        }
    } else {
        // An exception from BuildTree leaves this function before the description is shown.
        if (!gbGr_->Built())
            BuildTree();
        if (ref.qMain.Active() && !ref.qMain.IsEmpty()) {
            // following_ mutes the current-item change SelectId makes; qGroups is then synced only
            // when the node was found, so a preparation absent from the tree leaves qGroups as it
            // was.
            following_ = true;
            const bool found = gbGr_->SelectId(ref.qMain.AsInteger("id"));
            following_ = false;
            if (found)
                TreeCurrentChanged();
        }
    }
    host_.ShowCurrentDescription();
}

void ListsController::ShowListTab() {
    // pc1Change runs once either way: through currentChanged when the index changes, directly when
    // tab 0 is already shown and no signal would fire.
    if (pc1_->currentIndex() != 0)
        pc1_->setCurrentIndex(0);  // runs pc1Change
    else
        pc1Change();
    gbAll_->setFocus();
}

void ListsController::ShowTreeTab() {
    if (pc1_->currentIndex() != 1)
        pc1_->setCurrentIndex(1);
    else
        pc1Change();
    gbGr_->setFocus();
}

long long ListsController::CurrentTreeId() const {
    return gbGr_->CurrentId();
}

QString ListsController::CurrentTreeName() const {
    return gbGr_->CurrentName();
}

}  // namespace orv::app

namespace orv::app {

void ListsController::ShowListTabQuietly() {
    // The flag keeps pc1Change from carrying the tree's id across; the list is put on qMain's
    // record instead.
    quietTabChange_ = true;
    pc1_->setCurrentIndex(0);
    quietTabChange_ = false;
    FollowList();
}

QFont ListsController::ListFont() const {
    return gbAll_->font();
}

void ListsController::SetListFont(const QFont& font) {
    gbAll_->setFont(font);
}

QColor ListsController::ListTextColour() const {
    return gbAll_->palette().color(QPalette::Text);
}

// The palette's Text colour is what the row delegate draws rows that are not current with.
void ListsController::SetListTextColour(const QColor& colour) {
    QPalette pal = gbAll_->palette();
    pal.setColor(QPalette::Text, colour);
    gbAll_->setPalette(pal);
}

QColor ListsController::ListColour() const {
    return gbAll_->ListColour();
}

void ListsController::SetListColour(const QColor& colour) {
    gbAll_->SetListColour(colour);
}

void ListsController::SetListAttached(bool attached) {
    // Hidden and disabled, the list takes neither the focus nor keys.
    gbAll_->setVisible(attached);
    gbAll_->setEnabled(attached);
}

}  // namespace orv::app
