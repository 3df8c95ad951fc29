/*
 * Turns the current row of the list or tree into what the description tabs show and print.
 * gbAllClick gets the source data set from CurrentSource, fills a display record and writes the
 * page (tab 0) or the panes (tab 1), remembering the name, id and status line of what it showed.
 * Printing writes a separate print file, loads it into the view and flags the request in
 * PageMarks; wbNavigateComplete2 prints once that page has loaded and then restores the remembered
 * page. The tab commands set commandTabChange_ so that the tab signal does not trigger a second
 * redraw.
 */
#include "app/display/description_controller.h"

#include <QLabel>

#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/run_reported.h"
#include "app/display/description_host.h"
#include "app/display/description_view.h"
#include "app/display/full_description_window.h"
#include "app/lists/lists_controller.h"
#include "db/inn_keys.h"
#include "db/reference.h"
#include "display/description.h"
#include "display/picture.h"
#include "display/tree_row.h"
#include "settings/settings_keys.h"
#include "util/error.h"

namespace orv::app {

// Parented to the window, so Qt deletes it with the window; the state parts and host held by
// reference must outlive it.
DescriptionController::DescriptionController(OpenReference& reference,
                                             const ProgramFolders& folders, PageMarks& marks,
                                             DescriptionHost& host, QTabWidget* pc2,
                                             DescriptionView* view, FieldPanes* panes,
                                             FullDescriptionWindow* reading, ListsController* lists,
                                             QWidget* window)
    : QObject(window),
      reference_(reference),
      folders_(folders),
      marks_(marks),
      host_(host),
      pc2_(pc2),
      view_(view),
      panes_(panes),
      reading_(reading),
      lists_(lists),
      window_(window) {
    // Tab changes made by the Show...Tab commands are skipped here, because those commands redraw
    // by themselves when the tab really changed.
    connect(pc2_, &QTabWidget::currentChanged, this, [this] {
        if (!commandTabChange_)
            pc2Change();
    });
    connect(view_, &DescriptionView::navigateComplete, this,
            &DescriptionController::wbNavigateComplete2);
    // Only links of the page's own scheme open a preparation, and the path must be a whole number;
    // any other click is ignored.
    connect(view_, &DescriptionView::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() != QLatin1String(kPageLinkScheme))
            return;
        bool ok = false;
        const long long id = url.path().toLongLong(&ok);
        if (ok)
            host_.OpenPreparation(id);
    });
    connect(panes_, &FieldPanes::paneDoubleClicked, this, &DescriptionController::OpenPane);
}

QString DescriptionController::PageFile() const {
    return QString::fromStdString(folders_.programDir + "source.nvg");
}

QString DescriptionController::PrintFile() const {
    return QString::fromStdString(folders_.programDir + "NorvelSoftWare.html");
}

DataSet* DescriptionController::CurrentSource(bool& fromWork) {
    fromWork = false;
    Reference& ref = reference_.Ref();
    // In list mode the source is qMain itself, but only while it is open and has rows.
    if (!lists_->TreeActive())
        return ref.qMain.Active() && !ref.qMain.IsEmpty() ? &ref.qMain : nullptr;
    const long long id = lists_->CurrentTreeId();
    // Ids of zero or below mean a group node or no selection, and there is nothing to describe.
    if (id <= 0)
        return nullptr;  // a group node, or no node at all
    DataSet* data =
        LocateTreePreparation(ref, id, lists_->CurrentTreeName().toStdString(), fromWork);
    // When the tree's preparation was located in qMain, the list is told to follow it.
    if (data == &ref.qMain)
        lists_->FollowList();
    return data;
}

