#include "app/shell/program.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <optional>

#include "app/common/app_log.h"
#include "app/common/error_box.h"
#include "app/common/program_state.h"
#include "app/common/update_hand_over.h"
#include "app/common/yes_no_dialog.h"
#include "app/display/description_controller.h"
#include "app/display/full_description_window.h"
#include "app/shell/about_window.h"
#include "app/shell/application.h"
#include "app/shell/local_windows.h"
#include "app/shell/main_partner_host.h"
#include "app/shell/main_update_host.h"
#include "app/shell/main_window.h"
#include "app/shell/message_box_width.h"
#include "app/shell/single_instance.h"
#include "app/shell/splash_window.h"
#include "app/shell/window_settings.h"
#include "app/update/internet_update.h"
#include "db/reference.h"
#include "db/schema.h"
#include "net/net_texts.h"
#include "net/server_address.h"
#include "update/check_record.h"
#include "update/update_log.h"
#include "util/paths.h"
#include "util/program_dir.h"
#include "util/text.h"
#include "util/version_mark.h"

namespace orv::app {

ProgramWindows::ProgramWindows(ProgramState& state) : state_(state) {
    main = std::make_unique<MainWindow>(state);
    fullDescr = new FullDescriptionWindow(main.get());
    yon = new YesNoDialog(main.get());
    about = new AboutWindow(main.get());
    main->ConnectWindows(fullDescr, about, yon);
    settings = std::make_unique<WindowSettings>(*main, *fullDescr);
    local = std::make_unique<LocalWindows>(state, *main, *settings);
    SettingsTarget* target = &local->Target();
    main->SetSectionSource(target);
    updateHost = std::make_unique<MainUpdateHost>(*main, *local);
    // The update reads the reference, the folders, the packet numbers and the run mode.
    inet = std::make_unique<InternetUpdate>(state, state, state, state, *updateHost, *target, *yon);
    about->SetHost(this);
    partnerHost = std::make_unique<MainPartnerHost>(*main);
    partner = new PartnerController(*partnerHost, main.get());
    main->SetShellHost(this);
}

void ProgramWindows::OpenUpdateWindow() {
    local->OpenUpdateWindow();
}

void ProgramWindows::OpenPacketList() {
    local->OpenPacketList();
}

void ProgramWindows::OpenSettings(int page) {
    local->OpenSettings(page);
}

void ProgramWindows::OpenExtSearchDialog() {
    local->OpenExtSearchDialog();
}

void ProgramWindows::PartnerReply(const char* code) {
    if (std::string_view(code) == "01")
        partner->SendSelectionReply();
    else
        partner->SendSearchReply();
}

void ProgramWindows::ArmUpdateCheck() {
    inet->ArmCheck();
}

int ProgramWindows::Checkup() {
    return inet->Checkup();
}

void ProgramWindows::SaveSettings() {
    if (state_.settings)
        state_.settings->SaveSettings(local->Target());
}

bool ProgramWindows::ConfirmClose() {
    return QMessageBox::question(main.get(), QStringLiteral("Подтверждение закрытия"),
                                 QStringLiteral("Закрыть справочную систему?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool ProgramWindows::ConfirmQuickPrint() {
    return QMessageBox::question(main.get(), QStringLiteral("Подтверждение печати"),
                                 QStringLiteral("Распечатать информацию по текущему препарату?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString ProgramWindows::ReferenceAge() {
    return inet ? inet->ReferenceAgeText() : QString();
}

ProgramWindows::~ProgramWindows() {
    // Each part goes before what it points at, and nothing is left pointing at a part that is
    // gone: the partner link first (its host goes next), then the main window's ways into the
    // windows below it, then the update windows (they use the local ones), the local windows
    // (they use the main window and the settings controls), the settings controls, and last
    // the main window with the windows it owns.
    delete partner;
    partner = nullptr;
    partnerHost.reset();
    main->SetShellHost(nullptr);
    main->SetSectionSource(nullptr);
    about->SetHost(nullptr);
    inet.reset();
    updateHost.reset();
    local.reset();
    settings.reset();
    main.reset();
}

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    options.showSplash = arguments.isEmpty();
    options.background =
        !arguments.isEmpty() && arguments.first().toLower() == QStringLiteral("update");
    return options;
}

void LoadReferenceData(ProgramState& state, ProgramWindows& windows, SplashWindow& splash,
                       const std::string& dir) {
    MainWindow& main = *windows.main;
    splash.SplashStatus(QStringLiteral("Загрузка..."));
    state.printRequest = PrintRequest::None;
    state.programDir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    state.pictDir = state.programDir + "_pict/";
    state.ref = std::make_unique<Reference>(state.programDir);
    Reference& ref = *state.ref;
    splash.SplashStatus(QStringLiteral("Подключение таблиц..."));
    splash.SplashStatus(QStringLiteral("  Препараты..."));
    ref.qMain.Open();
    state.totalPreparations = ref.TotalPreparations();  // the list is still being read
    main.AttachReference();
    splash.SplashStatus(QStringLiteral("  Препараты - OK"));
    splash.SplashStatus(QStringLiteral("  Фармгруппы..."));
    ref.tGroups.Open();
    splash.SplashStatus(QStringLiteral("  Фармгруппы - OK"));
    splash.SplashStatus(QStringLiteral("  Обновление..."));
    state.settings = std::make_unique<SettingsStore>(ref.Db());
    OpenSettings(*state.settings, windows.local->Target());
    windows.local->PacketStatistics();
    // No server set counts as the check switched off: quiet, and nothing is asked.
    if (windows.local->Target().Flag(FlagControl::CheckUpdates) && !UpdateServerAddress().empty()) {
        state.newestPacket = windows.Checkup();
        splash.SplashStatus(state.newestPacket > 0 ? QStringLiteral("  Обновление - OK")
                                                   : QStringLiteral("  Обновление - Ошибка"));
    } else {
        splash.SplashStatus(QStringLiteral("  Обновление - отключено"));
    }
    splash.SplashStatus(QStringLiteral("Запуск..."));
    main.SelectStartPosition();
}

bool WriteInstallInfo(const std::string& programDir, const std::string& executable) {
    QSettings registry(QStringLiteral("Norvel"), QStringLiteral("Orvanta"));
    registry.setValue(QStringLiteral("path"), QString::fromStdString(programDir));
    registry.setValue(QStringLiteral("ver"), QString::fromStdString(FileVersionText(executable)));
    registry.sync();
    return registry.status() == QSettings::NoError;
}

void LoadQtTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

namespace {
class HintStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 250;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};
}  // namespace

void ApplyHintSettings(QApplication& app) {
    app.setStyle(new HintStyle);
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0x00, 0xFF, 0xFF));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
}

namespace {
// A scheduled run: the open copy's result as the exit code, or nothing when this run updates
// the reference itself (`note` then says why, for its log).
std::optional<int> HandOverToOpenCopy(SingleInstance& single, std::string& note) {
    std::string dir;
    try {
        dir = ProgramDir();
    } catch (const std::exception&) {
        return std::nullopt;  // the run's own start reports it
    }
    const HandOverBounds bounds = HandOverBoundsFromEnvironment();
    HandOverOutcome out = HandOverUpdate(single.SocketPath(), dir, bounds);
    if (out.kind == HandOverOutcome::Kind::NoCopy) {
        if (single.Claim(false))
            return std::nullopt;
        out = HandOverUpdate(single.SocketPath(), dir, bounds);  // a copy started just now
    }
    using Kind = HandOverOutcome::Kind;
    if (out.kind == Kind::NoCopy || out.kind == Kind::OtherFolder)
        return std::nullopt;  // updates alone, unclaimed: it shows no window anyone could call
    if (out.kind == Kind::NoAnswer) {
        note = "Открытая программа не ответила за " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::seconds>(bounds.answer).count()) +
               " с: обновление идёт без неё";
        return std::nullopt;
    }
    UpdateLog log(dir);
    const int code = out.kind == Kind::Answered ? out.code : 1;
    const std::string result =
        out.kind == Kind::Answered
            ? out.text
            : "Открытая программа не сообщила итог обновления за " +
                  std::to_string(
                      std::chrono::duration_cast<std::chrono::minutes>(bounds.result).count()) +
                  " мин";
    for (const std::string& line :
         {"Начало обновления (orvanta update), " + ServerAndFolderText(UpdateServerAddress(), dir),
          std::string(kHandedOverLine), (code == 0 ? "Итог: " : "Ошибка: ") + result,
          "Конец обновления, код " + std::to_string(code)}) {
        log.Write(line);
        std::fprintf(stderr, "orvanta: update: %s\n", line.c_str());
    }
    std::fflush(stderr);
    return code;
}
}  // namespace

