/*
 * PacketStatsWindow is a modal dialog listing every applied packet with its date and record count,
 * above the total number of records. Open sets the status text and the hourglass, then runs exec.
 * The show that exec causes triggers FormShow, which refills the list and publishes the packet
 * numbers to the host. Button1Click asks for confirmation, reopens qMain on the chosen packet's
 * preparations, shows the current row's description and closes the dialog with accept.
 */
#include "app/update/packet_stats_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/common/error_box.h"
#include "app/common/qt_text.h"
#include "app/common/run_reported.h"
#include "app/common/wait_cursor.h"
#include "app/update/packet_core.h"
#include "app/update/update_host.h"
#include "app/update/update_texts.h"
#include "db/reference.h"
#include "update/local_packets.h"
#include "update/packet_engine.h"

namespace orv::app {

PacketStatsWindow::PacketStatsWindow(UpdateHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), host_(host) {
    setWindowTitle(Q(kPacketsWindowCaption));
    resize(420, 360);
    auto* info = new QGroupBox(Q("Информация"), this);
    figuresLabel_ = new QLabel(info);
    figuresLabel_->setObjectName(QStringLiteral("Label1"));
    auto* il = new QVBoxLayout(info);
    il->addWidget(figuresLabel_);

    packetList_ = new QTreeWidget(this);

    packetList_->setObjectName(QStringLiteral("ListView1"));
    packetList_->setRootIsDecorated(false);
    packetList_->setHeaderLabels({Q("№ пакета"), Q("Дата/время обновления"), Q("Записей")});
    packetList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    packetList_->setSelectionMode(QAbstractItemView::SingleSelection);
    packetList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    packetList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    showButton_ = new QPushButton(Q("Показать"), this);

    showButton_->setObjectName(QStringLiteral("Button1"));
    showButton_->setToolTip(Q("Показать выделенный пакет обновления"));
    closeButton_ = new QPushButton(Q("Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("Button2"));
    showButton_->setAutoDefault(false);
    closeButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(showButton_);
    buttons->addWidget(closeButton_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(packetList_, 1);
    v->addLayout(buttons);

    connect(showButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(packetList_, &QTreeWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { reject(); });  // also Esc
}

void PacketStatsWindow::Open() {
    host_.ShowStatus(Q(kCollectingStatus));
    {
        // The hourglass lasts only for the forced repaint, so the main window shows the new status
        // text before the modal loop starts.
        WaitCursor wait;
        if (QWidget* w = host_.Window())
            w->repaint();
    }
    exec();
}

void PacketStatsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show caused by the program refills the list; a show that comes from the window system
    // does not query the reference again.
    if (!e->spontaneous())
        FormShow();
}

void PacketStatsWindow::FormShow() {
    WaitCursor wait;
    // The list is cleared before collecting, so a collection that fails and is reported leaves an
    // empty list rather than the previous rows; the label and status are still set afterwards.
    packetList_->clear();
    RunReported(this, [this] {
        const PacketHistory history = CollectPacketStatistics(host_.Ref());
        for (const PacketHistoryRow& p : history.rows) {
            auto* it = new QTreeWidgetItem(packetList_);
            it->setText(0, QString::number(p.id));
            it->setText(1, QString::fromStdString(p.dtText));
            it->setText(2, QString::number(p.preparations));
        }
        PublishPackets(host_, history.upd);
    });
    figuresLabel_->setText(QString::fromStdString(TotalRecordsText(host_.TotalPreparations())));
    host_.ShowStatus(Q(kPacketsWindowCaption));
    // The first row is selected and focused so that "Показать" acts on it at once; with an empty
    // list nothing is selected, and Button1Click returns early.
    if (packetList_->topLevelItemCount() > 0) {
        packetList_->setCurrentItem(packetList_->topLevelItem(0));
        packetList_->setFocus();
    }
}

void PacketStatsWindow::Button1Click() {
    if (packetList_->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* it = packetList_->currentItem();
    // With no current item, n is empty: the question shows no number, and even a Yes does nothing.
    const QString n = it != nullptr ? it->text(0) : QString();
    const auto answer = QMessageBox::question(this, Q("Подтверждение"),
                                              Q("Показать пакет обновления №") + n + Q("?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || n.isEmpty())
        return;
    // If opening fails, the error is reported and the window stays open.
    const bool opened = RunReported(this, [&] {
        // ListReopened runs whether Open succeeds or throws, so the views follow qMain's state
        // either way.
        struct Notify {
            UpdateHost& h;
            ~Notify() { h.ListReopened(); }
        } notify{host_};
        DataSet& q = host_.Ref().qMain;
        // The first column's text gives the packet number; for example, "17" lists the
        // preparations of packet 17.
        q.SetSql(PacketListSql(n.toInt()));
        q.Open();
    });
    if (!opened)
        return;
    host_.ShowCurrentDescription();
    accept();
}

}  // namespace orv::app
