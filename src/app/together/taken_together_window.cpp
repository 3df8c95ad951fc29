/*
 * Builds the set's dialog: the preparation names with Open and Remove on the left, the HTML report
 * in a text browser on the right, and preview, print and close below. Refresh is the one path that
 * fills both panes, taking names and HTML together from TakenTogether::BuildReport; the
 * constructor calls it once and RemoveCurrent calls it after every removal. Opening a row stores
 * its id in chosen_ and accepts the dialog, leaving the caller to show that preparation after exec
 * returns.
 */
#include "app/together/taken_together_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/together/taken_together.h"

namespace orv::app {

TakenTogetherWindow::TakenTogetherWindow(TakenTogether& set, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      set_(set) {
    setObjectName(QStringLiteral("frmTakenTogether"));
    setWindowTitle(QStringLiteral("Совместный приём"));
    resize(900, 560);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lvTakenTogether"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    report_ = new QTextBrowser(this);
    report_->setObjectName(QStringLiteral("wbTakenTogether"));
    // Links in the report are not followed inside the browser, so the report page stays as built.
    report_->setOpenLinks(false);
    auto* info = new QLabel(QStringLiteral("От 2 до 10 препаратов; Ctrl+I в главном окне "
                                           "добавляет препарат. Enter — открыть, Del — убрать."),
                            this);
    info->setWordWrap(true);

    openButton_ = new QPushButton(QStringLiteral("Открыть"), this);
    removeButton_ = new QPushButton(QStringLiteral("Убрать"), this);
    removeButton_->setToolTip(QStringLiteral("Убрать из совместного приёма (Del)"));
    previewButton_ = new QPushButton(QStringLiteral("Просмотр печати"), this);
    printButton_ = new QPushButton(QStringLiteral("Печать"), this);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    // Each button gets its object name for lookup by name, and autoDefault is switched off so no
    // button becomes the dialog's default and takes Enter.
    const std::pair<QPushButton*, const char*> buttons[] = {{openButton_, "btnOpen"},
                                                            {removeButton_, "btnRemove"},
                                                            {previewButton_, "btnPreview"},
                                                            {printButton_, "btnPrint"},
                                                            {closeButton_, "btnClose"}};
    for (const auto& [b, name] : buttons) {
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    }

    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(info);
    lv->addWidget(list_, 1);
    auto* setButtons = new QHBoxLayout;
    setButtons->addWidget(openButton_);
    setButtons->addWidget(removeButton_);
    lv->addLayout(setButtons);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(report_);
    // The report pane takes three parts of any extra width; the starting split is about 250 to 650
    // pixels, which fills the 900-pixel width.
    split->setStretchFactor(1, 3);
    split->setSizes({250, 650});
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(previewButton_);
    strip->addWidget(printButton_);
    strip->addWidget(closeButton_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(split, 1);
    v->addLayout(strip);

    connect(openButton_, &QPushButton::clicked, this, &TakenTogetherWindow::OpenCurrent);
    connect(list_, &QListWidget::itemActivated, this, &TakenTogetherWindow::OpenCurrent);
    connect(removeButton_, &QPushButton::clicked, this, &TakenTogetherWindow::RemoveCurrent);
    // The shortcut is owned by the list widget; with the default context it fires while this
    // window is active.
    connect(new QShortcut(QKeySequence::Delete, list_), &QShortcut::activated, this,
            &TakenTogetherWindow::RemoveCurrent);
    connect(previewButton_, &QPushButton::clicked, this,
            [this] { printer.Preview(*report_->document(), this); });
    connect(printButton_, &QPushButton::clicked, this, &TakenTogetherWindow::Print);
    // Close rejects, so Chosen() stays empty and the caller opens nothing.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

void TakenTogetherWindow::Refresh() {
    // The row is read before the list is rebuilt so the selection can come back to the same
    // position.
    const int row = list_->currentRow();
    const TakenTogether::Report r = set_.BuildReport();
    list_->clear();
    list_->addItems(r.names);
    // Clamped to the new size: removing the last of 3 rows (row 2) leaves 2 rows and selects row
    // 1; a row of -1 (nothing current) becomes 0.
    if (list_->count() > 0)
        list_->setCurrentRow(std::clamp(row, 0, list_->count() - 1));
    report_->setHtml(r.html);
    // With an empty set there is nothing to open or remove, so both buttons are disabled.
    const bool any = list_->count() > 0;
    openButton_->setEnabled(any);
    removeButton_->setEnabled(any);
}

void TakenTogetherWindow::OpenCurrent() {
    const int row = list_->currentRow();
    // Rows map to Ids() by position because BuildReport prunes ids_ before it produces the names;
    // the size check covers a list that has gone out of step.
    if (row < 0 || static_cast<std::size_t>(row) >= set_.Ids().size())
        return;
    chosen_ = set_.Ids()[static_cast<std::size_t>(row)];
    accept();
}

void TakenTogetherWindow::RemoveCurrent() {
    const int row = list_->currentRow();
    // Remove already ignores an index past the end, so only -1 (no current row) has to be caught
    // here, before the cast turns it into a huge size_t.
    if (row < 0)
        return;
    set_.Remove(static_cast<std::size_t>(row));
    Refresh();
}

void TakenTogetherWindow::Print() {
    // A false return from QuickPrint is shown as the no-printer warning.
    if (!printer.QuickPrint(*report_->document())) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Принтер не найден. Установите принтер в системе."));
    }
}

}  // namespace orv::app
