// The main window's keys as a user presses them: real X11 key events (Xvfb + xdotool) rather
// than QTest's synthetic ones, which reach the shortcut map by another path. The test starts
// its own X server on a free display; it is skipped when Xvfb or xdotool is missing.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/app_fixture.h"
#include "app/display/description_controller.h"
#include "app/display/description_view.h"
#include "app/display/field_panes.h"
#include "app/display/full_description_window.h"
#include "app/display/page_find_bar.h"
#include "app/lists/list_views.h"
#include "app/lists/lists_controller.h"
#include "app/lists/record_counter.h"
#include "app/named_child.h"
#include "app/partner/partner_controller.h"
#include "app/search/filter_edit.h"
#include "app/search/filter_panel.h"
#include "app/search/quick_filter_controller.h"
#include "app/search/suggestion_popup.h"
#include "app/shell/help_window.h"
#include "app/shell/program.h"

extern char** environ;

using namespace orv;
using namespace orv::app;

namespace {

constexpr int kSkipped = 77;

// Xvfb on the first free display, as it reports it through -displayfd.
struct XServer {
    pid_t pid = -1;
    QString display;

    bool Start(const QString& xvfb) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string exe = xvfb.toStdString(), fd = std::to_string(fds[1]);
        // -noreset: without it the server resets whenever its last client leaves (after
        // xdpyinfo, after setxkbmap), forgetting the layout and refusing clients meanwhile.
        std::vector<std::string> args{exe, "-noreset",     "-displayfd", fd,   "-screen",
                                      "0", "1280x1024x24", "-nolisten",  "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid = -1;
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        display = QStringLiteral(":") + QString::fromStdString(number);
        return true;
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Runs a program to its end, its output thrown away when `quiet`; its exit code, or -1.
int RunToEnd(std::vector<std::string> args, bool quiet = false) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loaded machine has been seen to name the display before it takes clients: asks until it
// answers (for up to 30 s).
bool DisplayAnswers(const QString& display) {
    for (int i = 0; i < 300; ++i) {
        if (RunToEnd({"xdpyinfo", "-display", display.toStdString()}, true) == 0)
            return true;
        poll(nullptr, 0, 100);
    }
    return false;
}

// openbox on the display. Start() returns once it has taken the screen: its start-up command
// writes to a FIFO of ours (openbox's children do not inherit our descriptors).
struct WindowManager {
    pid_t pid = -1;
    std::string fifo;
    bool Start(const std::string& exe) {
        char dir[] = "/tmp/orvanta-wm-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return false;
        fifo = std::string(dir) + "/ready";
        if (mkfifo(fifo.c_str(), 0600) != 0)
            return false;
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        std::vector<std::string> args{exe, "--startup", "sh -c 'echo ready > " + fifo + "'"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            close(fd);
            pid = -1;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        const bool ready = poll(&p, 1, 30000) > 0 && read(fd, &c, 1) == 1;
        close(fd);
        return ready;
    }
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!fifo.empty()) {
            unlink(fifo.c_str());
            rmdir(fifo.substr(0, fifo.rfind('/')).c_str());
        }
    }
};

QString g_xdotool;
QWidget* g_syncTarget = nullptr;  // where the pointer goes to mark the end of a run of keys

// Sees the pointer reach a point of the screen (any window of the program).
struct MotionWatch : QObject {
    MotionWatch() { qApp->installEventFilter(this); }
    ~MotionWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseMove &&
            targets.contains(static_cast<QMouseEvent*>(e)->globalPosition().toPoint()))
            seen = true;
        return QObject::eventFilter(o, e);
    }
    QList<QPoint> targets;
    bool seen = false;
};

}  // namespace