int RunProgram(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvel"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    InstallLog();
    LoadQtTranslation(app);
    FitMessageBoxesToCaptions(app);
    const StartOptions options = ParseCommandLine(QApplication::arguments().mid(1));

    SingleInstance single;
    std::string handOverNote;  // for the log of a scheduled run that updates alone after all
    if (options.background) {
        // The scheduled run never brings a window forward: an open copy gets the update.
        std::optional<int> code = HandOverToOpenCopy(single, handOverNote);
        if (code)
            return *code;
    } else if (!single.Claim()) {
        return 0;
    }

    auto splash = std::make_unique<SplashWindow>();
    if (options.showSplash) {
        splash->show();
        QApplication::processEvents();
    }
    QApplication::setApplicationDisplayName(QString());
    ApplyHintSettings(app);
    ProgramState state;
    std::string backgroundDir;  // where the unattended run logs, once it has begun
    try {
        ProgramWindows windows(state);
        MainWindow& main = *windows.main;
        QObject::connect(&main, &MainWindow::firstShown, &main, [&splash] { splash.reset(); });
        state.background = options.background;
        if (state.background) {
            backgroundDir = ProgramDir();
            windows.inet->EnterBackground(backgroundDir, handOverNote);
            splash->hide();
        }
        QObject::connect(&single, &SingleInstance::updateRequested, &main,
                         [&windows](QLocalSocket* socket, const QString& dir) {
                             windows.inet->AcceptHandOver(socket, dir);
                         });
        QObject::connect(&single, &SingleInstance::comeForwardRequested, &main, [&main, &state] {
            if (state.background && !main.isVisible())
                return;
            if (main.isMinimized()) {
                main.showNormal();
            } else {
                main.raise();
                main.activateWindow();
            }
        });

        LoadReferenceData(state, windows, *splash, ProgramDir());
        windows.partner->Listen();
        state.settings->LoadSettings(
            windows.local->Target());  // the second run sees the template defaults
        if (!WriteInstallInfo(state.programDir, ExecutablePath()))
            QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"),
                                 QStringLiteral("Ошибка чтения реестра!"), QMessageBox::Ok);
        if (state.background) {
            // The unattended update decides when to end.
            windows.ArmUpdateCheck();
        } else {
            windows.inet->SetCheckPeriod(CheckPeriodHours(state.Ref().Db()));
            windows.inet->RefreshAgeWarning();
            main.ShowAtStart();
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        splash.reset();
        const QString text = ErrorBoxText(QString::fromUtf8(e.what()));
        // Also for the journal of a scheduled run; an unattended run without a tray has nobody
        // to close a box, so there the line is all.
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
        if (!backgroundDir.empty()) {
            // A scheduled run that could not even start is the failure an administrator
            // looks for in the log.
            UpdateLog log(backgroundDir.back() == '/' ? backgroundDir : backgroundDir + "/");
            log.Write(std::string("Ошибка: ") + e.what());
            log.Write("Конец обновления, код 1");
        }
        if (!(options.background && !QSystemTrayIcon::isSystemTrayAvailable()))
            QMessageBox::critical(nullptr, AppTitle(), text, QMessageBox::Ok);
        return 1;
    }
}

}  // namespace orv::app
