#pragma once
// The find bar over the description page (Ctrl+F): finds as the user types, whatever the
// case and whether "ё" or "е" was typed, shows the number of matches, Enter and Shift+Enter
// go to the next and the previous one, Esc closes it.
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace orv::app {

class PageFindBar : public QWidget {
    Q_OBJECT
  public:
    // More matches than this are counted as "более 999": a word in every line of a long page
    // must not hold up typing.
    static constexpr int kMatchLimit = 999;

    PageFindBar(QTextBrowser* page, QWidget* parent = nullptr);

    void Open();   // shows the bar with its text selected, the focus in it
    void Close();  // hides it, drops the marks, gives the focus back to the page
    // Finds the text again: the page changed under an open bar.
    void Refresh();
    void Next();
    void Previous();

    int Matches() const { return static_cast<int>(matches_.size()); }
    int Current() const { return current_; }  // index of the shown match, -1 for none

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Find();
    void Show(int index);

    QTextBrowser* page_;
    QLineEdit* edit_;  // pageFindText
    QLabel* count_;    // pageFindCount: "N из M", "не найдено"
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* close_;
    std::vector<std::pair<int, int>> matches_;  // start and end of each match
    bool more_ = false;
    int current_ = -1;
};

// The pattern of a search text: literal, case-insensitive, "е" and "ё" alike.
QString PageFindPattern(const QString& text);

}  // namespace orv::app