class X11KeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::AppFixture> f;
    MainWindow& w() { return f->main(); }
    QString Current() {
        const DataSet& list = f->ref().qMain;
        return list.Active() && !list.IsEmpty() ? QString::fromStdString(f->CurrentName())
                                                : QString();
    }

    // Runs xdotool with the event loop turning, so that windows it opens can be answered too,
    // and then waits until the program has taken every event it sent.
    static void Xdotool(const QStringList& args) {
        QProcess p;
        QEventLoop loop;
        connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        p.start(g_xdotool, args);
        QVERIFY(p.waitForStarted());
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // bound only
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        Sync();
    }
    // X delivers events in order: once a pointer motion sent after the keys has reached the
    // program, so have the keys.
    static void Sync() {
        static int turn = 0;
        QVERIFY(g_syncTarget != nullptr);
        MotionWatch watch;
        QDeadlineTimer bound(30000);
        while (!watch.seen && !bound.hasExpired()) {
            // A window the keys opened may hold the event loop and block the main window's
            // events, or come up over the point: the motion goes over it next time. Any motion
            // sent after the keys that arrives will do.
            QWidget* over = QApplication::activeModalWidget();
            if (over == nullptr)
                over = g_syncTarget;
            const QPoint at = over->mapToGlobal(over->rect().center()) + QPoint(++turn % 4, 0);
            watch.targets << at;
            QProcess p;
            p.start(g_xdotool, {QStringLiteral("mousemove"), QString::number(at.x()),
                                QString::number(at.y())});
            QVERIFY(p.waitForFinished(30000));
            (void)QTest::qWaitFor([&] { return watch.seen; }, 2000);
        }
        QVERIFY(watch.seen);
    }
    static void Keys(const QStringList& keys) {
        Xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} +
            keys);
    }
    // Keys for a modal window: sent once `up` holds (the window holds the event loop while
    // it is open, so the call that opened it cannot send them).
    static void KeysWhen(const std::function<bool()>& up, const QStringList& keys) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, timer, [timer, up, keys] {
            if (!up())
                return;
            timer->stop();
            timer->deleteLater();
            // xdotool needs nothing of this process to send them.
            QProcess::execute(g_xdotool,
                              QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                          QStringLiteral("80")} +
                                  keys);
        });
        timer->start();
    }
    // Whether the window is up and has the keyboard. A window the window manager left
    // without the focus (its focus-stealing guard) is asked for it now and then, as a pager
    // asks, which openbox grants.
    static bool UpWithFocus(QWidget* window, int& ticks) {
        if (window == nullptr || !window->isVisible())
            return false;
        if (window->isActiveWindow())
            return true;
        if (ticks++ % 50 == 0)
            QProcess::execute(g_xdotool,
                              {QStringLiteral("windowactivate"), QString::number(window->winId())});
        return false;
    }
    static void KeysIntoTheWindowOpenedBy(QWidget* window, const QString& opener,
                                          const QStringList& keys) {
        auto ticks = std::make_shared<int>(0);
        KeysWhen([window, ticks] { return UpWithFocus(window, *ticks); }, keys);
        Keys({opener});
    }
    // A message box is up and has the keyboard.
    static std::function<bool()> ModalBoxUp() {
        auto ticks = std::make_shared<int>(0);
        return [ticks] {
            return UpWithFocus(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()),
                               *ticks);
        };
    }
    void Activate(QWidget* focus) {
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
    }

    // Types `text` with real keys, the focus first on `start`, until `box` shows it. Under load
    // a letter has been seen lost between xdotool and the X server: the word is then typed
    // again, and the log says so (three tries at most).
    void TypeInto(QWidget* start, QLineEdit* box, const QString& text) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            box->clear();
            Activate(start);
            Xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
            if (QTest::currentTestFailed())
                return;
            if (QTest::qWaitFor([&] { return box->text() == text; }, 5000))
                return;
            qWarning("typed again: the box read \"%s\" for \"%s\"", qPrintable(box->text()),
                     qPrintable(text));
        }
        QCOMPARE(box->text(), text);
    }

  private slots:
    void init() {
        f = std::make_unique<test::AppFixture>();
        f->ShowMain();
        g_syncTarget = w().statusBar();
    }
    void cleanup() {
        g_syncTarget = nullptr;
        f.reset();
    }

    void keypadAndShiftArrowsScrollThePageOnly() {
        Activate(w().gbAll());  // activation redraws the page: first
        f->ref().qMain.Locate("pname", Value{std::string("Аспирин")});
        w().lists()->FollowList();
        test::Named<QTextBrowser>(w().descriptionView(), "wb")
            ->setHtml(QString(QStringLiteral("строка<br>")).repeated(400));
        QScrollBar* bar =
            test::Named<QTextBrowser>(w().descriptionView(), "wb")->verticalScrollBar();
        bar->setValue(0);
        Keys({QStringLiteral("KP_Add")});
        QCOMPARE(bar->value(), 100);
        Keys({QStringLiteral("shift+Down")});
        QCOMPARE(bar->value(), 200);
        Keys({QStringLiteral("KP_Subtract"), QStringLiteral("shift+Up")});
        QCOMPARE(bar->value(), 0);
        // The main-row keys are not the keypad's.
        Keys({QStringLiteral("KP_Add"), QStringLiteral("minus"), QStringLiteral("plus")});
        QCOMPARE(bar->value(), 100);
        QCOMPARE(Current(), QStringLiteral("Аспирин"));  // the list did not move
        // From the filter box, where the focus mostly is, the keypad's keys scroll too; the
        // main row's type.
        Activate(w().pnFilter()->Box());
        Keys({QStringLiteral("KP_Add"), QStringLiteral("KP_Add"), QStringLiteral("KP_Subtract")});
        QCOMPARE(bar->value(), 200);
        Keys({QStringLiteral("minus"), QStringLiteral("plus")});
        QCOMPARE(w().pnFilter()->Box()->text(), QStringLiteral("-+"));
        QCOMPARE(bar->value(), 200);
        QCOMPARE(Current(), QStringLiteral("Аспирин"));
    }

    void functionKeysReachTheirCommands() {
        QStringList replies;
        int extSearch = 0;
        f->shell->partnerReply = [&](const char* code) { replies << QString::fromLatin1(code); };
        f->shell->openExtSearchDialog = [&] { ++extSearch; };
        f->ref().qMain.Locate("pname", Value{std::string("Аспирин")});
        w().lists()->FollowList();
        Activate(w().gbAll());

        Keys({QStringLiteral("ctrl+F2")});
        QCOMPARE(w().pc1()->currentIndex(), 1);
        Keys({QStringLiteral("ctrl+F1")});
        QCOMPARE(w().pc1()->currentIndex(), 0);
        const std::pair<const char*, int> pages[] = {
            {"ctrl+F4", 1}, {"ctrl+F5", 2}, {"ctrl+F3", 0}};
        for (const auto& [key, page] : pages) {
            Keys({QString::fromLatin1(key)});
            QCOMPARE(w().pc2()->currentIndex(), page);
        }
        Activate(w().gbAll());
        Keys({QStringLiteral("shift+F2")});
        QCOMPARE(extSearch, 1);
        QVERIFY(!w().reading()->isVisible());
        Keys({QStringLiteral("F9"), QStringLiteral("F10"), QStringLiteral("Escape")});
        QCOMPARE(replies, (QStringList{"00", "01", "00"}));

        // Shift+F1 shows everything after a narrowed list.
        w().filter()->FilterTableName(QStringLiteral("Аспирин"));
        QCOMPARE(f->ref().qMain.RecordCount(), 1);
        Activate(w().gbAll());
        Keys({QStringLiteral("shift+F1")});
        QTRY_COMPARE(f->ref().qMain.RecordCount(), 8);

        // Field keys open their pane full screen; keypad + enlarges it there; Esc closes it.
        f->ref().qMain.Locate("pname", Value{std::string("Аспирин")});
        w().lists()->FollowList();
        w().description()->gbAllClick();
        Activate(w().gbAll());
        QStringList shown;
        int firstFont = 0;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            FullDescriptionWindow* r = w().reading();
            if (!r->isVisible())
                return;
            if (shown.isEmpty())
                firstFont = test::Named<QPlainTextEdit>(r, "Memo1")->font().pointSize();
            if (shown.isEmpty() ||
                shown.back() != test::Named<QPlainTextEdit>(r, "Memo1")->toPlainText())
                shown << test::Named<QPlainTextEdit>(r, "Memo1")->toPlainText();
        });
        watch.start();
        KeysIntoTheWindowOpenedBy(
            w().reading(), QStringLiteral("F4"),
            {QStringLiteral("KP_Add"), QStringLiteral("KP_Add"), QStringLiteral("Escape")});
        QTRY_VERIFY(!w().reading()->isVisible());
        Activate(w().gbAll());  // back from a window of ours: the preparation stays
        QCOMPARE(Current(), QStringLiteral("Аспирин"));
        // The same window once more: closed by the test once it is up (Esc is shown above).
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (w().reading()->isVisible() && !shown.isEmpty() && shown.back() != shown.front())
                w().reading()->reject();
        });
        closer.start();
        Keys({QStringLiteral("shift+F3")});
        QTRY_VERIFY(!w().reading()->isVisible());
        closer.stop();
        watch.stop();
        QCOMPARE(shown, (QStringList{QStringLiteral("Боль слабой и умеренной интенсивности.\n"
                                                    "Лихорадка."),
                                     QStringLiteral("Ацетилсалициловая кислота 500 мг.")}));
        QVERIFY(firstFont > 0);
        QCOMPARE(test::Named<QPlainTextEdit>(w().reading(), "Memo1")->font().pointSize(),
                 firstFont + 2);
        QCOMPARE(replies.size(), 3);  // Esc in the reading window is its own
    }

    // Releasing Ctrl never undoes what a Ctrl (or Shift) key did to the box, and a Ctrl
    // command keeps box and list; where the box is emptied, the list stays where it was.
    void ctrlKeysKeepTheEditAndTheList() {
        FilterEdit* box = w().pnFilter()->Box();
        w().filter()->OpenPreparation(5);  // Панадол
        QCOMPARE(Current(), QStringLiteral("Панадол"));
        QApplication::clipboard()->setText(QStringLiteral("Но-шпа"));
        Activate(box);
        const struct {
            const char* keys;
            const char* text;  // the box after the keys and the release of every key
        } steps[] = {
            {"ctrl+v", "Но-шпа"},
            {"ctrl+a", "Но-шпа"},
            {"ctrl+x", ""},
            {"ctrl+z", "Но-шпа"},
            {"ctrl+Left", "Но-шпа"},
            {"End ctrl+BackSpace", "Но-"},
            {"ctrl+c", "Но-"},
            {"End shift+Insert", "Но-Но-шпа"},
            {"ctrl+Delete", "Но-Но-шпа"},
            {"ctrl+d", "Но-Но-шпа"},
        };
        for (const auto& step : steps) {
            Keys(QString::fromLatin1(step.keys).split(QLatin1Char(' ')));
            QVERIFY2(box->text() == QString::fromUtf8(step.text), step.keys);
        }
        // Ctrl alone still empties the box, and the list stays on its preparation.
        QTRY_VERIFY(!w().filter()->Delay().isActive());
        const QString before = Current();
        Keys({QStringLiteral("ctrl")});
        QCOMPARE(box->text(), QString());
        QVERIFY(!w().filter()->Delay().isActive());
        QCOMPARE(Current(), before);

        // On the list: a command keeps the box; a tab key empties it, the list staying.
        w().filter()->OpenPreparation(5);
        box->setText(QStringLiteral("пан"));
        QTRY_VERIFY(!w().filter()->Delay().isActive());
        Activate(w().gbAll());
        Keys({QStringLiteral("ctrl+d")});
        QCOMPARE(box->text(), QStringLiteral("пан"));
        QCOMPARE(Current(), QStringLiteral("Панадол"));
        Keys({QStringLiteral("ctrl+F2"), QStringLiteral("ctrl+F1")});
        QCOMPARE(box->text(), QString());
        QVERIFY(!w().filter()->Delay().isActive());
        QCOMPARE(Current(), QStringLiteral("Панадол"));
    }

    // Ctrl+P, then Enter on "Да": with no printer the status line says so.
    void quickPrintByKeysWithoutAPrinterSaysSo() {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        w().filter()->OpenPreparation(2);  // Но-шпа
        Activate(w().gbAll());
        KeysWhen(ModalBoxUp(), {QStringLiteral("Return")});
        Keys({QStringLiteral("ctrl+p")});
        QTRY_COMPARE(w().StatusText(), QStringLiteral("Принтер не найден"));
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("Но-шпа")));
        QCOMPARE(Current(), QStringLiteral("Но-шпа"));
    }

    // F1 on a desktop with no browser: the page in a window of the program.
    void f1ShowsTheHelpPage() {
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QSKIP("this desktop opens pages in its browser");
        QFile::copy(QStringLiteral(ORVANTA_BIN_DIR "/help.htm"),
                    QString::fromStdString(f->state.programDir + "help.htm"));
        Activate(w().pnFilter()->Box());
        Keys({QStringLiteral("F1")});
        QTRY_VERIFY(w().helpWindow() && w().helpWindow()->isVisible());
        QVERIFY(test::Named<QTextBrowser>(w().helpWindow(), "helpPage")
                    ->toPlainText()
                    .contains(QStringLiteral("F1")));
        w().helpWindow()->close();
    }

    // F9, F10 and Esc on a group of the tree send nothing and say why.
    void aGroupIsNeverSentToTheOrderingProgram() {
        f->shell->partnerReply = nullptr;  // the real link
        PartnerController& link = *f->windows->partner;
        QSignalSpy done(&link, &PartnerController::requestCarriedOut);
        link.Receive("00999$7$$$Аспирин");
        QVERIFY(done.wait(10000));
        QVERIFY(link.Linked());
        Activate(w().gbAll());
        Keys({QStringLiteral("ctrl+F2")});
        QTreeWidgetItem* group = w().gbGr()->topLevelItem(0);
        QVERIFY(group != nullptr);
        w().gbGr()->setCurrentItem(group);
        QVERIFY(w().lists()->CurrentTreeId() <= 0);
        for (const char* key : {"F9", "F10", "Escape"}) {
            w().ShowStatus(QString());
            Keys({QString::fromLatin1(key)});
            QVERIFY2(
                w().StatusText() ==
                    QStringLiteral("Выберите препарат: группа в программу заказа не передаётся"),
                key);
        }
    }

    // The same request three times while another window is active ends where the first did,
    // box, list and page alike.
    void aRepeatedRequestWhileInactiveEndsOnTheSamePreparation() {
        PartnerController& link = *f->windows->partner;
        QWidget other;
        other.setWindowTitle(QStringLiteral("Программа заказа"));
        other.resize(300, 200);
        QStringList ends;
        for (int i = 0; i < 3; ++i) {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            QSignalSpy done(&link, &PartnerController::requestCarriedOut);
            link.Receive("00$$$Пустышка");
            QVERIFY(done.wait(10000));
            Sync();
            QTRY_VERIFY(!w().filter()->Delay().isActive());
            ends << w().pnFilter()->Box()->text() + QLatin1Char('|') + Current();
            QVERIFY2(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                         ->toPlainText()
                         .contains(Current()),
                     qPrintable(ends.back()));
        }
        QCOMPARE(ends.size(), 3);
        QCOMPARE(ends[1], ends[0]);
        QCOMPARE(ends[2], ends[0]);
    }

    // A list whose rows come slowly: PageDown and End go over rows not read yet, to the
    // statement's rows in its order, and the counter never shows a count it does not have.
    // End shows the last rows before the rest has come; Up from them goes on in the list.
    void movingKeysReachRowsStillBeingRead() {
        Reference& ref = f->ref();
        {
            Transaction t(ref.Db());
            Statement st = ref.Db().Prepare("insert into b (id, pname) values (?, ?)");
            for (int id = 1000; id < 2500; ++id) {
                st.Reset();
                st.Bind(1, std::int64_t{id});
                st.Bind(2, "Препарат " + std::to_string(id));
                st.Step();
            }
            t.Commit();
        }
        f->state.totalPreparations = ref.TotalPreparations();
        // Each row costs the reader a long made-up text: a second or so for the whole list.
        const std::string sql =
            "select * from b where length(hex(randomblob(150000))) > 0 order by id";
        std::vector<std::int64_t> ids;
        {
            Statement st = ref.Db().Prepare("select id from b order by id");
            while (st.Step())
                ids.push_back(st.ColumnInt(0));
        }
        DataSet& list = ref.qMain;
        list.SetBatchRows(20, 100);
        auto open = [&] {
            list.SetSql(sql);
            list.Open();
            w().lists()->ListReopened();
        };
        Activate(w().gbAll());

        open();
        QVERIFY(list.Loading());
        w().counter()->RecCountTimer();
        QCOMPARE(test::Named<QLabel>(w().pnFilter(), "RecC")->text(),
                 QStringLiteral("… / %1").arg(ids.size()));
        Keys({QStringLiteral("Next"), QStringLiteral("Next"), QStringLiteral("Next")});
        const int row = w().gbAll()->currentIndex().row();
        QVERIFY2(row > 40, qPrintable(QString::number(row)));  // past the first batch
        QCOMPARE(list.RecNo(), row);
        QCOMPARE(list.AsInteger("id"), ids[static_cast<size_t>(row)]);

        // End does not wait for the rest: the last row at once, its description shown, and the
        // same row (and description) once the whole list has come.
        open();
        Keys({QStringLiteral("End")});
        const QString lastName = QStringLiteral("Препарат %1").arg(ids.back());
        QCOMPARE(list.AsInteger("id"), ids.back());
        QCOMPARE(w().gbAll()->currentIndex().data().toString(), lastName);
        QTRY_VERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(lastName));
        QTRY_COMPARE_WITH_TIMEOUT(w().gbAll()->currentIndex().row(),
                                  static_cast<int>(ids.size()) - 1, 30000);
        QVERIFY(!list.InTail());
        QCOMPARE(list.AsInteger("id"), ids.back());
        QVERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                    ->toPlainText()
                    .contains(lastName));
        // Up from the last rows goes on in the whole list.
        open();
        Keys({QStringLiteral("End"), QStringLiteral("Prior"), QStringLiteral("Prior"),
              QStringLiteral("Prior"), QStringLiteral("Up")});
        QVERIFY(!list.InTail());
        const int up = w().gbAll()->currentIndex().row();
        QVERIFY2(up < static_cast<int>(ids.size()) - 20, qPrintable(QString::number(up)));
        QCOMPARE(list.AsInteger("id"), ids[static_cast<size_t>(up)]);
        w().counter()->RecCountTimer();
        QCOMPARE(test::Named<QLabel>(w().pnFilter(), "RecC")->text(),
                 QStringLiteral("%1 / %1").arg(ids.size()));
        list.SetBatchRows(DataSet::kFirstRows, DataSet::kBatchRows);
    }

    void enterOnTheNoWordsBoxDoesNotSearchAgain() {
        test::Named<QCheckBox>(w().pnFilter(), "usearch")->setChecked(true);
        Activate(w().pnFilter()->Box());
        w().pnFilter()->Box()->setText(QStringLiteral("   "));
        QTRY_VERIFY(!w().filter()->Delay().isActive());  // the locate of the text is over
        // Counts the boxes as they come up; a box that comes back is closed here, or the test
        // would hang in it.
        QStringList boxes;
        QPointer<QMessageBox> open;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == open)
                return;
            open = box;
            if (!box)
                return;
            boxes << box->text();
            if (boxes.size() > 1)
                box->reject();
        });
        watch.start();
        // The second Enter closes the box; its release comes back to the filter box.
        KeysWhen(ModalBoxUp(), {QStringLiteral("Return")});
        Keys({QStringLiteral("Return")});
        Sync();  // a box reopened by the release would be up by now
        watch.stop();
        QCOMPARE(boxes, QStringList{QStringLiteral("Необходимо ввести критерии поиска!")});
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w().pnFilter()->Box()->text(), QStringLiteral("   "));
    }

    void enterRightAfterTypingKeepsTheSearchStatus() {
        test::Named<QCheckBox>(w().pnFilter(), "usearch")->setChecked(true);
        Activate(w().pnFilter()->Box());
        // Enter comes while the locate of the typed text is still due; no name begins with it.
        Keys({QStringLiteral("Cyrillic_te"), QStringLiteral("Cyrillic_a"),
              QStringLiteral("Cyrillic_ve"), QStringLiteral("Cyrillic_ie"),
              QStringLiteral("Return")});
        QCOMPARE(w().pnFilter()->Box()->text(), QStringLiteral("таве"));
        // Дротаверин and Но-шпа, whose synonym it is.
        QTRY_COMPARE(w().StatusText(), QStringLiteral("Запрос выполнен. Найдено 2"));
        QVERIFY(!w().filter()->Delay().isActive());  // no locate left to overwrite it
        QCOMPARE(w().StatusText(), QStringLiteral("Запрос выполнен. Найдено 2"));
        QCOMPARE(f->ref().qMain.RecordCount(), 2);
    }

    // Ctrl+F from the list, a word typed in capitals with "ё" for "е", Enter, Esc; then the
    // zoom keys of the main row.
    void findAndZoomKeys() {
        Activate(w().gbAll());
        PageFindBar& bar = *test::Named<PageFindBar>(w().descriptionView(), "pageFind");
        Keys({QStringLiteral("ctrl+f")});
        auto* box = test::Named<QLineEdit>(&bar, "pageFindText");
        QTRY_VERIFY(bar.isVisible() && box->hasFocus());
        TypeInto(box, box, QStringLiteral("ЭФФЁКТ"));
        QCOMPARE(bar.Matches(), 1);
        Keys({QStringLiteral("Return"), QStringLiteral("shift+Return")});
        QCOMPARE(bar.Current(), 0);
        Keys({QStringLiteral("Escape")});
        QTRY_VERIFY(!bar.isVisible());
        // The key with "+" on the main row (unshifted), and the keypad's plus.
        Keys({QStringLiteral("ctrl+equal")});
        QCOMPARE(w().ZoomPercent(), 110);
        Keys({QStringLiteral("ctrl+minus"), QStringLiteral("ctrl+minus")});
        QCOMPARE(w().ZoomPercent(), 90);
        Keys({QStringLiteral("ctrl+KP_Add")});
        QCOMPARE(w().ZoomPercent(), 100);
        Keys({QStringLiteral("ctrl+KP_Add")});
        Keys({QStringLiteral("ctrl+0")});
        QCOMPARE(w().ZoomPercent(), 100);
    }

    void cyrillicTypedInTheListGoesToTheFilterBox() {
        // The first letter takes the focus to the box, with itself.
        TypeInto(w().gbAll(), w().pnFilter()->Box(), QStringLiteral("пара"));
        QTRY_COMPARE(Current(), QStringLiteral("Парацетамол"));
    }

    void mistypedNamesWithRealKeysAndMouse() {
        int replies = 0;
        f->shell->partnerReply = [&](const char*) { ++replies; };
        FilterEdit* box = w().pnFilter()->Box();
        SuggestionPopup* popup = w().filter()->Suggestions();
        const auto type = [&](const QString& text) { TypeInto(box, box, text); };

        // The wrong layout: located silently, the box keeps what was typed.
        type(QStringLiteral("yj-igf"));
        QTRY_COMPARE(Current(), QStringLiteral("Но-шпа"));
        QTRY_COMPARE(w().StatusText(), QStringLiteral("Показано для «но-шпа»"));
        QCOMPARE(box->text(), QStringLiteral("yj-igf"));

        // A typo: Enter offers the names; Down and Enter take the second.
        type(QStringLiteral("парацтамол"));
        Keys({QStringLiteral("Return")});
        QTRY_VERIFY(popup->IsOpen());
        QCOMPARE(test::Named<QListWidget>(popup, "lbSuggest")->count(), 2);
        QCOMPARE(w().StatusText(), QStringLiteral("Запрос выполнен. Найдено 0"));
        Keys({QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_COMPARE(Current(), QStringLiteral("Панадол"));
        QVERIFY(!popup->IsOpen());
        QCOMPARE(f->ref().qMain.RecordCount(), 8);
        QCOMPARE(box->text(), QStringLiteral("Панадол"));
        QTRY_VERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QStringLiteral("Панадол")));

        // Esc closes the list and is no partner reply while the list is open.
        box->setText(QStringLiteral("парацтамол"));
        Keys({QStringLiteral("Return")});
        QTRY_VERIFY(popup->IsOpen());
        Keys({QStringLiteral("Escape")});
        QVERIFY(!popup->IsOpen());
        QCOMPARE(replies, 0);
        QCOMPARE(box->text(), QStringLiteral("парацтамол"));

        // A click on a name takes it. Under openbox the click does not reach the list yet
        // (left open: see the run without a window manager, which has this step).
        if (qgetenv("ORVANTA_X11_WM") != "none")
            return;
        Keys({QStringLiteral("Return")});
        QTRY_VERIFY(popup->IsOpen());
        QListWidget* names = test::Named<QListWidget>(popup, "lbSuggest");
        const QPoint at =
            names->viewport()->mapToGlobal(names->visualItemRect(names->item(0)).center());
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_COMPARE(Current(), QStringLiteral("Парацетамол"));
        QVERIFY(!popup->IsOpen());
        QTRY_VERIFY(test::Named<QTextBrowser>(w().descriptionView(), "wb")
                        ->toPlainText()
                        .contains(QStringLiteral("Головная боль")));
    }
};

