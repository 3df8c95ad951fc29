#pragma once
// The window "Совместный приём": the set on the left, the report on the right; a preparation
// can be removed or opened, the report previewed and printed like the page.
#include <QDialog>
#include <optional>

#include "app/display/page_printer.h"

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace orv::app {

class TakenTogether;

class TakenTogetherWindow : public QDialog {
    Q_OBJECT
  public:
    TakenTogetherWindow(TakenTogether& set, QWidget* parent);

    // The preparation to open after the window closes.
    std::optional<long long> Chosen() const { return chosen_; }
    void Refresh();

    PagePrinter printer;

  private:
    void OpenCurrent();
    void RemoveCurrent();
    void Print();

    TakenTogether& set_;
    QListWidget* list_;           // lvTakenTogether: the chosen preparations
    QTextBrowser* report_;        // wbTakenTogether: what the descriptions say of each pair
    QPushButton* openButton_;     // btnOpen
    QPushButton* removeButton_;   // btnRemove
    QPushButton* previewButton_;  // btnPreview
    QPushButton* printButton_;    // btnPrint
    QPushButton* closeButton_;    // btnClose
    std::optional<long long> chosen_;
};

}  // namespace orv::app
