#pragma once
// What the start-up decision asks of the internet update.
namespace orv::app {

class UpdateCheckHost {
  public:
    virtual ~UpdateCheckHost() = default;
    virtual void OpenUpdate() = 0;    // the internet update window, modal
    virtual void RunUnseen() = 0;     // background: its show handler without the window
    virtual void OpenSettings() = 0;  // the settings dialog on "Дополнительно"
    // Background: nothing to install (0), or the check failed (1: a failure, not "current").
    virtual void EndBackgroundRun(int code) = 0;
};

}  // namespace orv::app
