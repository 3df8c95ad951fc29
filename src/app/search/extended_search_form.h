#pragma once
// The criteria of the extended search as the page and the dialog both show them: name,
// synonyms, indications, action and the text of the descriptions in a chosen section, with
// "Искать" and "Очистить". The page labels each criterion and runs Ctrl+Enter / Ctrl+Del
// from the boxes; the dialog frames each one in a group box.
#include <QWidget>

#include "app/search/search_host.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv::app {

class ExtendedSearchForm : public QWidget {
    Q_OBJECT
  public:
    enum class Look {
        Labelled,  // the page: a label over each box, "Очистить (Ctrl+Del)" ... "Искать"
        Framed,  // the dialog: a group box round each, "Искать" "Очистить" ...
    };

    ExtendedSearchForm(Look look, QWidget* parent = nullptr);

    SearchCriteria Criteria() const;
    void Clear();  // every criterion empty, the section back to "во всех разделах"
    QLineEdit* NameBox() const { return name_; }  // the focus on opening, the rebuild key
    // Puts a button of the owner at the end of the row of "Искать" and "Очистить".
    void AddButton(QPushButton* button);

  signals:
    void searchRequested();  // "Искать", or Ctrl+Enter in a box of the page
    void clearRequested();   // "Очистить", or Ctrl+Del in a box of the page

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void LayOutLabelled();
    void LayOutFramed();

    QLineEdit* name_;              // edfName
    QLineEdit* synonyms_;          // edfSyn
    QPlainTextEdit* indications_;  // mmfPrim
    QPlainTextEdit* action_;       // mmfAction
    QLineEdit* text_;              // edfText: "Текст описания"
    QComboBox* section_;           // cbSection: its section
    QPushButton* findButton_;      // btnFindEx
    QPushButton* clearButton_;     // Button1
    QHBoxLayout* buttonRow_ = nullptr;
};

}  // namespace orv::app
