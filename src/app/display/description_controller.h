#pragma once
// From the current row to the description on screen: the selection handler gbAllClick, the
// view tabs, the field keys and printing.
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "app/display/field_panes.h"
#include "app/display/page_printer.h"
#include "util/stored_forms.h"

class QTabWidget;

namespace orv {
class DataSet;
struct PageOptions;
}  // namespace orv

namespace orv::app {

struct OpenReference;
struct ProgramFolders;
struct PageMarks;
class DescriptionView;
class FullDescriptionWindow;
class ListsController;
class DescriptionHost;

class DescriptionController : public QObject {
    Q_OBJECT
  public:
    DescriptionController(OpenReference& reference, const ProgramFolders& folders, PageMarks& marks,
                          DescriptionHost& host, QTabWidget* pc2, DescriptionView* view,
                          FieldPanes* panes, FullDescriptionWindow* reading, ListsController* lists,
                          QWidget* window);

    void SetReadingWindow(FullDescriptionWindow* reading) { reading_ = reading; }

    void gbAllClick();
    // The name of the preparation whose page (or panes) the last redraw showed; nullopt when
    // it showed none.
    const std::optional<QString>& ShownName() const { return shownName_; }
    // The view tab commands change the tab without redrawing it.
    void ShowDescriptionTab();
    void ShowPanesTab();
    void ShowExtSearchTab();
    // F2...F8, Shift+F3...Shift+F8: one pane in the reading window.
    void OpenPane(Pane pane);
    void ScrollBy(int dy);
    // The warning lines over the description and the panes say `warning` first (the reference's
    // age); empty: their own text only.
    void ShowAgeWarning(const QString& warning);

    void miPrintClick();  // preview
    void tbPrintClick();  // quick print after confirmation
    void wbNavigateComplete2();

    PagePrinter& Printer() { return printer_; }
    QString PageFile() const;   // source.nvg
    QString PrintFile() const;  // NorvelSoftWare.html

    // The section list the page is built with.
    std::vector<CheckEntry> PageSections() const;

    static constexpr int kPageAnalogues = 50;  // names the "Аналоги" line lists at most

  private:
    std::optional<QString> shownName_;
    std::optional<std::int64_t> shownId_;  // the preparation of the last redraw
    std::optional<QString> shownStatus_;   // what that redraw wrote to the status line
    void pc2Change();
    // The data set whose current row is the preparation to show; null for nothing.
    DataSet* CurrentSource(bool& fromWork);
    // The data set whose current row is the preparation to print: the one on the page, which
    // the list's row may have left; null for nothing.
    DataSet* PrintSource();
    long long PreparePrint();  // the id of the preparation printed
    // After printing: the page that was on screen, not a redraw from the list's row.
    void ShowPageAgain();
    PageOptions Options() const;
    void AddAnalogues(PageOptions& options, std::int64_t id);

    OpenReference& reference_;
    const ProgramFolders& folders_;
    PageMarks& marks_;
    DescriptionHost& host_;
    QTabWidget* pc2_;
    DescriptionView* view_;
    FieldPanes* panes_;
    FullDescriptionWindow* reading_;
    ListsController* lists_;
    QWidget* window_;
    PagePrinter printer_;
    bool commandTabChange_ = false;
};

}  // namespace orv::app
