#pragma once
// The panel above the lists: filter box, select button, record counter and the universal
// search check box.
#include <QWidget>

class QToolButton;
class QCheckBox;
class QLabel;

namespace orv::app {

class FilterEdit;

class FilterPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FilterPanel(QWidget* parent = nullptr);

    FilterEdit* Box() const { return box_; }
    // "Расширенный поиск" ticked: the box searches names, synonyms, indications and action.
    bool UniversalSearch() const;
    // The record counter's text and picture, for the counter that fills them.
    QLabel* CounterText() const { return counterText_; }
    QLabel* CounterPicture() const { return counterPicture_; }

    // Room for the counter of the largest reference ("300000 / 300000") beside the whole
    // caption of the check box.
    QSize minimumSizeHint() const override;

  signals:
    void searchClicked();  // sbFilter

  protected:
    void resizeEvent(QResizeEvent* e) override;  // pnFilterResize

  private:
    FilterEdit* box_;             // edFilter
    QToolButton* searchButton_;   // sbFilter: "Выбрать"
    QCheckBox* universalSearch_;  // usearch: "Расширенный поиск"
    QLabel* counterPicture_;      // Image1
    QLabel* counterText_;         // RecC: "shown / all"
};

}  // namespace orv::app
