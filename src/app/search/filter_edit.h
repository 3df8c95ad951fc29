#pragma once
// The filter box. It reports the keys the quick filter reacts to: Enter released, a moving key
// pressed (the focus goes to the list), and Ctrl tapped alone. Ctrl released after a shortcut
// made with it (a paste, a copy, an undo, a command of the window...) is not a tap, and a box
// whose text changed while Ctrl was down keeps it: an edit is never undone by a key release.
#include <QLineEdit>

namespace orv::app {

class FilterEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit FilterEdit(QWidget* parent = nullptr);

  signals:
    void enterReleased();
    void ctrlTapped();
    void movingKeyPressed();

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

  private:
    void NoteKeyDown(const QKeyEvent& e);

    bool ctrlUsed_ = false;   // a key went down while Ctrl was held
    QString textAtCtrl_;      // the text when Ctrl went down
    bool enterDown_ = false;  // Enter went down in the box
};

}  // namespace orv::app
