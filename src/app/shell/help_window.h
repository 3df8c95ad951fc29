#pragma once
// The help page in a window of the program's own, for a desktop with no browser to open it.
#include <QDialog>

class QTextBrowser;

namespace orv::app {

class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the page file; false (and nothing shown) when it cannot be read.
    bool ShowPage(const QString& path);

  private:
    QTextBrowser* page_;  // helpPage
};

}  // namespace orv::app
