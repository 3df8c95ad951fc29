#pragma once
// One copy of the program per user: the first copy listens on a local server in the user's
// runtime folder; a later copy connects, asks the first to come forward, and ends.
#include <QLocalSocket>
#include <QObject>
#include <QString>

class QLocalServer;

namespace orv::app {

inline constexpr const char* kSingleInstanceName = "ORVANTA_CHECKEXIST";

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& name = QString::fromLatin1(kSingleInstanceName),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now listens). False when another copy answered;
    // that copy has been asked to come forward (unless `forward` is false).
    bool Claim(bool forward = true);

    // The socket and the lock file that guards claiming it.
    const QString& SocketPath() const { return path_; }
    const QString& LockPath() const { return lockPath_; }

  signals:
    void comeForwardRequested();
    // A scheduled run hands its update over: `dir` is its program folder. The socket (owned by
    // the server) gets the answer lines; it is gone when the run gave up.
    void updateRequested(QLocalSocket* socket, const QString& dir);

  private:
    QString path_;
    QString lockPath_;
    QLocalServer* server_ = nullptr;
};

}  // namespace orv::app
