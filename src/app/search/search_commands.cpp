/*
 * Window-side runners for the extended search, the packet filter, the extended-search dialog and
 * the index rebuild. List commands go through RunListCommand: a thrown std::exception becomes
 * ListReopened and an error box. ShowResult then applies the CommandResult to the host: the
 * highlight forms and the reopen when the list changed, then one status line, then a modal
 * message. The core works on std::string, so values are converted on the way in and the way out.
 */
#include "app/search/search_commands.h"

#include <QMessageBox>
#include <QWidget>
#include <optional>

#include "app/common/error_box.h"
#include "app/common/run_reported.h"
#include "app/common/wait_cursor.h"
#include "app/search/extended_search_dialog.h"
#include "db/reference.h"
#include "search/extended_search.h"
#include "search/index_rebuild.h"

namespace orv::app {

namespace {

QString U(const std::string& s) {
    return QString::fromStdString(s);
}

// What a search command left for the window: status, message box, the list's new result.
void ShowResult(SearchHost& host, QWidget* parent, const CommandResult& r) {
    if (r.listChanged) {
        // With no forms an empty vector is set, clearing the highlights of the last result.
        host.SetHighlightForms(r.highlightForms.value_or(std::vector<std::string>()));
        host.ListReopened();
    }
    if (r.status)
        host.ShowStatus(U(*r.status));
    else if (r.statusBeforeCount)
        host.ShowStatus(U(*r.statusBeforeCount + std::to_string(host.Ref().qMain.RecordCount())));
    if (r.message) {
        const QString title = r.message->title.empty() ? AppTitle() : U(r.message->title);
        QMessageBox box(r.message->icon == MessageBoxText::Icon::Exclamation ? QMessageBox::Warning
                                                                             : QMessageBox::NoIcon,
                        title, U(r.message->text), QMessageBox::Ok, parent);
        // The box is modal and comes after the status, so the new status is already shown behind
        // it.
        box.exec();
    }
}

// A failed statement leaves qMain closed: the views must follow before the error is shown.
template <class F>
bool RunListCommand(SearchHost& host, QWidget* parent, F&& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        // The views follow the closed list before the modal error box opens.
        host.ListReopened();
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace

bool RunExtendedSearch(SearchHost& host, QWidget* parent, const SearchCriteria& criteria) {
    ExtendedCriteria c;
    c.name = criteria.name.toStdString();
    c.synonyms = criteria.synonyms.toStdString();
    c.indications = criteria.indications.toStdString();
    c.action = criteria.action.toStdString();
    c.description = criteria.description.toStdString();
    c.section = criteria.section.toStdString();
    CommandResult result;
    const bool ok = RunListCommand(host, parent, [&] {
        std::optional<WaitCursor> wait;
        result = ExtendedSearch(host.Ref(), c, [&](const std::string& text) {
            // The wait cursor appears only at the first progress report and goes when the lambda
            // ends.
            if (!wait)
                wait.emplace();
            host.ShowStatus(U(text));
        });
    });
    if (!ok)
        return false;
    ShowResult(host, parent, result);
    // false also when the command threw, so callers can use the result to decide whether to go on.
    return result.listChanged;
}

void RunPacketFilter(SearchHost& host, QWidget* parent, int selectedIndex,
                     const QString& selectedText) {
    std::optional<std::string> entry;
    // Index -1 means nothing chosen: the entry stays empty and PacketFilter gets no packet.
    if (selectedIndex >= 0)
        entry = selectedText.toStdString();
    CommandResult result;
    if (RunListCommand(host, parent, [&] { result = PacketFilter(host.Ref(), entry); }))
        ShowResult(host, parent, result);
}

void OpenExtendedSearchDialog(SearchHost& host, ExtendedSearchDialog& dialog) {
    dialog.exec();
    // Once the dialog closes, search-word highlighting is turned off and the description is drawn
    // again without it.
    host.SetHighlightSearchWords(false);
    host.ShowCurrentDescription();
}

void RunIndexRebuild(SearchHost& host, QWidget* parent) {
    Reference& ref = host.Ref();
    DataSet& list = ref.qMain;
    // The walk leaves the list past its end while the grid and the page stay on their row:
    // the list goes back to that row, also after a failed rebuild.
    std::optional<Value> id;
    // The id is taken only when the list is open and on a row; otherwise no return is tried.
    if (list.Active() && !list.Eof())
        id = list.Field("id");
    OnExit back([&] {
        if (id)
            list.Locate("id", *id);
    });
    RunReported(parent, [&] {
        RebuildIndexTable(ref, [&](const std::string& text) { host.ShowStatus(U(text)); });
    });
}

}  // namespace orv::app
