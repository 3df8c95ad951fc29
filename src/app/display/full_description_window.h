#pragma once
// The reading window: one field's whole text, full screen, with its own font and colour.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QMenu;
class QAction;

namespace orv::app {

class FullDescriptionWindow : public QDialog {
    Q_OBJECT
  public:
    explicit FullDescriptionWindow(QWidget* parent = nullptr);

    // Opens the window modally with the text; a blank text opens nothing. False when nothing
    // opened.
    bool ShowFullDescription(const QString& text);
    // Sets the text and shows the window without waiting (for tests and for callers that wait
    // otherwise); false for a blank text.
    bool Present(const QString& text);

    // The preparation and the section the window holds, at its top.
    void SetCaption(const QString& caption);

    QFont TextFont() const;
    void SetTextFont(const QFont& f);
    QColor TextColour() const;  // background of the text
    void SetTextColour(const QColor& c);

    // The text pane, whose font and text colour the settings keep.
    QPlainTextEdit* TextPane() const { return text_; }

    void N3Click();   // font + 1 point
    void N4Click();   // font - 1 point
    void N5Click();   // font dialog
    void N11Click();  // colour dialog

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* caption_;       // Caption: the preparation and the section, at the top
    QPlainTextEdit* text_;  // Memo1: the field's text
    QMenu* menu_;           // PopupMenu1: the pane's pop-up menu
    QAction* copyAction_;   // N7: "Копировать", enabled with a selection
};

}  // namespace orv::app
