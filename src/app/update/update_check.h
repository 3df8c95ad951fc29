#pragma once
// The start-up check (`checkup`: the newest packet on the server) and the one-shot decision a
// second after the main window is shown (or after start-up in the background): offer the
// internet update, offer the settings after a failed check, or end a background run.
#include <QObject>
#include <QTimer>
#include <string>

namespace orv {
class SettingsTarget;
}

namespace orv::app {

struct OpenReference;
struct RunMode;
struct PacketNumbers;
class UpdateCheckHost;

class UpdateCheck : public QObject {
    Q_OBJECT
  public:
    // `host` (may be null: the decision then opens nothing) is asked to act on the decision.
    UpdateCheck(OpenReference& reference, const RunMode& mode, PacketNumbers& numbers,
                const SettingsTarget& settings, UpdateCheckHost* host, QObject* parent = nullptr);

    int checkup();  // 0 when the check failed; `failure` then says why
    void Arm();     // checku: the decision one second from now
    void checkuTimer();

    QTimer checku;
    QWidget* dialogParent = nullptr;
    std::string failure;

  private:
    OpenReference& reference_;
    const RunMode& mode_;
    PacketNumbers& numbers_;
    const SettingsTarget& settings_;
    UpdateCheckHost* host_;
};

}  // namespace orv::app