void DescriptionController::gbAllClick() {
    if (!reference_.HasReference())
        return;
    RunReported(window_, [&] {
        bool fromWork = false;
        DataSet* data = CurrentSource(fromWork);
        // A tree with nothing to show leaves the screen as it was. A list with no rows falls
        // through and draws an empty record, clearing the page.
        if (!data && lists_->TreeActive())
            return;  // nothing on screen changes
        Reference& ref = reference_.Ref();
        TDisplayRec rec;
        if (data)
            rec = FillDisplayRec(*data, ref.qIzg, ref.NameColumn());
        // A preparation found apart from the list (fromWork) leaves the status line unchanged.
        if (!fromWork)
            host_.ShowStatus(QString::fromStdString(rec.Name));
        // Only the page and panes tabs update what is remembered as shown. The extended search tab
        // keeps the earlier values, which PrintSource and ShowPageAgain read.
        if (pc2_->currentIndex() <= 1) {
            shownName_.reset();
            shownId_.reset();
            shownStatus_.reset();
            if (data) {
                shownName_ = QString::fromStdString(data->AsText(ref.NameColumn()));
                shownId_ = data->AsInteger("id");
            }
            if (!fromWork)
                shownStatus_ = QString::fromStdString(rec.Name);
        }
        switch (pc2_->currentIndex()) {
            case 0: {
                // Only the visible tab is written; the hidden one catches up when a tab command
                // shows it.
                PageOptions options = Options();
                if (data) {
                    options.picturePath = PicturePath(folders_.pictDir, data->AsInteger("id"));
                    AddAnalogues(options, data->AsInteger("id"));
                }
                WriteDescriptionPage(PageFile().toStdString(), rec, options);
                view_->Navigate(PageFile());
                panes_->ShowByItems(rec);
                if (data)
                    host_.PageShown(data->AsInteger("id"));
                break;
            }
            case 1:
                panes_->ShowByItems(rec);
                if (data)
                    host_.PageShown(data->AsInteger("id"));
                break;
            default:
                break;
        }
    });
}

void DescriptionController::pc2Change() {
    gbAllClick();
}

// The page and the panes are written only while their tab is shown: coming to one from
// another tab by the command, the one that was hidden still shows the preparation of an
// earlier click, so it is redrawn for the current row as a click on the tab does. Staying
// on the tab redraws nothing.
void DescriptionController::ShowDescriptionTab() {
    // Read before setCurrentIndex changes it. The flag keeps currentChanged from redrawing, so the
    // redraw below happens once and only for a real change of tab.
    const bool changed = pc2_->currentIndex() != 0;
    commandTabChange_ = true;
    pc2_->setCurrentIndex(0);
    commandTabChange_ = false;
    if (changed)
        gbAllClick();
    view_->FocusPage();
}

void DescriptionController::ShowPanesTab() {
    const bool changed = pc2_->currentIndex() != 1;
    commandTabChange_ = true;
    pc2_->setCurrentIndex(1);
    commandTabChange_ = false;
    if (changed)
        gbAllClick();
}

// No redraw, because the search tab shows neither the page nor the panes.
void DescriptionController::ShowExtSearchTab() {
    commandTabChange_ = true;
    pc2_->setCurrentIndex(2);
    commandTabChange_ = false;
    if (QWidget* page = pc2_->currentWidget())
        page->setFocus();
}

// Without a reading window the pane keys do nothing.
void DescriptionController::OpenPane(Pane pane) {
    if (reading_) {
        reading_->SetCaption(panes_->ReadingCaption(pane));
        reading_->ShowFullDescription(panes_->PaneText(pane));
    }
}

void DescriptionController::ScrollBy(int dy) {
    view_->ScrollBy(dy);
}

DataSet* DescriptionController::PrintSource() {
    // A group node prints nothing (there is no description to print), as it is sent nowhere.
    if (lists_->TreeActive() && lists_->CurrentTreeId() <= 0)
        return nullptr;
    // The preparation last drawn is read again by id into qWork, so the print matches the page
    // even after the list row moved. If that row is gone, the current source is used instead.
    if (shownId_) {
        // Read apart from the list, whose row stays where the user left it.
        DataSet& work = reference_.Ref().qWork;
        work.SetSql("select * from b where id=" + std::to_string(*shownId_));
        work.Open();
        if (!work.IsEmpty())
            return &work;
    }
    bool fromWork = false;
    return CurrentSource(fromWork);
}

long long DescriptionController::PreparePrint() {
    DataSet* data = PrintSource();
    // The throw ends the print command before printRequest is set, so no print waits for the next
    // navigation.
    if (!data)
        throw Error("nothing to print");
    Reference& ref = reference_.Ref();
    PageOptions options = Options();
    AddAnalogues(options, data->AsInteger("id"));
    WritePageForCurrentRow(*data, ref.qIzg, ref.NameColumn(), folders_.pictDir, options,
                           PrintFile().toStdString());
    // The printing itself happens later, in wbNavigateComplete2, once the view reports that this
    // page has loaded.
    view_->Navigate(PrintFile());
    return data->AsInteger("id");
}

