/*
 * Builds the three-page settings dialog and tracks whether its values differ from what was last
 * loaded or applied. On each show the program makes, it asks the host to load stored values into
 * the controls, then records a snapshot. Edits go through wchanged, which enables Apply. OK and
 * Apply save through the host, and Apply also renews the snapshot. Cancelling a changed dialog
 * asks first and, if confirmed, puts the snapshot back, including the font and colour the host
 * already applied live. The section list is reordered by tool buttons or by dragging inside it,
 * handled by a viewport filter instead of the list's own drop.
 */
#include "app/settings/settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/error_box.h"
#include "app/common/qt_text.h"
#include "app/common/run_reported.h"
#include "settings/settings_keys.h"
#include "update/check_record.h"

namespace orv::app {

namespace {

// Adds a tool button with a standard icon to the bar; the caller connects its click.
QToolButton* MoveButton(QToolBar* bar, QStyle::StandardPixmap icon, const char* hint) {
    auto* b = new QToolButton(bar);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolTip(Q(hint));
    bar->addWidget(b);
    return b;
}

}  // namespace

std::optional<QFont> ChooseFontInDialog(const QFont& initial, QWidget* owner) {
    // A family this machine lacks opens as the family that stands in for it, with the
    // stored style, so that changing only the size keeps bold. OK with nothing changed keeps
    // the stored family, size and style.
    QFont start = initial;
    start.setFamily(QFontInfo(initial).family());
    QFontDialog dialog(start, owner);
    const QFont shown = dialog.currentFont();
    // Cancel gives nullopt, which callers treat as no change.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    // The comparison is with the dialog's own starting font, not with initial. That is what lets
    // an untouched OK return the stored font even when a substitute family was shown.
    return chosen == shown ? initial : chosen;
}

SettingsDialog::SettingsDialog(SettingsDialogHost& host, QWidget* parent) : SettingsDialog(parent) {
    host_ = &host;
}

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default set of
// window buttons.
SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(Q("Параметры программы"));
    // The choosers are set here, so Button5Click and Button6Click always have one. An invalid
    // colour, as a cancelled colour dialog returns, becomes nullopt.
    fontChooser_ = ChooseFontInDialog;
    colorChooser_ = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
        QColor c = QColorDialog::getColor(initial, owner);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };

    tabs_ = new QTabWidget(this);
    tabs_->setUsesScrollButtons(false);

    // Page 1: the list's look and the proxy.
    auto* page1 = new QWidget;
    auto* look = new QGroupBox(Q("Внешний вид списка"), page1);
    auto* lookGrid = new QGridLayout(look);
    fontButton_ = new QPushButton(Q(">>"), look);
    colourButton_ = new QPushButton(Q(">>"), look);
    lookGrid->addWidget(new QLabel(Q("Шрифт:"), look), 0, 0);
    lookGrid->addWidget(fontButton_, 0, 1);
    lookGrid->addWidget(new QLabel(Q("Цвет фона:"), look), 1, 0);
    lookGrid->addWidget(colourButton_, 1, 1);

    auto* proxyBox = new QGroupBox(Q("Прокси сервер"), page1);
    auto* pg = new QGridLayout(proxyBox);
    useProxy_ = new QCheckBox(Q("Использовать прокси-сервер"), proxyBox);
    proxyHostLabel_ = new QLabel(Q("Адрес прокси-сервера:"), proxyBox);
    portLabel_ = new QLabel(Q("Порт:"), proxyBox);
    portColon_ = new QLabel(Q(":"), proxyBox);
    loginLabel_ = new QLabel(Q("Логин:"), proxyBox);
    passwordLabel_ = new QLabel(Q("Пароль:"), proxyBox);
    proxyHost_ = new QLineEdit(proxyBox);
    proxyPort_ = new QLineEdit(proxyBox);
    proxyPort_->setMaximumWidth(60);
    proxyLogin_ = new QLineEdit(proxyBox);
    proxyPassword_ = new QLineEdit(proxyBox);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    const QString anonymous = Q("Оставьте пустыми для анононимного доступа");
    // The tooltip about leaving login and password empty goes on both the labels and the edits.
    for (QWidget* w : {static_cast<QWidget*>(loginLabel_), static_cast<QWidget*>(passwordLabel_),
                       static_cast<QWidget*>(proxyLogin_), static_cast<QWidget*>(proxyPassword_)})
        w->setToolTip(anonymous);
    // The check box spans three columns. The address, colon and port share row 2, with the port
    // label above the port. The login and password rows span all three columns.
    pg->addWidget(useProxy_, 0, 0, 1, 3);
    pg->addWidget(proxyHostLabel_, 1, 0);
    pg->addWidget(portLabel_, 1, 2);
    pg->addWidget(proxyHost_, 2, 0);
    pg->addWidget(portColon_, 2, 1);
    pg->addWidget(proxyPort_, 2, 2);
    pg->addWidget(loginLabel_, 3, 0, 1, 3);
    pg->addWidget(proxyLogin_, 4, 0, 1, 3);
    pg->addWidget(passwordLabel_, 5, 0, 1, 3);
    pg->addWidget(proxyPassword_, 6, 0, 1, 3);
    auto* p1 = new QVBoxLayout(page1);
    p1->addWidget(look);
    p1->addWidget(proxyBox);
    p1->addStretch();
    tabs_->addTab(page1, Q("Настройки"));

    // Page 2: order and visibility of the description sections.
    auto* page2 = new QWidget;
    auto* order = new QGroupBox(Q("Порядок пунктов"), page2);
    auto* ol = new QVBoxLayout(order);
    sections_ = new QListWidget(order);
    // Drag and drop is enabled so the list accepts a row dragged within itself; the viewport
    // filter decides what a drop does.
    sections_->setSelectionMode(QAbstractItemView::SingleSelection);
    sections_->setDragEnabled(true);
    sections_->setAcceptDrops(true);
    sections_->setDragDropMode(QAbstractItemView::DragDrop);
    sections_->viewport()->installEventFilter(this);
    auto* bar = new QToolBar(order);
    moveUpButton_ = MoveButton(bar, QStyle::SP_ArrowUp, "Переместить вверх");
    moveDownButton_ = MoveButton(bar, QStyle::SP_ArrowDown, "Переместить вниз");
    moveFirstButton_ = MoveButton(bar, QStyle::SP_MediaSkipBackward, "Переместить в начало");
    moveLastButton_ = MoveButton(bar, QStyle::SP_MediaSkipForward, "Переместить в конец");
    ol->addWidget(sections_);
    ol->addWidget(bar);
    auto* p2 = new QVBoxLayout(page2);
    p2->addWidget(order);
    tabs_->addTab(page2, Q("Отображение"));

    // Page 3.
    auto* page3 = new QWidget;
    checkAtStart_ = new QCheckBox(Q("Проверять обновление при запуске"), page3);
    // The open program's own checks, for a workstation where it is never closed.
    checkPeriod_ = new QSpinBox(page3);
    // 0 shows "не проверять" through the special value text; the upper end is kLongestCheckHours.
    checkPeriod_->setRange(0, kLongestCheckHours);
    checkPeriod_->setSpecialValueText(Q("не проверять"));
    checkPeriod_->setSuffix(Q(" ч"));
    overdueDays_ = new QSpinBox(page3);
    overdueDays_->setRange(1, 365);
    overdueDays_->setSuffix(Q(" дн."));
    auto* checks = new QFormLayout;
    checks->addRow(Q("Проверять обновления в открытой программе каждые"), checkPeriod_);
    checks->addRow(Q("Предупреждать, если сервер недоступен дольше"), overdueDays_);
    auto* p3 = new QVBoxLayout(page3);
    p3->addWidget(checkAtStart_);
    p3->addLayout(checks);
    p3->addStretch();
    tabs_->addTab(page3, Q("Дополнительно"));

    okButton_ = new QPushButton(Q("ОК"), this);
    cancelButton_ = new QPushButton(Q("Отмена"), this);
    applyButton_ = new QPushButton(Q("Применить"), this);
    // Apply starts disabled and only wchanged enables it.
    applyButton_->setEnabled(false);
    // With none of the three auto-default, none becomes the default button, so Enter in an edit
    // presses none of them.
    okButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    applyButton_->setAutoDefault(false);
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(okButton_);
    strip->addWidget(cancelButton_);
    strip->addWidget(applyButton_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs_);
    main->addLayout(strip);

    // The designed section list fills the list before its width is measured from the widest
    // caption.
    SetItems(DesignItems());
    // The longest section name shows whole at the opening size.
    sections_->setMinimumWidth(sections_->sizeHintForColumn(0) + 2 * sections_->frameWidth() +
                               sections_->verticalScrollBar()->sizeHint().width() + 4);
    setMinimumSize(301, 339);
    // The dialog opens at the layout's size hint, but never below the minimum.
    resize(sizeHint().expandedTo(QSize(301, 339)));

    // The component names: the tests find the controls by them.
    const std::pair<QWidget*, const char*> names[] = {
        {tabs_, "pc"},
        {okButton_, "Button1"},
        {cancelButton_, "Button2"},
        {applyButton_, "Button3"},
        {fontButton_, "Button5"},
        {colourButton_, "Button6"},
        {useProxy_, "CB1"},
        {proxyHost_, "proxy"},
        {proxyPort_, "port"},
        {proxyLogin_, "Edit1"},
        {proxyPassword_, "Edit2"},
        {proxyHostLabel_, "Label4"},
        {loginLabel_, "Label5"},
        {passwordLabel_, "Label6"},
        {portLabel_, "Label7"},
        {portColon_, "Label8"},
        {sections_, "clboxItems"},
        {moveUpButton_, "ToolButton1"},
        {moveDownButton_, "ToolButton2"},
        {moveFirstButton_, "ToolButton3"},
        {moveLastButton_, "ToolButton7"},
        {checkPeriod_, "sePeriod"},
        {overdueDays_, "seOverdue"},
        {checkAtStart_, "tCheckUp"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // Every edit change marks the dialog changed, including changes made by LoadSettings and
    // RestoreSnapshot.
    for (QLineEdit* e : {proxyHost_, proxyPort_, proxyLogin_, proxyPassword_})
        connect(e, &QLineEdit::textChanged, this, [this] { wchanged(); });
    // loadingItems_ stops item changes made while SetItems fills the list from counting as edits.
    // Only tick changes made later mark the dialog changed; row moves call wchanged themselves.
    connect(sections_, &QListWidget::itemChanged, this, [this] {
        if (!loadingItems_)
            wchanged();
    });
    // The proxy box both marks a change and enables or disables the proxy controls.
    connect(useProxy_, &QCheckBox::toggled, this, [this] { CB1Click(); });
    connect(checkAtStart_, &QCheckBox::toggled, this, [this] { wchanged(); });
    connect(okButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(fontButton_, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(colourButton_, &QPushButton::clicked, this, [this] { Button6Click(); });
    // Up and Down pass the neighbouring row. MoveSelected rejects a target outside the list, so Up
    // on the first row does nothing.
    connect(moveUpButton_, &QToolButton::clicked, this,
            [this] { MoveSelected(sections_->currentRow() - 1); });
    connect(moveDownButton_, &QToolButton::clicked, this,
            [this] { MoveSelected(sections_->currentRow() + 1); });
    connect(moveFirstButton_, &QToolButton::clicked, this, [this] { MoveSelected(0); });
    connect(moveLastButton_, &QToolButton::clicked, this,
            [this] { MoveSelected(sections_->count() - 1); });
    // The proxy controls start disabled because useProxy_ starts unchecked.
    EnableProxyControls();
}

// The Page value is used directly as the tab index, matching the order the tabs were added in.
int SettingsDialog::Open(Page page) {
    tabs_->setCurrentIndex(page);
    return exec();
}

std::vector<CheckEntry> SettingsDialog::DesignItems() {
    return DesignSectionList();
}

// Captions and ticks are read in displayed order; any check state other than Checked reads as
// unticked.
std::vector<CheckEntry> SettingsDialog::Items() const {
    std::vector<CheckEntry> items;
    for (int i = 0; i < sections_->count(); ++i) {
        const QListWidgetItem* it = sections_->item(i);
        items.push_back({it->text().toStdString(), it->checkState() == Qt::Checked});
    }
    return items;
}

// Replaces every row. Rows are enabled, selectable, tickable and draggable but not editable, so
// captions cannot change inside the dialog.
void SettingsDialog::SetItems(const std::vector<CheckEntry>& items) {
    loadingItems_ = true;
    sections_->clear();
    for (const auto& e : items) {
        auto* it = new QListWidgetItem(QString::fromStdString(e.caption));
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                     Qt::ItemIsDragEnabled);
        it->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        sections_->addItem(it);
    }
    loadingItems_ = false;
}

bool SettingsDialog::ProxyEnabled() const {
    return useProxy_->isChecked();
}
void SettingsDialog::SetProxyEnabled(bool on) {
    useProxy_->setChecked(on);
}
QString SettingsDialog::ProxyHost() const {
    return proxyHost_->text();
}
void SettingsDialog::SetProxyHost(const QString& s) {
    proxyHost_->setText(s);
}
QString SettingsDialog::ProxyPort() const {
    return proxyPort_->text();
}
void SettingsDialog::SetProxyPort(const QString& s) {
    proxyPort_->setText(s);
}
QString SettingsDialog::ProxyUser() const {
    return proxyLogin_->text();
}
void SettingsDialog::SetProxyUser(const QString& s) {
    proxyLogin_->setText(s);
}
QString SettingsDialog::ProxyPassword() const {
    return proxyPassword_->text();
}
void SettingsDialog::SetProxyPassword(const QString& s) {
    proxyPassword_->setText(s);
}
bool SettingsDialog::CheckUpdatesAtStart() const {
    return checkAtStart_->isChecked();
}
void SettingsDialog::SetCheckUpdatesAtStart(bool on) {
    checkAtStart_->setChecked(on);
}

int SettingsDialog::CheckPeriodHoursShown() const {
    return checkPeriod_->value();
}
void SettingsDialog::SetCheckPeriodHoursShown(int hours) {
    checkPeriod_->setValue(hours);
}
int SettingsDialog::OverdueDaysShown() const {
    return overdueDays_->value();
}
void SettingsDialog::SetOverdueDaysShown(int days) {
    overdueDays_->setValue(days);
}

// Spontaneous shows, such as restoring from minimised, come from the system and keep the current
// values; only a show by the program reloads them.
void SettingsDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// The change state is reset first, so without a host the dialog opens unchanged. The result of
// RunReported is ignored: after a failed load the snapshot is still taken from whatever the
// controls then hold.
void SettingsDialog::FormShow() {
    settingsChanged_ = false;
    applyButton_->setEnabled(false);
    EnableProxyControls();
    // Stored values replacing what the edits hold count as changes (their handlers run).
    if (host_ == nullptr)
        return;
    RunReported(this, [this] { host_->LoadSettings(); });
    TakeSnapshot();
}

// Only called with a host set. The font and colour come from the host, not from any control.
void SettingsDialog::TakeSnapshot() {
    saved_ = Snapshot{useProxy_->isChecked(),
                      proxyHost_->text(),
                      proxyPort_->text(),
                      proxyLogin_->text(),
                      proxyPassword_->text(),
                      checkAtStart_->isChecked(),
                      Items(),
                      host_->ListColor(),
                      host_->ListFont()};
}

// Each setter fires its change handler, so the only caller, reject, clears settingsChanged_
// afterwards. The font and colour go back to the host, undoing what the choosers applied live.
void SettingsDialog::RestoreSnapshot() {
    useProxy_->setChecked(saved_.proxyOn);
    proxyHost_->setText(saved_.proxy);
    proxyPort_->setText(saved_.port);
    proxyLogin_->setText(saved_.user);
    proxyPassword_->setText(saved_.password);
    checkAtStart_->setChecked(saved_.checkUp);
    SetItems(saved_.items);
    EnableProxyControls();
    host_->SetListColor(saved_.listColor);
    host_->SetListFont(saved_.listFont);
}

// This is the one place that marks a change; Apply stays enabled until a successful Apply or the
// next show resets it.
void SettingsDialog::wchanged() {
    settingsChanged_ = true;
    applyButton_->setEnabled(true);
}

void SettingsDialog::CB1Click() {
    wchanged();
    EnableProxyControls();
}

// Nine widgets follow the proxy check box; the check box itself stays enabled.
void SettingsDialog::EnableProxyControls() {
    const bool on = useProxy_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{proxyHost_, proxyPort_, proxyLogin_,
                                                      proxyPassword_, proxyHostLabel_, loginLabel_,
                                                      passwordLabel_, portLabel_, portColon_})
        w->setEnabled(on);
}

// The chosen font goes to the host at once. Confirming the cancel later restores the snapshot's
// font; without a host the button does nothing.
void SettingsDialog::Button5Click() {
    if (host_ == nullptr)
        return;
    if (auto f = fontChooser_(host_->ListFont(), this)) {
        host_->SetListFont(*f);
        wchanged();
    }
}

void SettingsDialog::Button6Click() {
    if (host_ == nullptr)
        return;
    if (auto c = colorChooser_(host_->ListColor(), this)) {
        host_->SetListColor(*c);
        wchanged();
    }
}

// Moves the current row to index to, and the tick travels with the item. Nothing happens without a
// current row, with a target out of range or with the same row. For example, with four rows, row 1
// current and Down giving to = 2, row 1 is taken out, reinserted at 2 and stays current.
void SettingsDialog::MoveSelected(int to) {
    const int from = sections_->currentRow();
    if (from < 0 || to < 0 || to >= sections_->count() || to == from)
        return;
    QListWidgetItem* it = sections_->takeItem(from);
    sections_->insertItem(to, it);
    sections_->setCurrentRow(to);
    wchanged();
}

// itemAt gives null below the last row, which sends the row to the end. For example, with five
// rows and row 0 dropped on empty space, to = 4, so the row ends up last.
void SettingsDialog::DropSelectedAt(const QPoint& pos) {
    const int from = sections_->currentRow();
    if (from < 0 || sections_->count() == 0)
        return;
    QListWidgetItem* target = sections_->itemAt(pos);
    const int to = target != nullptr ? sections_->row(target) : sections_->count() - 1;
    if (to != from) {
        QListWidgetItem* it = sections_->takeItem(from);
        sections_->insertItem(to, it);
    }
    sections_->setCurrentRow(to);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == sections_->viewport()) {
        switch (e->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* d = static_cast<QDropEvent*>(e);
                // Only drags that start in this list are accepted, and always as moves; others are
                // refused. Returning true keeps the list's own drag handling from running.
                if (d->source() == sections_) {
                    d->setDropAction(Qt::MoveAction);
                    d->accept();
                } else {
                    d->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                if (d->source() == sections_) {
                    // position() is in viewport coordinates, which is what itemAt expects.
                    DropSelectedAt(d->position().toPoint());
                    // Reported as ignored so that the list does not remove the dragged row.
                    d->setDropAction(Qt::IgnoreAction);
                    d->accept();
                } else {
                    d->ignore();
                }
                return true;
            }
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Apply turns the proxy off for an empty address and writes 80 into an empty port before saving.
// After a failed save, Apply stays enabled and the snapshot stays as it was.
void SettingsDialog::Button3Click() {
    if (proxyHost_->text().isEmpty())
        useProxy_->setChecked(false);
    if (proxyPort_->text().isEmpty())
        proxyPort_->setText(QStringLiteral("80"));
    if (host_ != nullptr && !RunReported(this, [this] { host_->SaveSettings(); }))
        return;
    if (host_ == nullptr) {
        applyButton_->setEnabled(false);
        return;
    }
    TakeSnapshot();
    applyButton_->setEnabled(false);
}

// OK turns the proxy off for an empty address, but unlike Apply it leaves an empty port as it is.
// A failed save keeps the dialog open.
void SettingsDialog::Button1Click() {
    if (proxyHost_->text().isEmpty())
        useProxy_->setChecked(false);
    if (host_ != nullptr && !RunReported(this, [this] { host_->SaveSettings(); }))
        return;
    accept();
}

// If nothing changed, the dialog closes as rejected. Otherwise it asks, with No as the default,
// and No keeps the dialog open. Yes restores the snapshot when there is a host, then closes the
// dialog with Accepted.
void SettingsDialog::reject() {
    if (!settingsChanged_) {
        QDialog::reject();
        return;
    }
    const auto answer =
        QMessageBox::question(this, Q("Отмена"), Q("Настройки были изменены, отменить?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (host_ != nullptr) {
        RestoreSnapshot();
        settingsChanged_ = false;
    }
    done(QDialog::Accepted);
}

}  // namespace orv::app
