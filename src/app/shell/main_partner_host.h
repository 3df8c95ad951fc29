/*
 * Adapts the main window to the PartnerHost interface: each override passes its call on to the
 * window itself, to its filter panel or one of its controllers, or to its program state.
 */
#pragma once
// The main window as the partner link sees it.
#include "app/partner/partner_controller.h"

namespace orv::app {

class MainWindow;

class MainPartnerHost : public PartnerHost {
  public:
    explicit MainPartnerHost(class MainWindow& window) : w_(window) {}

    void SwitchToList() override;
    void ResetSelection() override;
    void SetFilterText(const QString& text) override;
    void FilterByName(const QString& text) override;
    DataSet& ListDataSet() override;
    QString NameColumn() const override;
    void ShowCurrentDescription() override;
    void ShowStatus(const QString& text) override;
    std::optional<QString> ReplyPayload() override;
    QWidget* Window() override;
    void FocusFilterBox() override;
    const NameMatcher* Names() override;

  private:
    // Only a reference is held, so the main window must outlive this host.
    class MainWindow& w_;
};

}  // namespace orv::app
