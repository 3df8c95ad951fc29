#pragma once
// What the internet update asks of the program around it: the main window (parent of the
// update's windows and boxes, its status line, the warning lines over the descriptions), the
// settings dialog, and the local packet engine every install goes through. The composition
// root implements it (app/shell).
#include <QString>

class QWidget;

namespace orv::app {

class UpdateHost;
class UpdateRunHost;
class PacketRunWindow;

class InternetUpdateHost {
  public:
    virtual ~InternetUpdateHost() = default;
    // The main window: parent of the update's windows, timers and boxes.
    virtual QWidget* Window() = 0;
    // The main window is shown (a request that came during the start waits for it).
    virtual bool WindowShown() const = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The warning lines over the descriptions say `warning` first; empty: their own text only.
    virtual void ShowAgeWarning(const QString& warning) = 0;
    // The settings dialog on a page (2: "Дополнительно").
    virtual void OpenSettings(int page) = 0;
    // The local packet engine and its host.
    virtual UpdateHost& PacketHost() = 0;
    virtual PacketRunWindow& Engine() = 0;
    // The internet update links itself in as it is built and out as it goes (nullptr).
    virtual void LinkRunHost(UpdateRunHost* host) = 0;
};

}  // namespace orv::app
