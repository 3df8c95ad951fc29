/*
 * Collects pointers to the settings dialog's child widgets so tests can drive the dialog and
 * inspect it. The explicit constructor fills each pointer by looking up, under the given object,
 * the component whose name matches the member's own name, using Named. The default constructor
 * leaves every pointer null. A test that builds a new dialog has to build a new SettingsControls
 * for it too, because the old pointers still refer to the previous dialog's widgets.
 */
#pragma once
// The settings dialog's controls, found by their component names.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "app/named_child.h"

namespace orv::test {

// Holds raw pointers only, so copying or assigning the struct copies the pointers and never the
// widgets.
struct SettingsControls {
    SettingsControls() = default;
    // Uses d only during the lookups. Members are initialised in their declaration order below,
    // one Named lookup per member.
    explicit SettingsControls(const QObject* d)
        : pc(Named<QTabWidget>(d, "pc")),
          Button1(Named<QPushButton>(d, "Button1")),
          Button2(Named<QPushButton>(d, "Button2")),
          Button3(Named<QPushButton>(d, "Button3")),
          Button5(Named<QPushButton>(d, "Button5")),
          Button6(Named<QPushButton>(d, "Button6")),
          CB1(Named<QCheckBox>(d, "CB1")),
          proxy(Named<QLineEdit>(d, "proxy")),
          port(Named<QLineEdit>(d, "port")),
          Edit1(Named<QLineEdit>(d, "Edit1")),
          Edit2(Named<QLineEdit>(d, "Edit2")),
          clboxItems(Named<QListWidget>(d, "clboxItems")),
          ToolButton1(Named<QToolButton>(d, "ToolButton1")),
          ToolButton2(Named<QToolButton>(d, "ToolButton2")),
          ToolButton3(Named<QToolButton>(d, "ToolButton3")),
          ToolButton7(Named<QToolButton>(d, "ToolButton7")),
          sePeriod(Named<QSpinBox>(d, "sePeriod")),
          seOverdue(Named<QSpinBox>(d, "seOverdue")),
          tCheckUp(Named<QCheckBox>(d, "tCheckUp")) {}

    // Tab control for the dialog's pages. Tests switch pages and read tab captions through it.
    QTabWidget* pc = nullptr;
    QPushButton* Button1 = nullptr;  // ОК
    QPushButton* Button2 = nullptr;  // Отмена
    QPushButton* Button3 = nullptr;  // Применить
    QPushButton* Button5 = nullptr;  // list font
    QPushButton* Button6 = nullptr;  // list colour
    // Proxy check box. The dialog test shows that clearing it disables proxy and Edit2, and that
    // setting it enables port.
    QCheckBox* CB1 = nullptr;
    QLineEdit* proxy = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    // The list of sections, each one tickable and movable. The dialog test expects 15 rows.
    QListWidget* clboxItems = nullptr;
    QToolButton* ToolButton1 = nullptr;  // up
    QToolButton* ToolButton2 = nullptr;  // down
    QToolButton* ToolButton3 = nullptr;  // to the beginning
    QToolButton* ToolButton7 = nullptr;  // to the end
    QSpinBox* sePeriod = nullptr;
    QSpinBox* seOverdue = nullptr;
    QCheckBox* tCheckUp = nullptr;
};

}  // namespace orv::test
