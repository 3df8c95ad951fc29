#pragma once
// What the internet update window asks of the program around it: the main window's status
// line, the background run's progress, its log and its end, and how failures reach the user.
#include <QString>
#include <string>

namespace orv::app {

class InetUpdateHost {
  public:
    virtual ~InetUpdateHost() = default;
    // The main window's status line ("Готово" after installing).
    virtual void ShowStatus(const QString& text) = 0;
    // Every text of the first status panel (background progress lines).
    virtual void ProgressLine(const QString& text) = 0;
    // A failure of a command.
    virtual void ReportError(const QString& text) = 0;
    // The list request failed: "Ошибка соединения с сервером.".
    virtual void ReportConnectionError(const QString& text) = 0;
    // Background: the pass is complete.
    virtual void EndProgram() = 0;
    // Unattended: a packet run ended without its packet (stopped by the user, or failed and
    // already reported); the run ends here.
    virtual void InstallEnded() = 0;
    // Background: a line for the update log (each download with its bytes and seconds).
    virtual void Note(const std::string& line) = 0;
};

}  // namespace orv::app
