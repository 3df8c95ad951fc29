/*
 * Adapts the settings dialog to the settings-target interface. Each control enumerator maps to one
 * of the dialog's getters or setters, with conversion between std::string and QString. Reads and
 * writes go straight to the dialog's widgets, so the target keeps no state of its own.
 */
#include "app/settings/dialog_settings_target.h"

#include "app/settings/settings_dialog.h"

namespace orv::app {

std::vector<CheckEntry> DialogSettingsTarget::Sections() const {
    return dialog_.Items();
}

void DialogSettingsTarget::SetSections(const std::vector<CheckEntry>& sections) {
    dialog_.SetItems(sections);
}

// Every listed enumerator returns inside the switch. A value outside them falls through to the
// proxy host, both here and in SetText.
std::string DialogSettingsTarget::Text(TextControl control) const {
    switch (control) {
        case TextControl::ProxyHost:
            return dialog_.ProxyHost().toStdString();
        case TextControl::ProxyPort:
            return dialog_.ProxyPort().toStdString();
        case TextControl::ProxyLogin:
            return dialog_.ProxyUser().toStdString();
        case TextControl::ProxyPassword:
            return dialog_.ProxyPassword().toStdString();
    }
    return dialog_.ProxyHost().toStdString();
}

void DialogSettingsTarget::SetText(TextControl control, const std::string& text) {
    // Replacing a different text runs the edit's change handler, as typing would.
    const QString s = QString::fromStdString(text);
    switch (control) {
        case TextControl::ProxyHost:
            dialog_.SetProxyHost(s);
            return;
        case TextControl::ProxyPort:
            dialog_.SetProxyPort(s);
            return;
        case TextControl::ProxyLogin:
            dialog_.SetProxyUser(s);
            return;
        case TextControl::ProxyPassword:
            dialog_.SetProxyPassword(s);
            return;
    }
    dialog_.SetProxyHost(s);
}

// Any FlagControl other than UseProxy reads the update-at-start box.
bool DialogSettingsTarget::Flag(FlagControl control) const {
    return control == FlagControl::UseProxy ? dialog_.ProxyEnabled()
                                            : dialog_.CheckUpdatesAtStart();
}

// Likewise, any flag but UseProxy sets the update-at-start box, whose toggle marks the dialog
// changed when the state differs.
void DialogSettingsTarget::SetFlag(FlagControl control, bool value) {
    if (control == FlagControl::UseProxy)
        dialog_.SetProxyEnabled(value);
    else
        dialog_.SetCheckUpdatesAtStart(value);
}

}  // namespace orv::app
