/*
 * Maps the program's stored settings onto the live controls of the main window and the reading
 * window, and leaves dialog-only values in `held_`. Colours are stored as 0x00BBGGRR integers or
 * as negative system-colour codes and are converted both ways here. `colours_` pairs each colour
 * slot's stored form with the QColor the control showed when that form was applied. While the
 * control still shows that colour, reading the setting gives back the stored form, so a system
 * colour is not saved as its current value.
 */
#include "app/shell/window_settings.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSplitter>

#include "app/common/readable_colour.h"
#include "app/display/full_description_window.h"
#include "app/lists/lists_controller.h"
#include "app/shell/main_window.h"

namespace orv::app {

namespace {
// Keys of `colours_`; each slot is either the list or the reading window, background or text.
enum ColourSlot { kListColour, kListText, kReadingColour, kReadingText };
}

// A negative value picks a palette role by its low byte: low byte 8 gives Text, 18 gives
// ButtonText, and any byte not listed gives Window.
QColor ColourFromStored(std::int32_t stored) {
    if (stored < 0) {
        const QPalette pal = QApplication::palette();
        switch (stored & 0xFF) {
            case 5:
                return pal.color(QPalette::Base);  // window
            case 8:
                return pal.color(QPalette::Text);  // window text
            case 15:
                return pal.color(QPalette::Button);
            case 18:
                return pal.color(QPalette::ButtonText);
            default:
                return pal.color(QPalette::Window);
        }
    }
    // Red sits in the low byte: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255).
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

std::int32_t StoredFromColour(const QColor& c) {
    // This is the inverse of the packing above and drops alpha; the result is never negative, so
    // it never names a system colour.
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

QFont FontFromSpec(const FontSpec& stored) {
    QFont f(QString::fromStdString(stored.name));
    // A size of zero or less keeps QFont's default point size.
    if (stored.size > 0)
        f.setPointSize(stored.size);
    f.setBold(stored.bold);
    f.setItalic(stored.italic);
    f.setUnderline(stored.underline);
    f.setStrikeOut(stored.strikeOut);
    return f;
}

FontSpec SpecFromFont(const QFont& font, std::int32_t storedColour) {
    FontSpec stored;
    stored.name = font.family().toStdString();
    // pointSize() is -1 for a font set in pixels; such a font is stored with size 8.
    stored.size = font.pointSize() > 0 ? font.pointSize() : 8;
    stored.bold = font.bold();
    stored.italic = font.italic();
    stored.underline = font.underline();
    stored.strikeOut = font.strikeOut();
    stored.color = storedColour;
    return stored;
}

WindowSettings::WindowSettings(MainWindow& main, FullDescriptionWindow& reading)
    : main_(main), reading_(reading) {
    // The reading window starts in system colours: stored as such, not as their values now.
    if (reading_.TextColour() == ColourFromStored(kWindowColor))
        colours_[kReadingColour] = {kWindowColor, reading_.TextColour()};
    // The text colour is checked separately from the background, so either one alone can stay a
    // system colour.
    const QColor text = reading_.TextPane()->palette().color(QPalette::Text);
    if (text == ColourFromStored(kWindowTextColor))
        colours_[kReadingText] = {kWindowTextColor, text};
}

// The stored form is returned only while the control still shows exactly the colour recorded with
// it. After any other change the current colour is packed instead. An invalid colour, or a slot
// never recorded with an invalid colour, gives `fallback`.
std::int32_t WindowSettings::Remembered(int slot, const QColor& now, std::int32_t fallback) const {
    auto it = colours_.find(slot);
    if (it != colours_.end() && it->second.second == now)
        return it->second.first;
    return now.isValid() ? StoredFromColour(now) : fallback;
}

std::vector<CheckEntry> WindowSettings::Sections() const {
    return held_.Sections();
}

void WindowSettings::SetSections(const std::vector<CheckEntry>& sections) {
    held_.SetSections(sections);
}

std::int32_t WindowSettings::Integer(IntControl control) const {
    switch (control) {
        case IntControl::FullDisplayColor:
            return Remembered(kReadingColour, reading_.TextColour(), kWindowColor);
        case IntControl::LeftPanelWidth:
            return main_.LeftPaneWidth();
        case IntControl::ListColor:
            return Remembered(kListColour, main_.lists()->ListColour(), 15532029);
        case IntControl::ListWidth:
            return held_.Integer(control);
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

void WindowSettings::SetInteger(IntControl control, std::int32_t value) {
    switch (control) {
        case IntControl::FullDisplayColor:
            reading_.SetTextColour(ColourFromStored(value));
            // The colour recorded is the one read back from the window, so a later Integer() call
            // compares like with like.
            colours_[kReadingColour] = {value, reading_.TextColour()};
            // The window may have changed the text colour to read on the new background; it
            // is still the stored one.
            if (auto text = colours_.find(kReadingText); text != colours_.end())
                text->second.second = reading_.TextPane()->palette().color(QPalette::Text);
            break;
        case IntControl::LeftPanelWidth:
            main_.SetLeftPaneWidth(value);
            break;
        case IntControl::ListColor:
            main_.lists()->SetListColour(ColourFromStored(value));
            colours_[kListColour] = {value, main_.lists()->ListColour()};
            break;
        case IntControl::ListWidth:
            held_.SetInteger(control, value);
            break;
    }
}

FontSpec WindowSettings::Font(FontControl control) const {
    if (control == FontControl::ListFont)
        return SpecFromFont(main_.lists()->ListFont(),
                            Remembered(kListText, main_.lists()->ListTextColour(), 0));
    return SpecFromFont(
        reading_.TextFont(),
        Remembered(kReadingText, reading_.TextPane()->palette().color(QPalette::Text),
                   kWindowTextColor));
}

void WindowSettings::SetFont(FontControl control, const FontSpec& font) {
    // The stored colour is first resolved (a system code becomes its palette colour) and then
    // adjusted against the current background of its own pane.
    QColor colour = ColourFromStored(font.color);
    // Stored text colours (the desktop's text colour among them) are made to read on the
    // background they are shown on.
    if (control == FontControl::ListFont)
        colour = ReadableOn(colour, main_.lists()->ListColour());
    else
        colour = ReadableOn(colour, reading_.TextColour());
    if (control == FontControl::ListFont) {
        main_.lists()->SetListFont(FontFromSpec(font));
        main_.lists()->SetListTextColour(colour);
    } else {
        QWidget* pane = reading_.TextPane();
        pane->setFont(FontFromSpec(font));
        QPalette pal = pane->palette();
        pal.setColor(QPalette::Text, colour);
        pane->setPalette(pal);
    }
    // The stored value is kept with the adjusted colour actually shown, so Font() returns
    // `font.color` and not the readable variant, as long as nothing changes the text colour.
    colours_[control == FontControl::ListFont ? kListText : kReadingText] = {font.color, colour};
}

std::string WindowSettings::Text(TextControl control) const {
    return held_.Text(control);
}

void WindowSettings::SetText(TextControl control, const std::string& text) {
    held_.SetText(control, text);
}

bool WindowSettings::Flag(FlagControl control) const {
    return held_.Flag(control);
}

void WindowSettings::SetFlag(FlagControl control, bool value) {
    held_.SetFlag(control, value);
}

}  // namespace orv::app
