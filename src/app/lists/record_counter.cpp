/*
 * Refreshes a "shown / total" caption and its tooltips on a 100 ms timer by calling the two
 * supplied functions, so the list never has to notify it. The colour marks the state: one for rows
 * still being read (n < 0), one when n equals total, and another otherwise, each adjusted for the
 * panel by ReadableOn.
 */
#include "app/lists/record_counter.h"

#include <QLabel>

#include "app/common/readable_colour.h"

namespace orv::app {

RecordCounter::RecordCounter(QLabel* label, QLabel* picture, std::function<int()> rows,
                             std::function<int()> total, QObject* parent)
    : QObject(parent),
      label_(label),
      picture_(picture),
      rows_(std::move(rows)),
      total_(std::move(total)) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &RecordCounter::RecCountTimer);
}

void RecordCounter::SetPaused(bool paused) {
    if (paused)
        timer_.stop();
    else
        timer_.start();
}

void RecordCounter::ShowStartText(int rows, int total) {
    label_->setText(QStringLiteral("Показано: %1 из %2 записей").arg(rows).arg(total));
}

void RecordCounter::RecCountTimer() {
    const int n = rows_();
    const int total = total_();
    // For example, n = 120 and total = 5000 give the third colour and "120 / 5000", while n = -1
    // gives the first colour and "… / 5000".
    const QColor designed = n < 0        ? QColor(0x80, 0x80, 0x80)
                            : n == total ? QColor(0x00, 0x80, 0x00)
                                         : QColor(0xFF, 0x00, 0x00);
    QPalette pal = label_->palette();
    // Grey, green and red as designed where they read on the panel, else darker or lighter.
    const QColor colour = ReadableOn(designed, pal.color(QPalette::Window));
    // The palette and text are set only when they differ, so a tick that finds nothing new does
    // not touch the label.
    if (pal.color(QPalette::WindowText) != colour) {
        pal.setColor(QPalette::WindowText, colour);
        label_->setPalette(pal);
    }
    const QString shown = n < 0 ? QStringLiteral("…") : QString::number(n);
    const QString hint = n < 0
                             ? QStringLiteral("Записи списка ещё считываются; всего %1").arg(total)
                             : QStringLiteral("Показано %1 из %2 записей").arg(n).arg(total);
    label_->setToolTip(hint);
    picture_->setToolTip(hint);
    const QString caption = QStringLiteral("%1 / %2").arg(shown).arg(total);
    if (label_->text() != caption)
        label_->setText(caption);
}

}  // namespace orv::app
