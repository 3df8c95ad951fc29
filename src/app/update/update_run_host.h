#pragma once
// What the packet engine window and the local windows ask of the internet update, which is
// built after them (on the engine window) and links itself in once, as it is built.
#include <QString>
#include <string>

namespace orv::app {

class UpdateRunHost {
  public:
    virtual ~UpdateRunHost() = default;
    // A refused packet or a failing line.
    virtual void ReportError(const QString& text) = 0;
    // A run's end for the update log: installed (steps, seconds) or stopped.
    virtual void Note(const std::string& line) = 0;
    // The internet update window, modal.
    virtual void OpenInternetUpdate() = 0;
    // The open program's check period was set in the settings dialog (hours, 0: none).
    virtual void CheckPeriodChanged(int hours) = 0;
};

}  // namespace orv::app
