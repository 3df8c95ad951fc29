#pragma once
// The settings dialog. Its controls are where the proxy, update-check and section-list
// settings live in memory: the store loads into them and saves from them through the host.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/stored_forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QSpinBox;
class QToolButton;

namespace orv::app {

// What the dialog needs of the rest of the program.
// The font dialog behind "Шрифт...": opens on the font's own style; nullopt when cancelled.
std::optional<QFont> ChooseFontInDialog(const QFont& initial, QWidget* owner);

class SettingsDialogHost {
  public:
    virtual ~SettingsDialogHost() = default;
    virtual void LoadSettings() = 0;  // every stored value back into its target
    virtual void SaveSettings() = 0;  // every target into the store; throws orv::Error
    virtual QFont ListFont() const = 0;
    virtual void SetListFont(const QFont& font) = 0;
    virtual QColor ListColor() const = 0;
    virtual void SetListColor(const QColor& color) = 0;
};

class SettingsDialog : public QDialog {
    Q_OBJECT
  public:
    enum Page { kSettingsPage = 0, kDisplayPage = 1, kMorePage = 2 };

    explicit SettingsDialog(QWidget* parent = nullptr);
    SettingsDialog(SettingsDialogHost& host, QWidget* parent = nullptr);
    // The host can come later: the settings target is built over the dialog's controls.
    void SetHost(SettingsDialogHost& host) { host_ = &host; }

    // Shows the dialog modally on the given page.
    int Open(Page page);

    // The section list as the description page reads it.
    std::vector<CheckEntry> Items() const;
    void SetItems(const std::vector<CheckEntry>& items);
    static std::vector<CheckEntry> DesignItems();

    bool ProxyEnabled() const;
    void SetProxyEnabled(bool on);
    QString ProxyHost() const;
    void SetProxyHost(const QString& s);
    QString ProxyPort() const;
    void SetProxyPort(const QString& s);
    QString ProxyUser() const;
    void SetProxyUser(const QString& s);
    QString ProxyPassword() const;
    void SetProxyPassword(const QString& s);
    bool CheckUpdatesAtStart() const;
    void SetCheckUpdatesAtStart(bool on);
    // Hours between the open program's checks (0: none), days without the server before the
    // warning line: shown and edited here, stored by the caller.
    int CheckPeriodHoursShown() const;
    void SetCheckPeriodHoursShown(int hours);
    int OverdueDaysShown() const;
    void SetOverdueDaysShown(int days);

    bool SettingsChanged() const { return settingsChanged_; }

    // Drop of the dragged (selected) entry at a point of the list's viewport: it moves onto the
    // entry there, or to the end below the last one, keeping its tick.
    void DropSelectedAt(const QPoint& pos);

    // The font and colour choosers (the standard dialogs unless replaced, e.g. by tests).
    using FontChooser = std::function<std::optional<QFont>(const QFont&, QWidget*)>;
    using ColorChooser = std::function<std::optional<QColor>(const QColor&, QWidget*)>;
    void SetFontChooser(FontChooser f) { fontChooser_ = std::move(f); }
    void SetColorChooser(ColorChooser f) { colorChooser_ = std::move(f); }

  public slots:
    void reject() override;  // "Отмена", Esc and any other close request

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void FormShow();
    void wchanged();
    void CB1Click();
    void EnableProxyControls();
    void Button1Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void MoveSelected(int to);

    // What "Отмена" → "Да" returns to: the controls as the dialog opened or last applied them.
    struct Snapshot {
        bool proxyOn = false;
        QString proxy, port, user, password;
        bool checkUp = false;
        std::vector<CheckEntry> items;
        QColor listColor;
        QFont listFont;
    };
    void TakeSnapshot();
    void RestoreSnapshot();

    // The controls; their component names (objectName) in the comments.
    QTabWidget* tabs_;  // pc: "Настройки", "Отображение", "Дополнительно"
    QPushButton* okButton_;         // Button1: "ОК"
    QPushButton* cancelButton_;     // Button2: "Отмена"
    QPushButton* applyButton_;      // Button3: "Применить"
    QPushButton* fontButton_;       // Button5: the list's font
    QPushButton* colourButton_;     // Button6: the list's background colour
    QCheckBox* useProxy_;           // CB1: "Использовать прокси-сервер"
    QLineEdit* proxyHost_;          // proxy
    QLineEdit* proxyPort_;          // port
    QLineEdit* proxyLogin_;         // Edit1
    QLineEdit* proxyPassword_;      // Edit2
    QLabel* proxyHostLabel_;        // Label4
    QLabel* loginLabel_;            // Label5
    QLabel* passwordLabel_;         // Label6
    QLabel* portLabel_;             // Label7
    QLabel* portColon_;             // Label8: the ":" between address and port
    QListWidget* sections_;         // clboxItems: the page's sections, ticked when shown
    QToolButton* moveUpButton_;     // ToolButton1
    QToolButton* moveDownButton_;   // ToolButton2
    QToolButton* moveFirstButton_;  // ToolButton3
    QToolButton* moveLastButton_;   // ToolButton7
    QSpinBox* checkPeriod_;         // sePeriod: hours between the open program's checks
    QSpinBox* overdueDays_;         // seOverdue: days without the server before the warning
    QCheckBox* checkAtStart_;  // tCheckUp: "Проверять обновление при запуске"

    SettingsDialogHost* host_ = nullptr;
    bool settingsChanged_ = false;
    bool loadingItems_ = false;
    Snapshot saved_;
    FontChooser fontChooser_;
    ColorChooser colorChooser_;
};

}  // namespace orv::app
