#pragma once
// The internet update's way to the main window and the local windows: each request goes to
// the window or controller that owns what it touches.
#include "app/update/internet_update_host.h"

namespace orv::app {

class MainWindow;
class LocalWindows;

class MainUpdateHost : public InternetUpdateHost {
  public:
    MainUpdateHost(MainWindow& main, LocalWindows& local) : main_(main), local_(local) {}

    QWidget* Window() override;
    bool WindowShown() const override;
    void ShowStatus(const QString& text) override;
    void ShowAgeWarning(const QString& warning) override;
    void OpenSettings(int page) override;
    UpdateHost& PacketHost() override;
    PacketRunWindow& Engine() override;
    void LinkRunHost(UpdateRunHost* host) override;

  private:
    MainWindow& main_;
    LocalWindows& local_;
};

}  // namespace orv::app
