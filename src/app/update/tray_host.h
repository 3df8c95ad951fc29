#pragma once
// What the background run's tray icon asks of the run.
namespace orv::app {

class TrayHost {
  public:
    virtual ~TrayHost() = default;
    // "Закрыть" confirmed: the process ends at once (no close question, no settings saved).
    virtual void EndProcess() = 0;
};

}  // namespace orv::app
