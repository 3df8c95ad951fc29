/*
 * Shows a modal list of either the preparations viewed, with their dates, or the pinned ones,
 * built from the rows BookmarksController returns. The constructor lays out the tree and buttons,
 * adds the edit buttons and shortcuts for favourites only, and calls Fill once. Fill rebuilds
 * every item and puts the selection back on a given row. Opening stores the row in chosen_ and
 * accepts, so the caller reads Chosen() after exec and opens the entry itself. Move and
 * RemoveCurrent change the controller's favourites first and then refill, so the row numbers shown
 * follow the controller's order.
 */
#include "app/bookmarks/bookmark_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bookmarks/bookmarks_controller.h"

namespace orv::app {

namespace {

// Auto-default is turned off so that a focused button does not become the dialog's default and
// take the Enter key.
QPushButton* ListButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The favourites text is the same whether or not the list is empty; only history has its own text
// for an empty list.
QString InfoText(BookmarkListWindow::Kind kind, bool empty) {
    if (kind == BookmarkListWindow::Kind::Favourites)
        return QStringLiteral(
            "Добавить или убрать выбранный препарат — Ctrl+D. "
            "Enter или двойной щелчок — открыть.");
    return empty ? QStringLiteral(
                       "История пуста: здесь появятся препараты, "
                       "описание которых вы просматривали.")
                 : QStringLiteral(
                       "Последние просмотренные препараты. Enter или "
                       "двойной щелчок — открыть.");
}

}  // namespace

// The window flags leave the frame with a title and a close button only.
BookmarkListWindow::BookmarkListWindow(Kind kind, BookmarksController& bookmarks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      kind_(kind),
      bookmarks_(bookmarks) {
    const bool history = kind == Kind::History;
    setObjectName(history ? QStringLiteral("frmHistory") : QStringLiteral("frmFavourites"));
    setWindowTitle(history ? QStringLiteral("История") : QStringLiteral("Избранное"));
    resize(history ? 440 : 420, 380);
    list_ = new QTreeWidget(this);
    list_->setObjectName(history ? QStringLiteral("lvHistory") : QStringLiteral("lvFavourites"));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (history) {
        list_->setHeaderLabels({QStringLiteral("Препарат"), QStringLiteral("Открыт")});
        // Column 0 takes the spare width and column 1 fits its text; if last-section stretch
        // stayed on, column 1 would stretch instead.
        list_->header()->setStretchLastSection(false);
        list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    } else {
        list_->setHeaderLabels({QStringLiteral("Препарат")});
    }
    auto* info = new QLabel(this);
    info->setWordWrap(true);

    openButton_ = ListButton(QStringLiteral("Открыть"), "btnOpen", this);
    auto* buttons = new QHBoxLayout;
    // Only favourites get the edit buttons; for history the three pointers stay null, and Fill
    // checks for that.
    if (!history) {
        AddEditButtons();
        buttons->addWidget(upButton_);
        buttons->addWidget(downButton_);
        buttons->addWidget(removeButton_);
    }
    closeButton_ = ListButton(QStringLiteral("Закрыть"), "btnClose", this);
    buttons->addStretch();
    buttons->addWidget(openButton_);
    buttons->addWidget(closeButton_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(list_, 1);
    v->addLayout(buttons);

    connect(openButton_, &QPushButton::clicked, this, &BookmarkListWindow::OpenCurrent);
    connect(list_, &QTreeWidget::itemActivated, this, &BookmarkListWindow::OpenCurrent);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);  // also Esc
    // Fill(0) selects the first row. The info text is set only afterwards, because the history
    // text depends on whether any rows came back.
    Fill(0);
    info->setText(InfoText(kind, list_->topLevelItemCount() == 0));
}

// The same Move and RemoveCurrent calls are tied both to the buttons and to shortcuts owned by the
// dialog, so the keys work whichever widget has focus.
void BookmarkListWindow::AddEditButtons() {
    upButton_ = ListButton(QStringLiteral("Выше"), "btnUp", this);
    upButton_->setToolTip(QStringLiteral("Переместить выше (Ctrl+↑)"));
    downButton_ = ListButton(QStringLiteral("Ниже"), "btnDown", this);
    downButton_->setToolTip(QStringLiteral("Переместить ниже (Ctrl+↓)"));
    removeButton_ = ListButton(QStringLiteral("Удалить"), "btnRemove", this);
    removeButton_->setToolTip(QStringLiteral("Убрать из избранного (Del)"));
    connect(upButton_, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { Move(1); });
    connect(removeButton_, &QPushButton::clicked, this, &BookmarkListWindow::RemoveCurrent);
    // The generic parameter lets each shortcut take its own lambda. Each QShortcut is parented to
    // the dialog and lives as long as it does.
    auto key = [this](const QKeySequence& k, auto f) {
        auto* s = new QShortcut(k, this);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { Move(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { Move(1); });
    key(QKeySequence(Qt::Key_Delete), [this] { RemoveCurrent(); });
}

// The controller may first drop entries whose preparation is gone, so the list can come back
// shorter than before. current is clamped into range: with 3 rows, removing index 2 calls Fill(2)
// on 2 rows, and index 1 is selected. With no rows, every button except Close is disabled and no
// item is made current.
void BookmarkListWindow::Fill(int current) {
    list_->clear();
    const auto rows =
        kind_ == Kind::History ? bookmarks_.HistoryRows() : bookmarks_.FavouriteRows();
    for (const auto& row : rows) {
        auto* it = new QTreeWidgetItem(list_);
        it->setText(0, row.name);
        if (kind_ == Kind::History)
            it->setText(1, row.when);
    }
    const int n = list_->topLevelItemCount();
    // The null check skips the edit buttons in the history window.
    for (QPushButton* b : {openButton_, upButton_, downButton_, removeButton_})
        if (b != nullptr)
            b->setEnabled(n > 0);
    if (n > 0) {
        list_->setCurrentItem(list_->topLevelItem(std::clamp(current, 0, n - 1)));
        list_->setFocus();
    }
}

// Returns -1 when no item is current, and every caller then does nothing.
int BookmarkListWindow::CurrentRow() const {
    QTreeWidgetItem* it = list_->currentItem();
    return it ? list_->indexOfTopLevelItem(it) : -1;
}

void BookmarkListWindow::OpenCurrent() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // chosen_ is set before accept, so the caller finds it once exec returns Accepted.
    chosen_ = static_cast<size_t>(row);
    accept();
}

// delta is -1 or +1. If MoveFavourite returns false, the list is not refilled. Otherwise it is
// refilled with the selection on row + delta, where the moved entry now sits.
void BookmarkListWindow::Move(int delta) {
    const int row = CurrentRow();
    if (row >= 0 && bookmarks_.MoveFavourite(static_cast<size_t>(row), delta))
        Fill(row + delta);
}

// Fill(row) keeps the selection at the same position, which now holds the next entry; if the last
// entry was removed, the clamp selects the new last one.
void BookmarkListWindow::RemoveCurrent() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    bookmarks_.RemoveFavourite(static_cast<size_t>(row));
    Fill(row);
}

}  // namespace orv::app
