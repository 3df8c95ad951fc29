/*
 * Routes the internet update's requests to their owners: window, visibility, status and the age
 * warning go to the main window or its description controller, while settings, the packet host,
 * the engine and the run host go to the local windows.
 */
#include "app/shell/main_update_host.h"

#include "app/display/description_controller.h"
#include "app/shell/local_windows.h"
#include "app/shell/main_window.h"

namespace orv::app {

QWidget* MainUpdateHost::Window() {
    return &main_;
}

bool MainUpdateHost::WindowShown() const {
    return main_.isVisible();
}

void MainUpdateHost::ShowStatus(const QString& text) {
    main_.ShowStatus(text);
}

void MainUpdateHost::ShowAgeWarning(const QString& warning) {
    main_.description()->ShowAgeWarning(warning);
}

void MainUpdateHost::OpenSettings(int page) {
    local_.OpenSettings(page);
}

UpdateHost& MainUpdateHost::PacketHost() {
    return local_;
}

PacketRunWindow& MainUpdateHost::Engine() {
    return *local_.engine;
}

void MainUpdateHost::LinkRunHost(UpdateRunHost* host) {
    local_.SetRunHost(host);
}

}  // namespace orv::app
