/*
 * Builds the main window's two-pane layout, creates and wires its controllers, and handles first
 * showing, activation, closing, zoom and help. The constructor runs BuildLayout before
 * WireControllers, because the controllers are handed the panes it creates. The window serves the
 * controllers as their lists, filter, description and bookmarks host, passing most calls on to the
 * controller that owns the work. State is shared through the ProgramState reference. The shell
 * host is set later and reached only through WithShell, and activatePending_ ties the closing of
 * one of the program's windows to the next activation.
 */
#include "app/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <tuple>

#include "app/bookmarks/bookmarks_controller.h"
#include "app/common/error_box.h"
#include "app/common/icons.h"
#include "app/common/program_state.h"
#include "app/display/description_controller.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/display/full_description_window.h"
#include "app/display/page_find_bar.h"
#include "app/lists/list_key_filter.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_controller.h"
#include "app/lists/record_counter.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/search/quick_filter_controller.h"
#include "app/shell/about_window.h"
#include "app/shell/help_window.h"
#include "app/shell/main_commands.h"
#include "app/shell/own_windows.h"
#include "app/shell/shell_host.h"
#include "app/together/taken_together.h"
#include "db/reference.h"
#include "settings/settings_keys.h"
#include "settings/settings_target.h"

namespace orv::app {

QRect RestoredGeometry(const QRect& available) {
    // Worked example: with 1366 x 728 free, nine tenths is 1229 x 655, so the size is 820 x 655,
    // and its centre is moved onto the free area's centre.
    const QSize size(std::min(820, available.width() * 9 / 10),
                     std::min(703, available.height() * 9 / 10));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(available.center());
    return r;
}

MainWindow::MainWindow(ProgramState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName(QStringLiteral("frmOrvanta"));
    setWindowTitle(MainCaption());
    setWindowIcon(AppIcon(IconId::App));
    // Set on the window, so the child widgets inherit this 11-pixel font unless they set their
    // own.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    resize(820, 703);
    BuildLayout();
    WireControllers();
    // Created after the layout and the controllers, so the window it receives already has both.
    commands_ = new MainCommands(*this);
    // The partner link's mailbox sits under the tool bar, where users never see it.
    btnQ_ = new QPushButton(QStringLiteral("query"), this);
    btnQ_->setObjectName(QStringLiteral("btnQ"));
    btnQ_->setGeometry(24, 0, 17, 25);
    // Never focused, so keyboard navigation passes it by.
    btnQ_->setFocusPolicy(Qt::NoFocus);
    // Lowered to the bottom of the stacking order, beneath the sibling widgets that cover the same
    // spot.
    btnQ_->lower();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildLayout() {
    Splitter1_ = new QSplitter(Qt::Horizontal, this);
    Splitter1_->setObjectName(QStringLiteral("Splitter1"));
    Splitter1_->setOpaqueResize(true);
    // Neither pane can be dragged down to zero width.
    Splitter1_->setChildrenCollapsible(false);

    auto* pn1 = new QWidget(Splitter1_);
    pn1->setObjectName(QStringLiteral("pn1"));
    auto* left = new QVBoxLayout(pn1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    pnFilter_ = new FilterPanel(pn1);
    pc1_ = new QTabWidget(pn1);
    pc1_->setObjectName(QStringLiteral("pc1"));
    pc1_->setTabPosition(QTabWidget::South);
    pc1_->setDocumentMode(true);
    gbAll_ = new PreparationListView(pc1_);
    gbGr_ = new GroupTreeView(pc1_);
    // Tab 0 is the preparation list and tab 1 the group tree; SelectStartPosition relies on index
    // 0 being the list.
    pc1_->addTab(gbAll_, QStringLiteral("Наименования"));
    pc1_->addTab(gbGr_, QStringLiteral("ФармГруппы"));
    left->addWidget(pnFilter_);
    // Stretch 1: the tab set takes all the height that the filter panel leaves.
    left->addWidget(pc1_, 1);

    auto* panel4 = new QWidget(Splitter1_);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto* right = new QVBoxLayout(panel4);
    right->setContentsMargins(0, 0, 0, 0);
    pc2_ = new QTabWidget(panel4);
    pc2_->setObjectName(QStringLiteral("pc2"));
    descriptionView_ = new DescriptionView(pc2_);
    fieldPanes_ = new FieldPanes(pc2_);
    tsFindEx_ = new QWidget(pc2_);
    tsFindEx_->setObjectName(QStringLiteral("tsFindEx"));
    // StrongFocus lets the tab page itself take keyboard focus.
    tsFindEx_->setFocusPolicy(Qt::StrongFocus);
    pc2_->addTab(descriptionView_, QStringLiteral("Описание (Ctrl+F3)"));
    pc2_->addTab(fieldPanes_, QStringLiteral("Описание по группам (Ctrl+F4)"));
    pc2_->addTab(tsFindEx_, QStringLiteral("Расширенный поиск (Ctrl+F5)"));
    right->addWidget(pc2_);

    // Ctrl+F finds on the description page, wherever the focus is in the window.
    auto* findOnPage = new QAction(this);
    findOnPage->setObjectName(QStringLiteral("findOnPage"));
    findOnPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findOnPage->setShortcutContext(Qt::WindowShortcut);
    connect(findOnPage, &QAction::triggered, this, [this] {
        // Switches to the page tab first, so the find bar opens on a visible page.
        pc2_->setCurrentWidget(descriptionView_);
        descriptionView_->OpenFind();
    });
    addAction(findOnPage);
    // Plus with or without Shift on the main row, and on the keypad.
    const std::tuple<const char*, QList<QKeySequence>, int> zoomKeys[] = {
        {"zoomIn",
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
         1},
        {"zoomOut",
         {QKeySequence(Qt::CTRL | Qt::Key_Minus),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
         -1},
        {"zoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)}, 0}};
    // Each entry holds an action name, its key list and the step passed to Zoom: +1, -1, or 0 for
    // the reset.
    for (const auto& [name, keys, step] : zoomKeys) {
        auto* zoom = new QAction(this);
        zoom->setObjectName(QString::fromLatin1(name));
        zoom->setShortcuts(keys);
        zoom->setShortcutContext(Qt::WindowShortcut);
        // The init-capture copies the step into each lambda, because C++17 does not allow a
        // structured binding to be captured directly.
        connect(zoom, &QAction::triggered, this, [this, step = step] { Zoom(step); });
        addAction(zoom);
    }
    // Ctrl+wheel on the page and on the panes arrives as zoomStep, with the same meaning for the
    // step.
    connect(descriptionView_, &DescriptionView::zoomStep, this, &MainWindow::Zoom);
    connect(fieldPanes_, &FieldPanes::zoomStep, this, &MainWindow::Zoom);

    Splitter1_->addWidget(pn1);
    Splitter1_->addWidget(panel4);
    // Only the right pane grows when the window widens; 265 + 555 = 820, the designed width.
    Splitter1_->setStretchFactor(1, 1);
    Splitter1_->setSizes({265, 555});
    setCentralWidget(Splitter1_);

    sbText_ = new QLabel(this);
    sbText_->setObjectName(QStringLiteral("sbPanel0"));
    statusBar()->setObjectName(QStringLiteral("sb"));
    // Stretch 1 lets the status text fill the bar's width.
    statusBar()->addWidget(sbText_, 1);
}

void MainWindow::WireControllers() {
    // lists_ is made first because DescriptionController is handed it below.
    lists_ = new ListsController(state_, *this, pc1_, gbAll_, gbGr_, this);
    filter_ = new QuickFilterController(state_, pnFilter_, *this, this);
    // ProgramState fills three of its parameters. The reading window is nullptr until
    // ConnectWindows passes it in through SetReadingWindow.
    description_ = new DescriptionController(state_, state_, state_, *this, pc2_, descriptionView_,
                                             fieldPanes_, nullptr, lists_, this);
    counter_ = new RecordCounter(
        pnFilter_->CounterText(), pnFilter_->CounterPicture(),
        [this] {
            if (!state_.HasReference())
                return 0;
            const DataSet& list = state_.Ref().qMain;
            return list.Loading() ? -1 : list.RecordCount();
        },
        [this] { return state_.totalPreparations; }, this);
    ownWindows_ = new OwnWindows(this);
    connect(ownWindows_, &OwnWindows::closed, this, &MainWindow::OwnWindowClosed);

    // Clicks and key moves in either list show the page of the current row.
    auto showDescription = [this] { description_->gbAllClick(); };
    bookmarks_ = new BookmarksController(state_, *this, this);
    takenTogether_ = new TakenTogether(state_, this);
    connect(takenTogether_, &TakenTogether::statusShown, this, &MainWindow::ShowStatus);
    connect(takenTogether_, &TakenTogether::preparationChosen, this,
            [this](long long id) { OpenPreparation(id); });

    auto* keys = new ListKeyFilter(this);
    keys->Watch(gbAll_);
    keys->Watch(gbGr_);
    // Enter in a list and a double click both run FilterTableSynonim.
    connect(keys, &ListKeyFilter::enterPressed, filter_,
            &QuickFilterController::FilterTableSynonim);
    connect(keys, &ListKeyFilter::textTyped, filter_, &QuickFilterController::TypeIntoBox);
    connect(keys, &ListKeyFilter::ctrlReleased, filter_, &QuickFilterController::ClearBox);
    connect(keys, &ListKeyFilter::movedByKey, this, showDescription);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(gbAll_), static_cast<QAbstractItemView*>(gbGr_)}) {
        connect(view, &QAbstractItemView::clicked, this, showDescription);
        connect(view, &QAbstractItemView::doubleClicked, filter_,
                &QuickFilterController::FilterTableSynonim);
    }
    connect(pnFilter_, &FilterPanel::searchClicked, filter_, &QuickFilterController::sbFilterClick);
}

void MainWindow::ConnectWindows(FullDescriptionWindow* readingWindow, AboutWindow* aboutWindow,
                                QWidget* yesNo) {
    reading_ = readingWindow;
    about_ = aboutWindow;
    // Each registered window reports its closing through OwnWindows::closed, which ends in
    // OwnWindowClosed.
    ownWindows_->Register(reading_);
    ownWindows_->Register(about_);
    ownWindows_->Register(yesNo);
    description_->SetReadingWindow(reading_);
}

void MainWindow::AttachReference() {
    // The forgiving matcher's names are read on its first use, not here: every start would
    // pay for a full read of the names that most sessions never need.
    lists_->AttachReference();
    // The start-up list is the whole table: its count is known before its rows are read.
    counter_->ShowStartText(state_.totalPreparations, state_.totalPreparations);
    counter_->Start();
}

void MainWindow::SelectStartPosition() {
    // Signals are blocked while the tabs switch, so no tab-change handler runs before the list is
    // placed. FollowList then brings the lists to the cursor.
    pc1_->blockSignals(true);
    pc1_->setCurrentIndex(0);
    pc1_->blockSignals(false);
    pc2_->blockSignals(true);
    pc2_->setCurrentIndex(0);
    pc2_->blockSignals(false);
    // The cursor moves only on an open data set; with no reference or an inactive list it stays
    // where it is.
    if (state_.HasReference() && state_.Ref().qMain.Active())
        state_.Ref().qMain.First();
    lists_->FollowList();
}

void MainWindow::SetLeftPaneWidth(int width) {
    // Widths below 20 are raised to 20. While the window is hidden, or the splitter is not wider
    // than the pane, the width is only stored, and showEvent applies it later. Example: width 300
    // and total 1000 give sizes 300 and 700 minus the handle.
    leftPaneWidth_ = std::max(width, 20);
    const int total = Splitter1_->width();
    if (isVisible() && total > leftPaneWidth_)
        Splitter1_->setSizes({leftPaneWidth_, total - leftPaneWidth_ - Splitter1_->handleWidth()});
}

namespace {
constexpr const char* kZoomKey = "zoom";
constexpr int kZoomMin = 50, kZoomMax = 300, kZoomStep = 10;
}  // namespace

void MainWindow::Zoom(int step) {
    // Example: at 100, a +1 step gives 110. At 300, another +1 clamps to 300, which equals zoom_,
    // so nothing is applied or saved. Step 0 always means 100.
    const int percent = step == 0 ? 100 : std::clamp(zoom_ + step * kZoomStep, kZoomMin, kZoomMax);
    if (percent == zoom_)
        return;
    zoom_ = percent;
    descriptionView_->SetZoom(zoom_);
    fieldPanes_->SetZoom(zoom_);
    if (state_.settings)
        Quietly("сохранение масштаба",
                [&] { state_.settings->SetKey(kZoomKey, std::to_string(zoom_)); });
}

void MainWindow::ApplyStoredZoom() {
    if (!state_.settings)
        return;
    int stored = 100;
    Quietly("чтение масштаба",
            [&] { stored = std::atoi(state_.settings->GetKey(kZoomKey, "100").c_str()); });
    // atoi gives 0 for text that is not a number, and 0 becomes 100. Other values are clamped, so
    // 20 becomes 50 and 500 becomes 300. Nothing is written back.
    stored = stored == 0 ? 100 : std::clamp(stored, kZoomMin, kZoomMax);
    zoom_ = stored;
    descriptionView_->SetZoom(zoom_);
    fieldPanes_->SetZoom(zoom_);
}

void MainWindow::ShowAtStart() {
    if (const QScreen* screen = QApplication::primaryScreen())
        setGeometry(RestoredGeometry(screen->availableGeometry()));
    showMaximized();
}

int MainWindow::LeftPaneWidth() const {
    // While hidden, the stored width is returned; value(0, ...) also falls back to it when the
    // splitter reports no sizes.
    return isVisible() ? Splitter1_->sizes().value(0, leftPaneWidth_) : leftPaneWidth_;
}

void MainWindow::ShowStatus(const QString& text) {
    sbText_->setText(text);
    // repaint paints the bar at once, so the text shows even while the caller keeps the event loop
    // busy.
    statusBar()->repaint();
}

void MainWindow::ShowCurrentDescription() {
    description_->gbAllClick();
}

DataSet* MainWindow::ActiveDataSet() {
    return lists_->ActiveDataSet();
}

bool MainWindow::TreeActive() const {
    return lists_->TreeActive();
}

void MainWindow::ListReopened() {
    lists_->ListReopened();
}

void MainWindow::FollowCursor() {
    lists_->FollowCursor();
}

void MainWindow::ShowListTabQuietly() {
    lists_->ShowListTabQuietly();
}

void MainWindow::WhenCounted(std::function<void(int)> done) {
    lists_->WhenCounted(std::move(done));
}

void MainWindow::FocusActiveGrid() {
    lists_->ActiveGrid()->setFocus();
}

QString MainWindow::FilterText() const {
    return pnFilter_->Box()->text();
}

std::vector<CheckEntry> MainWindow::Sections() const {
    // Without a settings source, the designed section list is used.
    return sections_ ? sections_->Sections() : DesignSectionList();
}

void MainWindow::OpenPreparation(long long id) {
    filter_->OpenPreparation(id);
}

void MainWindow::PageShown(long long id) {
    bookmarks_->PageShown(id);
    takenTogether_->PageShown(id);
}

void MainWindow::Printed(long long id) {
    bookmarks_->Printed(id);
}

bool MainWindow::ConfirmQuickPrint() {
    bool yes = false;
    // Stays false when no shell host is set, because WithShell then skips the call.
    WithShell([&yes](ShellHost& shell) { yes = shell.ConfirmQuickPrint(); });
    return yes;
}

QString MainWindow::StatusText() const {
    return sbText_->text();
}

void MainWindow::ShowHelp() {
    // programDir is joined as is, so it must end with a path separator.
    const QString path = QString::fromStdString(state_.programDir + "help.htm");
    if (!QFileInfo::exists(path)) {
        ShowStatus(QStringLiteral("Файл справки help.htm не найден в папке программы"));
        return;
    }
    // The desktop's browser where there is one to ask; otherwise, or when it refuses, the
    // program's own window, so that F1 always shows the page.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    // Made on first need and kept as a child of this window for later presses.
    if (!help_)
        help_ = new HelpWindow(this);
    if (!help_->ShowPage(path))
        ShowStatus(QStringLiteral("Файл справки help.htm не удалось прочитать"));
}

void MainWindow::ShowAbout() {
    // Until ConnectWindows runs, no about window is shown.
    if (about_)
        about_->exec();
}

void MainWindow::FormActivate() {
    // Coming back from a window of ours keeps the preparation the user chose: the list stays
    // on its row and the page on it. Only the partner link's mailbox is made ready again.
    btnQ_->setText(QStringLiteral("query"));
}

void MainWindow::OwnWindowClosed() {
    // The flag is set now and checked after the event loop turns. If this window is active by
    // then, FormActivate runs here; otherwise changeEvent runs it at the next activation. Either
    // path clears the flag, so one setting of it leads to at most one call.
    activatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (activatePending_ && isActiveWindow()) {
            activatePending_ = false;
            FormActivate();
        }
    });
}

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Only gaining activation counts; losing it returns at once.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // The mailbox is reset on every activation, coming back from any program.
    btnQ_->setText(QStringLiteral("query"));
    // Only a window of ours closing moves the list; coming back from another program does not.
    if (activatePending_) {
        activatePending_ = false;
        FormActivate();
    }
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first showing goes on; later showings after a hide stop here.
    if (shown_)
        return;
    shown_ = true;
    ApplyStoredZoom();
    // The left pane never takes more than half of the width from the page.
    const int left = std::min(leftPaneWidth_, width() / 2);
    Splitter1_->setSizes({left, std::max(width() - left, 100)});
    pnFilter_->Box()->setFocus();
    // The start position's page, also where no window manager activates windows.
    QTimer::singleShot(0, this, [this] {
        FormActivate();
        // gbAllClick shows the page of the current row.
        Quietly("страница первой строки", [&] { description_->gbAllClick(); });
    });
    // Emitted before the deferred page, which runs only once the event loop turns.
    emit firstShown();
    WithShell([](ShellHost& shell) { shell.ArmUpdateCheck(); });
}

void MainWindow::WithShell(const std::function<void(ShellHost&)>& command) {
    Q_ASSERT_X(shell_ != nullptr, "MainWindow", "a command needs the program's windows: none set");
    if (shell_)
        command(*shell_);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Without the program's windows (at the end) there is nothing to ask nor to save.
    if (shell_ != nullptr && !shell_->ConfirmClose()) {
        e->ignore();
        return;
    }
    // Settings are saved only after closing has been confirmed.
    Quietly("сохранение настроек при закрытии",
            [&] { WithShell([](ShellHost& shell) { shell.SaveSettings(); }); });
    e->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    // Typing with no control focused goes to the filter_ box.
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && IsTypingText(e->text())) {
        pnFilter_->Box()->setFocus();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

}  // namespace orv::app
