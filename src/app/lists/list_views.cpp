#include "app/lists/list_views.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "app/common/icons.h"
#include "app/common/readable_colour.h"
#include "app/lists/preparation_list_model.h"
#include "db/dataset.h"
#include "db/russian_collation.h"

namespace orv::app {

QFont DefaultListFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(10);  // in points: the stored form keeps the size in points
    f.setBold(true);
    return f;
}

QColor DefaultListColour() {
    return QColor(0xFD, 0xFF, 0xEC);
}

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

QString Shown(const QString& text, const QFontMetrics& metrics, const QRect& row) {
    return metrics.elidedText(text, Qt::ElideRight, row.width() - 4);
}

// Paints rows without a focus rectangle: navy text, the current row yellow with maroon text,
// or red text while the view lacks the focus.
class RowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
        const bool current = view && view->currentIndex() == index;
        QRect r = opt.rect;
        p->save();
        QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            icon.paint(p, QRect(r.left() + 1, r.top() + (r.height() - 16) / 2, 16, 16));
            r.setLeft(r.left() + 19);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        // A name wider than the row ends in "…"; its tool tip shows it whole.
        const QString shown = Shown(text, opt.fontMetrics, r);
        p->setFont(opt.font);
        if (current) {
            QRect textRect(r.left(), r.top(), opt.fontMetrics.horizontalAdvance(shown) + 5,
                           r.height());
            p->fillRect(qobject_cast<const QListView*>(view) ? r : textRect.intersected(r),
                        kYellow);
            // Pure red on the yellow row is too faint to read; this red is not.
            p->setPen(view->hasFocus() ? kMaroon : ReadableOn(Qt::red, kYellow));
        } else {
            p->setPen(view ? view->palette().color(QPalette::Text) : kNavy);
        }
        p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
        p->restore();
    }

    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& opt,
                   const QModelIndex& index) override {
        if (e->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(e, view, opt, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        QRect r = opt.rect;
        if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
            r.setLeft(r.left() + 19);
        if (Shown(text, opt.fontMetrics, r.intersected(view->viewport()->rect())) != text)
            QToolTip::showText(e->globalPos(), text, view);
        else
            QToolTip::hideText();
        return true;
    }

    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(opt, index);
        s.setHeight(std::max(s.height(), opt.fontMetrics.height() + 3));
        // The tree scrolls sideways to names of up to this many letters; longer ones end in
        // "…" with the whole name in the tool tip.
        s.setWidth(std::min(s.width() + 6, opt.fontMetrics.averageCharWidth() * 60));
        return s;
    }
};

void ApplyLook(QAbstractItemView* v) {
    v->setItemDelegate(new RowDelegate(v));
    v->setFont(DefaultListFont());
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setFrameShape(QFrame::StyledPanel);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Base, DefaultListColour());
    pal.setColor(QPalette::Text, kNavy);
    v->setPalette(pal);
    // The current row is painted differently with and without focus.
    v->setAttribute(Qt::WA_MacShowFocusRect, false);
}

// The rows are painted without a focus rectangle, so the view with the focus says so with a
// frame in the palette's highlight colour.
void PaintFocusFrame(QAbstractItemView* view) {
    if (!view->hasFocus())
        return;
    QPainter p(view->viewport());
    p.setPen(QPen(view->palette().color(QPalette::Highlight), 2));
    p.drawRect(view->viewport()->rect().adjusted(1, 1, -1, -1));
}

class TreeItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        return RussianCompare(text(0).toStdString(), other.text(0).toStdString()) < 0;
    }
};

}  // namespace

PreparationListView::PreparationListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("gbAll"));
    ApplyLook(this);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QModelIndex PreparationListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (auto* list = qobject_cast<PreparationListModel*>(model())) {
        const int page = viewport()->height() / std::max(1, sizeHintForRow(0)) + 1;
        const int row = std::max(0, currentIndex().row());
        if (action == MoveEnd) {
            list->ShowLast();  // the last rows at once, the rest read meanwhile
        } else if (action == MoveHome) {
            if (list->InTail())
                list->ShowFirst();
        } else if (action == MoveDown || action == MovePageDown || action == MoveNext) {
            list->Reach(row + page + 1);
        } else if ((action == MoveUp || action == MovePrevious) && row == 0 && list->InTail()) {
            list->Reach(-1);  // the rows above the last ones: the whole list
        } else if (action == MovePageUp && row < page && list->InTail()) {
            list->Reach(-1);
        }
        // Reaching rows may have replaced the model's rows; a page move measured on the old
        // layout would leave the cursor where it was.
        executeDelayedItemsLayout();
    }
    return QListView::moveCursor(action, modifiers);
}

void PreparationListView::paintEvent(QPaintEvent* e) {
    QListView::paintEvent(e);
    PaintFocusFrame(this);
}

void PreparationListView::focusInEvent(QFocusEvent* e) {
    QListView::focusInEvent(e);
    viewport()->update();
}

void PreparationListView::focusOutEvent(QFocusEvent* e) {
    QListView::focusOutEvent(e);
    viewport()->update();
}

void PreparationListView::SetListFont(const QFont& f) {
    setFont(f);
}