namespace {
pid_t g_children[3] = {-1, -1, -1};  // X servers and window manager, ended on an abort
void EndChildren(int sig) {
    for (pid_t pid : g_children)
        if (pid > 0)
            kill(pid, SIGTERM);
    signal(sig, SIG_DFL);
    raise(sig);
}
}  // namespace

int main(int argc, char** argv) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    g_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || g_xdotool.isEmpty()) {
        std::printf("SKIP: Xvfb or xdotool is not installed (scripts/install-deps.sh)\n");
        return kSkipped;
    }
    // Not display 0: other programs take it for granted, and a client may reach another
    // server there by its abstract socket. Holding the first server makes the next one
    // choose a later number.
    XServer first, second;
    if (!first.Start(xvfb)) {
        std::printf("FAIL: Xvfb did not start\n");
        return 1;
    }
    if (first.display == QStringLiteral(":0") && !second.Start(xvfb)) {
        std::printf("FAIL: Xvfb did not start\n");
        return 1;
    }
    XServer& server = second.pid > 0 ? second : first;
    g_children[0] = first.pid;
    g_children[2] = second.pid;
    signal(SIGABRT, EndChildren);
    signal(SIGSEGV, EndChildren);
    if (!DisplayAnswers(server.display)) {
        std::printf("FAIL: the display %s takes no clients\n", qPrintable(server.display));
        return 1;
    }
    qputenv("DISPLAY", server.display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Cyrillic and Latin letters both on real key codes: xdotool then types them as the
    // keyboard does, without remapping a spare code for each letter (which races under load).
    // Russian first, as at the counter: Cyrillic needs no switch of the layout group.
    // A loaded server has refused a client now and then: asked again, for up to 30 s.
    bool layoutSet = false;
    for (int i = 0; i < 300 && !layoutSet; ++i) {
        layoutSet = RunToEnd({"setxkbmap", "-layout", "ru,us"}) == 0;
        if (!layoutSet)
            poll(nullptr, 0, 100);
    }
    if (!layoutSet) {
        std::printf("FAIL: setxkbmap\n");
        return 1;
    }
    // Under a window manager, as users run it; ORVANTA_X11_WM=none runs without one.
    WindowManager wm;
    if (qgetenv("ORVANTA_X11_WM") != "none") {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            std::printf("SKIP: openbox is not installed (scripts/install-deps.sh)\n");
            return kSkipped;
        }
        const bool started = wm.Start(openbox.toStdString());
        g_children[1] = wm.pid;
        if (!started) {
            std::printf("FAIL: openbox did not start\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    X11KeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_main_keys_test.moc"
