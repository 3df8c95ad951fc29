#pragma once
// Message boxes at least as wide as their caption: Qt sizes a box by its text, and a short
// question under a long caption ("Подтверждение закрытия") had the caption cut in the title
// bar.
#include <QString>

class QApplication;
class QMessageBox;

namespace orv::app {

// The width a title bar needs for the caption, the window icon and the title bar's buttons.
int CaptionWidth(const QString& caption);
// Widens the box to its caption (within the screen's width).
void FitCaption(QMessageBox* box);
// Every message box the program shows is fitted when it is shown.
void FitMessageBoxesToCaptions(QApplication& app);

}  // namespace orv::app
