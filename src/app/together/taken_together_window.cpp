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
    lvSet = new QListWidget(this);
    lvSet->setObjectName(QStringLiteral("lvTakenTogether"));
    lvSet->setSelectionMode(QAbstractItemView::SingleSelection);
    report = new QTextBrowser(this);
    report->setObjectName(QStringLiteral("wbTakenTogether"));
    report->setOpenLinks(false);
    auto* info = new QLabel(QStringLiteral("От 2 до 10 препаратов; Ctrl+I в главном окне "
                                           "добавляет препарат. Enter — открыть, Del — убрать."),
                            this);
    info->setWordWrap(true);

    btnOpen = new QPushButton(QStringLiteral("Открыть"), this);
    btnRemove = new QPushButton(QStringLiteral("Убрать"), this);
    btnRemove->setToolTip(QStringLiteral("Убрать из совместного приёма (Del)"));
    btnPreview = new QPushButton(QStringLiteral("Просмотр печати"), this);
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton* b : {btnOpen, btnRemove, btnPreview, btnPrint, btnClose})
        b->setAutoDefault(false);

    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(info);
    lv->addWidget(lvSet, 1);
    auto* setButtons = new QHBoxLayout;
    setButtons->addWidget(btnOpen);
    setButtons->addWidget(btnRemove);
    lv->addLayout(setButtons);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(report);
    split->setStretchFactor(1, 3);
    split->setSizes({250, 650});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(split, 1);
    v->addLayout(buttons);

    connect(btnOpen, &QPushButton::clicked, this, &TakenTogetherWindow::OpenCurrent);
    connect(lvSet, &QListWidget::itemActivated, this, &TakenTogetherWindow::OpenCurrent);
    connect(btnRemove, &QPushButton::clicked, this, &TakenTogetherWindow::RemoveCurrent);
    connect(new QShortcut(QKeySequence::Delete, lvSet), &QShortcut::activated, this,
            &TakenTogetherWindow::RemoveCurrent);
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { printer.Preview(*report->document(), this); });
    connect(btnPrint, &QPushButton::clicked, this, &TakenTogetherWindow::Print);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

void TakenTogetherWindow::Refresh() {
    const int row = lvSet->currentRow();
    const TakenTogether::Report r = set_.BuildReport();
    lvSet->clear();
    lvSet->addItems(r.names);
    if (lvSet->count() > 0)
        lvSet->setCurrentRow(std::clamp(row, 0, lvSet->count() - 1));
    report->setHtml(r.html);
    const bool any = lvSet->count() > 0;
    btnOpen->setEnabled(any);
    btnRemove->setEnabled(any);
}

void TakenTogetherWindow::OpenCurrent() {
    const int row = lvSet->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= set_.Ids().size())
        return;
    chosen_ = set_.Ids()[static_cast<std::size_t>(row)];
    accept();
}

void TakenTogetherWindow::RemoveCurrent() {
    const int row = lvSet->currentRow();
    if (row < 0)
        return;
    set_.Remove(static_cast<std::size_t>(row));
    Refresh();
}

void TakenTogetherWindow::Print() {
    if (!printer.QuickPrint(*report->document())) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Принтер не найден. Установите принтер в системе."));
    }
}

}  // namespace orv::app
