#pragma once
// The extended-search page of the main window's right-hand tabs: the criteria form, and the
// filter by update packet under it.
#include <QWidget>

#include "app/search/search_host.h"

class QComboBox;
class QPushButton;

namespace orv::app {

class ExtendedSearchForm;

class ExtendedSearchPage : public QWidget {
    Q_OBJECT
  public:
    explicit ExtendedSearchPage(SearchHost& host, QWidget* parent = nullptr);

    // The entries of the packet list ("N (date time)"), rebuilt whenever packets change.
    void SetPacketEntries(const QStringList& entries);
    // Puts the focus in the name criterion (the tab command).
    void FocusName();

    void btnFindExClick();
    void Button1Click();
    void Button2Click();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    SearchHost& host_;
    QWidget* panel_;                 // pnFindEx: fixed size, centred
    ExtendedSearchForm* form_;       // the criteria, "Очистить", "Искать"
    QComboBox* packets_;             // cbPckt
    QPushButton* showPacketButton_;  // Button2: "Показать"
};

}  // namespace orv::app
