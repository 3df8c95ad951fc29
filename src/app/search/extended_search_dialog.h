#pragma once
// The extended-search dialog: the same search as the page, opened blank each time; it closes
// itself after a search.
#include <QDialog>

#include "app/search/search_host.h"

namespace orv::app {

class ExtendedSearchForm;

class ExtendedSearchDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ExtendedSearchDialog(SearchHost& host, QWidget* parent = nullptr);

    void btnFindExClick();
    void Button1Click();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    SearchHost& host_;
    ExtendedSearchForm* form_;  // the criteria, "Искать", "Очистить"
};

}  // namespace orv::app