void DescriptionController::AddAnalogues(PageOptions& options, std::int64_t id) {
    // A look-up of the page: a failure leaves the line out and the page is still shown.
    Quietly("строка аналогов на странице", [&] {
        Reference& ref = reference_.Ref();
        AnalogueList list = AnaloguesOf(ref.Db(), id, ref.NameColumn(), kPageAnalogues);
        options.analoguesTotal = list.total;
        for (Analogue& a : list.items)
            options.analogues.push_back({a.id, std::move(a.name), std::move(a.makers)});
    });
}

PageOptions DescriptionController::Options() const {
    PageOptions options;
    // Built afresh for every page from the current marks, host sections and filter text, so
    // changes to them show on the next redraw.
    options.sections = PageSections();
    options.highlightSearchWords = marks_.highlightSearchWords;
    options.highlightForms = marks_.highlightForms;
    options.filterText = host_.FilterText().toStdString();
    return options;
}

std::vector<CheckEntry> DescriptionController::PageSections() const {
    return host_.Sections();
}

void DescriptionController::miPrintClick() {
    if (!reference_.HasReference())
        return;
    Quietly("подготовка просмотра печати", [&] {
        const long long id = PreparePrint();
        // Set only after the print page was written and navigation began, so a failed preparation
        // leaves nothing waiting.
        marks_.printRequest = PrintRequest::Preview;
        host_.Printed(id);
    });
}

void DescriptionController::tbPrintClick() {
    if (!reference_.HasReference())
        return;
    if (!host_.ConfirmQuickPrint())
        return;
    Quietly("подготовка быстрой печати", [&] {
        const long long id = PreparePrint();
        marks_.printRequest = PrintRequest::Quick;
        host_.Printed(id);
    });
}

void DescriptionController::wbNavigateComplete2() {
    // Every finished navigation arrives here, including ordinary page loads, and only one with a
    // print waiting acts. The request is cleared first, so the navigation made by ShowPageAgain
    // below does not print again.
    const PrintRequest request = marks_.printRequest;
    if (request == PrintRequest::None)
        return;
    marks_.printRequest = PrintRequest::None;
    bool noPrinter = false;
    Quietly("печать страницы", [&] {
        if (request == PrintRequest::Preview) {
            // The page can be looked at without a printer; the status line says why it will
            // not print.
            noPrinter = !printer_.HasPrinter();
            printer_.Preview(view_->PrintDocument(), window_);
        } else
            noPrinter = !printer_.QuickPrint(view_->PrintDocument());
    });
    // Runs whether the print succeeded or failed, putting back the page that the print page
    // replaced.
    ShowPageAgain();
    if (noPrinter)
        host_.ShowStatus(QStringLiteral("Принтер не найден"));
}

void DescriptionController::ShowPageAgain() {
    // Without a remembered preparation there is no page to restore, so the current row is drawn
    // afresh instead.
    if (!shownId_) {
        gbAllClick();
        return;
    }
    // The page file still holds the page the browser showed before the print page replaced it.
    RunReported(window_, [&] { view_->Navigate(PageFile()); });
    if (shownStatus_)
        host_.ShowStatus(*shownStatus_);
}

// Each warning label stores its designed text in a property on first use. Repeated warnings
// therefore replace one another instead of piling up, and an empty warning restores the designed
// text alone.
void DescriptionController::ShowAgeWarning(const QString& warning) {
    static const char* const kOwnText = "orvWarningText";
    // The warning labels are found by name prefix among the children of both the view and the
    // panes.
    QList<QLabel*> lines = view_->findChildren<QLabel*>();
    lines += panes_->findChildren<QLabel*>();
    for (QLabel* line : lines) {
        if (!line->objectName().startsWith(QStringLiteral("lbWarning")))
            continue;
        if (!line->property(kOwnText).isValid())
            line->setProperty(kOwnText, line->text());
        const QString own = line->property(kOwnText).toString();
        line->setText(warning.isEmpty() ? own : warning + QLatin1Char('\n') + own);
    }
}

}  // namespace orv::app