void PreparationListView::SetListColour(const QColor& c) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

QColor PreparationListView::ListColour() const {
    return palette().color(QPalette::Base);
}

GroupTreeView::GroupTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("gbGr"));
    ApplyLook(this);
    setColumnCount(1);
    // Every row has the one font and a 16-pixel icon: a group of thousands is laid out without
    // asking each row for its height.
    setUniformRowHeights(true);
    header()->hide();
    setRootIsDecorated(true);
    // Deep or long groups scroll sideways rather than being cut at the edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIndentation(18);
    connect(this, &QTreeWidget::itemExpanded, this, &GroupTreeView::Populate);
    connect(this, &QTreeWidget::itemExpanded, this, &GroupTreeView::UpdateIcon);
    connect(this, &QTreeWidget::itemCollapsed, this, &GroupTreeView::UpdateIcon);
    // The names an opened or closed group shows set how far the tree scrolls sideways.
    auto fitColumn = [this] { resizeColumnToContents(0); };
    connect(this, &QTreeWidget::itemExpanded, this, fitColumn);
    connect(this, &QTreeWidget::itemCollapsed, this, fitColumn);
}

QTreeWidgetItem* GroupTreeView::NewItem(const TreeNode& node) {
    auto* item = new TreeItem(QStringList{QString::fromStdString(node.name)});
    item->setData(0, kIdRole, static_cast<qlonglong>(node.key));
    if (node.hasChildren) {
        item->setData(0, kUnreadRole, true);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    byId_.emplace(node.key, item);
    UpdateIcon(item);
    return item;
}

void GroupTreeView::BuildTop(const std::vector<TreeNode>& nodes) {
    setSortingEnabled(false);  // the nodes come in the tree's order
    clear();
    byId_.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const TreeNode& node : nodes) {
        if (byId_.count(node.key) == 0)  // one node a key: the first row makes it
            items.append(NewItem(node));
    }
    addTopLevelItems(items);
    built_ = true;
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

void GroupTreeView::Populate(QTreeWidgetItem* group) {
    if (!group || !group->data(0, kUnreadRole).toBool() || !source_)
        return;
    const std::vector<TreeNode> nodes = source_->TreeChildren(group->data(0, kIdRole).toLongLong());
    group->setData(0, kUnreadRole, false);
    group->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const TreeNode& node : nodes) {
        if (byId_.count(node.key) == 0)
            items.append(NewItem(node));
    }
    group->addChildren(items);
    UpdateIcon(group);
}

void GroupTreeView::UpdateIcon(QTreeWidgetItem* item) {
    const bool leaf = item->childCount() == 0 && !item->data(0, kUnreadRole).toBool();
    IconId icon = leaf                 ? IconId::Leaf
                  : item->isExpanded() ? IconId::GroupOpen
                                       : IconId::GroupClosed;
    item->setIcon(0, AppIcon(icon));
}

QTreeWidgetItem* GroupTreeView::ItemById(long long id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

bool GroupTreeView::SelectId(long long id) {
    QTreeWidgetItem* item = ItemById(id);
    if (!item && id > 0 && source_) {
        const std::optional<long long> parent = source_->TreeParent(id);
        if (parent && *parent != 0) {
            Populate(ItemById(*parent));
            item = ItemById(id);
        }
    }
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

long long GroupTreeView::CurrentId() const {
    QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

QString GroupTreeView::CurrentName() const {
    QTreeWidgetItem* item = currentItem();
    return item ? item->text(0) : QString();
}

void GroupTreeView::paintEvent(QPaintEvent* e) {
    QTreeWidget::paintEvent(e);
    PaintFocusFrame(this);
}

void GroupTreeView::focusInEvent(QFocusEvent* e) {
    QTreeWidget::focusInEvent(e);
    viewport()->update();
}

void GroupTreeView::focusOutEvent(QFocusEvent* e) {
    QTreeWidget::focusOutEvent(e);
    viewport()->update();
}

void GroupTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                 const QModelIndex& index) const {
    // Plain tree lines in the grey-text colour, and a small box with +/- for groups.
    painter->save();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    painter->setPen(QPen(grey, 1, Qt::DotLine));
    const int indent = indentation();
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    const int x = rect.left() + depth * indent + indent / 2;
    const int midY = rect.center().y();
    const bool hasSibling = index.sibling(index.row() + 1, 0).isValid();
    painter->drawLine(x, rect.top(), x, hasSibling ? rect.bottom() : midY);
    painter->drawLine(x, midY, x + indent / 2, midY);
    int level = depth;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) {
        --level;
        if (p.sibling(p.row() + 1, 0).isValid()) {
            const int px = rect.left() + level * indent + indent / 2;
            painter->drawLine(px, rect.top(), px, rect.bottom());
        }
    }
    if (model()->hasChildren(index)) {
        QRect box(x - 4, midY - 4, 8, 8);
        painter->setPen(grey);
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(x - 2, midY, x + 2, midY);
        if (!isExpanded(index))
            painter->drawLine(x, midY - 2, x, midY + 2);
    }
    painter->restore();
}

}  // namespace orv::app
