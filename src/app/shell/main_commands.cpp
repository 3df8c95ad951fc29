/*
 * Builds every action of the main window (the menu bar, the tool bar, keys that have no menu
 * entry, and the lists' pop-up menu) and keeps them by object name for Action. Each handler
 * reaches one of the window's controllers, or the shell through WithShell. Tool buttons and the
 * pop-up look up menu actions by name, so BuildMenuBar has to run before BuildToolBar and
 * BuildPopup. Most shortcuts act in the whole window. The pop-up's keys use widget context, so
 * keys already taken elsewhere work there only while the menu is open.
 */
#include "app/shell/main_commands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>

#include "app/bookmarks/bookmarks_controller.h"
#include "app/common/icons.h"
#include "app/common/wait_cursor.h"
#include "app/display/description_controller.h"
#include "app/display/field_panes.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_controller.h"
#include "app/search/quick_filter_controller.h"
#include "app/shell/keypad_keys.h"
#include "app/shell/main_window.h"
#include "app/shell/shell_host.h"
#include "app/together/taken_together.h"

namespace orv::app {

// Each action is parented to the window and connected with the window as context, so its handler
// is no longer called once the window is destroyed. It is stored under its object name for later
// lookup.
template <class F>
QAction* MainCommands::Add(const QString& name, const QString& caption, F handler) {
    auto* action = new QAction(caption, &w_);
    action->setObjectName(name);
    connect(action, &QAction::triggered, &w_, handler);
    actions_.emplace(name, action);
    return action;
}

MainCommands::MainCommands(MainWindow& window) : QObject(&window), w_(window) {
    BuildMenuBar();
    BuildToolBar();
    BuildHidden();
    BuildPopup();
}

// An unknown name gives nullptr. Every name looked up in this file is added by an earlier build
// step.
QAction* MainCommands::Action(const QString& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void MainCommands::BuildMenuBar() {
    MainWindow& w = w_;
    QMenuBar* bar = w.menuBar();
    // key sets a window-wide shortcut and returns the action, so calls nest as
    // icon(key(Add(...))).
    auto key = [](QAction* a, const QKeySequence& k) {
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    auto icon = [](QAction* a, IconId id) {
        a->setIcon(AppIcon(id));
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->addAction(icon(Add(QStringLiteral("miPrint"), QStringLiteral("Печать..."),
                             [&w] { w.description()->miPrintClick(); }),
                         IconId::Print));
    file->addSeparator();
    file->addAction(icon(Add(QStringLiteral("N19"), QStringLiteral("Обновление"),
                             [&w] { w.WithShell([](ShellHost& s) { s.OpenUpdateWindow(); }); }),
                         IconId::Update));
    file->addSeparator();
    // Alt+F4 is bound explicitly, so Exit goes through close() and the window's close event.
    file->addAction(
        icon(key(Add(QStringLiteral("N3"), QStringLiteral("Выход"), [&w] { w.close(); }),
                 QKeySequence(Qt::ALT | Qt::Key_F4)),
             IconId::Exit));

    // Both entries open the same settings dialog, at page 0 and page 1.
    QMenu* params = bar->addMenu(QStringLiteral("&Параметры"));
    params->addAction(icon(Add(QStringLiteral("N12"), QStringLiteral("Настройки"),
                               [&w] { w.WithShell([](ShellHost& s) { s.OpenSettings(0); }); }),
                           IconId::Settings));
    params->addAction(icon(Add(QStringLiteral("N13"), QStringLiteral("Отображение"),
                               [&w] { w.WithShell([](ShellHost& s) { s.OpenSettings(1); }); }),
                           IconId::Display));

    QMenu* tabs = bar->addMenu(QStringLiteral("&Закладки"));
    // The five tab commands take Ctrl+F1 to Ctrl+F5 in menu order.
    tabs->addAction(icon(key(Add(QStringLiteral("N6"), QStringLiteral("Наименования"),
                                 [&w] { w.lists()->ShowListTab(); }),
                             QKeySequence(Qt::CTRL | Qt::Key_F1)),
                         IconId::ListTab));
    tabs->addAction(icon(key(Add(QStringLiteral("N7"), QStringLiteral("ФармГруппы"),
                                 [&w] { w.lists()->ShowTreeTab(); }),
                             QKeySequence(Qt::CTRL | Qt::Key_F2)),
                         IconId::TreeTab));
    tabs->addSeparator();
    tabs->addAction(icon(key(Add(QStringLiteral("N9"), QStringLiteral("Описание"),
                                 [&w] { w.description()->ShowDescriptionTab(); }),
                             QKeySequence(Qt::CTRL | Qt::Key_F3)),
                         IconId::Description));
    tabs->addAction(icon(key(Add(QStringLiteral("N10"), QStringLiteral("По группам"),
                                 [&w] { w.description()->ShowPanesTab(); }),
                             QKeySequence(Qt::CTRL | Qt::Key_F4)),
                         IconId::Panes));
    tabs->addAction(icon(key(Add(QStringLiteral("N23"), QStringLiteral("Расширенный поиск"),
                                 [&w] { w.description()->ShowExtSearchTab(); }),
                             QKeySequence(Qt::CTRL | Qt::Key_F5)),
                         IconId::ExtSearch));
    tabs->addSeparator();
    // Back and forward have keys but no icon. The tool bar's history button names these keys in
    // its hint.
    tabs->addAction(key(Add(QStringLiteral("miBack"), QStringLiteral("Назад по истории"),
                            [&w] { w.bookmarks()->GoBack(); }),
                        QKeySequence(Qt::ALT | Qt::Key_Left)));
    tabs->addAction(key(Add(QStringLiteral("miForward"), QStringLiteral("Вперёд по истории"),
                            [&w] { w.bookmarks()->GoForward(); }),
                        QKeySequence(Qt::ALT | Qt::Key_Right)));
    tabs->addAction(icon(Add(QStringLiteral("miHistory"), QStringLiteral("История"),
                             [&w] { w.bookmarks()->OpenHistoryWindow(); }),
                         IconId::History));
    tabs->addSeparator();
    tabs->addAction(
        key(Add(QStringLiteral("miFavourite"), QStringLiteral("Добавить в избранное / убрать"),
                [&w] { w.bookmarks()->ToggleFavourite(); }),
            QKeySequence(Qt::CTRL | Qt::Key_D)));
    tabs->addAction(icon(Add(QStringLiteral("miFavourites"), QStringLiteral("Избранное"),
                             [&w] { w.bookmarks()->OpenFavouritesWindow(); }),
                         IconId::Favourite));
    tabs->addSeparator();
    tabs->addAction(
        key(Add(QStringLiteral("miTakeTogether"), QStringLiteral("Добавить к совместному приёму"),
                [&w] { w.takenTogether()->AddShown(); }),
            QKeySequence(Qt::CTRL | Qt::Key_I)));
    tabs->addAction(Add(QStringLiteral("miTakenTogether"), QStringLiteral("Совместный приём..."),
                        [&w] { w.takenTogether()->OpenWindow(); }));

    // partner builds one handler per code. The code is a pointer to a string literal, which lives
    // for the whole program, so capturing the pointer by value is enough. N21 on F9 passes "00"
    // and N22 on F10 passes "01". Escape and the pop-up's N25 send the same "00".
    auto partner = [&w](const char* code) {
        return [&w, code] { w.WithShell([code](ShellHost& s) { s.PartnerReply(code); }); };
    };
    QMenu* link = bar->addMenu(QStringLiteral("&Взаимодействие"));
    link->addAction(
        icon(key(Add(QStringLiteral("N21"), QStringLiteral("Запрос на поиск"), partner("00")),
                 QKeySequence(Qt::Key_F9)),
             IconId::Query));
    link->addAction(
        icon(key(Add(QStringLiteral("N22"), QStringLiteral("Запрос на выборку"), partner("01")),
                 QKeySequence(Qt::Key_F10)),
             IconId::Query));
    // Shift+F1 and Shift+F2 here are the keys that the SpeedButton1 and SpeedButton2 hints name.
    link->addAction(icon(key(Add(QStringLiteral("N31"), QStringLiteral("Показать всё"),
                                 [&w] { w.filter()->SpeedButton1Click(); }),
                             QKeySequence(Qt::SHIFT | Qt::Key_F1)),
                         IconId::ShowAll));
    link->addAction(
        icon(key(Add(QStringLiteral("N32"), QStringLiteral("Расширенный поиск"),
                     [&w] { w.WithShell([](ShellHost& s) { s.OpenExtSearchDialog(); }); }),
                 QKeySequence(Qt::SHIFT | Qt::Key_F2)),
             IconId::ExtSearch));
    link->addSeparator();
    // F11 works in the whole window here. The pop-up's pmAnalogues shows the same key with widget
    // context and calls the same filter.
    link->addAction(key(Add(QStringLiteral("miAnalogues"), QStringLiteral("Аналоги по МНН"),
                            [&w] { w.filter()->FilterTableAnalogues(); }),
                        QKeySequence(Qt::Key_F11)));

    QMenu* help = bar->addMenu(QStringLiteral("П&омощь"));
    help->addAction(
        icon(key(Add(QStringLiteral("N27"), QStringLiteral("Справка"), [&w] { w.ShowHelp(); }),
                 QKeySequence(Qt::Key_F1)),
             IconId::Help));
    help->addAction(
        icon(Add(QStringLiteral("N4"), QStringLiteral("О программе..."), [&w] { w.ShowAbout(); }),
             IconId::About));
}

void MainCommands::BuildToolBar() {
    toolBar_ = w_.addToolBar(QStringLiteral("Панель инструментов"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setFixedHeight(37);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Tool buttons run the menu commands' handlers under their own hints.
    auto button = [this](const QString& name, const QString& menuCommand, const QString& hint,
                         IconId id) {
        // A tool action has no shortcut of its own. Its triggered signal calls trigger() on the
        // menu action, so the handler and keys stay with the menu command, and a disabled menu
        // action makes the button do nothing.
        auto* a = new QAction(AppIcon(id), hint, &w_);
        a->setObjectName(name);
        a->setToolTip(hint);
        // The menu command has to be found here. With nullptr the connection cannot be made and
        // the button has no effect.
        QAction* target = Action(menuCommand);
        connect(a, &QAction::triggered, target, &QAction::trigger);
        actions_.emplace(name, a);
        toolBar_->addAction(a);
    };
    toolBar_->addSeparator();
    button(QStringLiteral("SpeedButton1"), QStringLiteral("N31"),
           QStringLiteral("Показать все записи(Shift+F1)"), IconId::ShowAll);
    button(QStringLiteral("SpeedButton2"), QStringLiteral("N32"),
           QStringLiteral("Расширенный поиск(Shift+F2)"), IconId::ExtSearch);
    toolBar_->addSeparator();
    button(QStringLiteral("SpeedButton3"), QStringLiteral("N19"), QStringLiteral("Обновление"),
           IconId::Update);
    // The packets button has no menu entry, so it is made with Add and its own handler instead of
    // through button.
    auto* packets =
        Add(QStringLiteral("SpeedButton4"), QStringLiteral("Пакеты обновления"), [this] {
            // repaint paints the status line at once, before the statistics collection holds up
            // the event loop. wait lasts until the handler returns, which covers OpenPacketList.
            w_.ShowStatus(QStringLiteral("Сбор данных, подождите пожалуйста ..."));
            WaitCursor wait;
            w_.repaint();
            w_.WithShell([](ShellHost& s) { s.OpenPacketList(); });
        });
    packets->setIcon(AppIcon(IconId::Packets));
    toolBar_->addAction(packets);
    toolBar_->addSeparator();
    button(QStringLiteral("SpeedButton5"), QStringLiteral("N12"), QStringLiteral("Настройки"),
           IconId::Settings);
    button(QStringLiteral("SpeedButton7"), QStringLiteral("N13"), QStringLiteral("Отображение"),
           IconId::Display);
    button(QStringLiteral("SpeedButton6"), QStringLiteral("miPrint"), QStringLiteral("Печать"),
           IconId::Print);
    toolBar_->addSeparator();
    button(QStringLiteral("tbHistory"), QStringLiteral("miHistory"),
           QStringLiteral("История (Alt+← / Alt+→ — назад и вперёд)"), IconId::History);
    button(QStringLiteral("tbFavourites"), QStringLiteral("miFavourites"),
           QStringLiteral("Избранное (Ctrl+D — добавить или убрать)"), IconId::Favourite);
}

// Hidden actions are added to the window itself, not to a menu, because an action's shortcut only
// works while the action belongs to a shown widget.
void MainCommands::BuildHidden() {
    MainWindow& w = w_;
    auto hidden = [&w](QAction* a, const QKeySequence& k) {
        // An empty sequence leaves the action without a key, but it is still added, so it can be
        // found and triggered by name.
        if (!k.isEmpty()) {
            a->setShortcut(k);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        w.addAction(a);
    };
    // Shift+Up and Shift+Down scroll the description by 100 in either direction. The minus and
    // plus shortcuts below do the same.
    hidden(
        Add(QStringLiteral("up1"), QStringLiteral("up"), [&w] { w.description()->ScrollBy(-100); }),
        QKeySequence(Qt::SHIFT | Qt::Key_Up));
    hidden(Add(QStringLiteral("up2"), QStringLiteral("up+"),
               [&w] { w.description()->ScrollBy(-100); }),
           KeypadShortcut(Qt::Key_Minus));
    hidden(Add(QStringLiteral("down1"), QStringLiteral("down"),
               [&w] { w.description()->ScrollBy(100); }),
           QKeySequence(Qt::SHIFT | Qt::Key_Down));
    hidden(Add(QStringLiteral("down2"), QStringLiteral("down-"),
               [&w] { w.description()->ScrollBy(100); }),
           KeypadShortcut(Qt::Key_Plus));
    // KeypadOnlyKeys claims plain minus and plus in this window for the focused control, unless
    // Ctrl or Alt is held. The shortcuts above therefore fire only from the keypad, where the key
    // event carries the keypad modifier. The object is parented to the window, which deletes it.
    new KeypadOnlyKeys(w, {Qt::Key_Minus, Qt::Key_Plus});

    // Each row is one hidden pane command. F2 to F8 open one pane, and Shift with the same key
    // opens another.
    struct FieldKey {
        const char* name;
        const char* caption;
        Qt::Key key;
        bool shift;
        Pane pane;
    };
    // Shift+F2 belongs to "Расширенный поиск", met earlier in menu order: cf21 gets no key.
    const FieldKey fieldKeys[] = {
        {"f21", "f2", Qt::Key_F2, false, Pane::Syn},
        {"cf21", "cf2", Qt::Key_F2, true, Pane::FGr},
        {"f31", "f3", Qt::Key_F3, false, Pane::Izg},
        {"cf31", "cf3", Qt::Key_F3, true, Pane::Sostav},
        {"N41", "f4", Qt::Key_F4, false, Pane::Pokaz},
        {"cf41", "cf4", Qt::Key_F4, true, Pane::PPokaz},
        {"f51", "f5", Qt::Key_F5, false, Pane::Action},
        {"cf51", "cf5", Qt::Key_F5, true, Pane::VAction},
        {"f61", "f6", Qt::Key_F6, false, Pane::Doza},
        {"cf61", "cf6", Qt::Key_F6, true, Pane::Peredoz},
        {"f71", "f7", Qt::Key_F7, false, Pane::Special},
        {"cf71", "cf7", Qt::Key_F7, true, Pane::PAction},
        {"f81", "f8", Qt::Key_F8, false, Pane::LekFrm},
        {"cf81", "cf8", Qt::Key_F8, true, Pane::Stor},
    };
    // Each row becomes an action on the window. For example, the "cf31" row with Qt::Key_F3 and
    // shift true gets Shift+F3 and opens Pane::Sostav.
    for (const FieldKey& fk : fieldKeys) {
        const Pane pane = fk.pane;
        QKeySequence seq = fk.shift ? QKeySequence(Qt::SHIFT | fk.key) : QKeySequence(fk.key);
        if (fk.shift && fk.key == Qt::Key_F2)
            seq = QKeySequence();
        // pane is captured by value, so each action keeps its own pane after the loop moves on.
        hidden(Add(QString::fromLatin1(fk.name), QString::fromLatin1(fk.caption),
                   [&w, pane] { w.description()->OpenPane(pane); }),
               seq);
    }
    // Ctrl+P prints from the description anywhere in the window. The pop-up's N17 shows the same
    // key and calls the same handler.
    hidden(Add(QStringLiteral("print1"), QStringLiteral("print"),
               [&w] { w.description()->tbPrintClick(); }),
           QKeySequence(Qt::CTRL | Qt::Key_P));
    // Escape sends the same "00" reply as F9.
    hidden(Add(QStringLiteral("esc1"), QStringLiteral("esc"),
               [&w] { w.WithShell([](ShellHost& s) { s.PartnerReply("00"); }); }),
           QKeySequence(Qt::Key_Escape));
}

void MainCommands::BuildPopup() {
    MainWindow& w = w_;
    popup_ = new QMenu(&w);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // Keys shown in the pop-up are the lists' own (Enter) or taken by earlier commands; here
    // they work only while the menu is open.
    auto shown = [](QAction* a, const QKeySequence& k) {
        a->setShortcut(k);
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    // N14 is the default action. It is shown bold and first in the pop-up.
    QAction* n14 = shown(Add(QStringLiteral("N14"), QStringLiteral("Выборка по синонимам"),
                             [&w] { w.filter()->FilterTableSynonim(); }),
                         QKeySequence(Qt::Key_Enter));
    // The menu shows the first key, named "Enter" as on the key cap; the main one works too.
    n14->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    QFont bold = n14->font();
    bold.setBold(true);
    n14->setFont(bold);
    popup_->addAction(n14);
    popup_->setDefaultAction(n14);
    // N15 has no key.
    popup_->addAction(Add(QStringLiteral("N15"), QStringLiteral("Сбросить выборку"),
                          [&w] { w.filter()->N15Click(); }));
    popup_->addAction(shown(Add(QStringLiteral("pmAnalogues"), QStringLiteral("Аналоги по МНН"),
                                [&w] { w.filter()->FilterTableAnalogues(); }),
                            QKeySequence(Qt::Key_F11)));
    // Ctrl+I works in the whole window (menu "Закладки"); the pop-up shows the same command.
    popup_->addAction(Action(QStringLiteral("miTakeTogether")));
    popup_->addSeparator();
    popup_->addAction(shown(Add(QStringLiteral("N17"), QStringLiteral("Быстрая печать"),
                                [&w] { w.description()->tbPrintClick(); }),
                            QKeySequence(Qt::CTRL | Qt::Key_P)));
    popup_->addSeparator();
    popup_->addAction(shown(Add(QStringLiteral("N25"), QStringLiteral("Запрос на поиск*"),
                                [&w] { w.WithShell([](ShellHost& s) { s.PartnerReply("00"); }); }),
                            QKeySequence(Qt::Key_F9)));
    // The list view and the group view share one pop-up. The static_cast relies on gbAll and gbGr
    // being item views.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(w.gbAll()), static_cast<QAbstractItemView*>(w.gbGr())}) {
        // The signal is emitted only when a view's context-menu policy is custom. pos is in
        // viewport coordinates, which is what indexAt and the viewport's mapToGlobal expect.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            QModelIndex index = view->indexAt(pos);
            // A click on a row makes that row current first, so the pop-up's commands act on it.
            // On empty space the current row stays as it was, and the menu still opens.
            if (index.isValid()) {
                view->setCurrentIndex(index);
            }
            popup_->popup(view->viewport()->mapToGlobal(pos));
        });
    }
}

}  // namespace orv::app
