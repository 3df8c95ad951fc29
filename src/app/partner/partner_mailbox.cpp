#include "app/partner/partner_mailbox.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "app/partner/user_mailbox_path.h"

namespace orv::app {

PartnerMailbox::PartnerMailbox(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &PartnerMailbox::Accept);
}

bool PartnerMailbox::Listen(const QString& name) {
    const QString path = UserMailboxPath(name);
    // A socket file left by a crashed run would block the name; one instance runs at a time.
    QLocalServer::removeServer(path);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    path_ = path;
    return server_->listen(path);
}

namespace {
// One partner's connection: what it sent so far, and its silence timer. Owned by the socket.
struct Connection : QObject {
    explicit Connection(QObject* socket) : QObject(socket), idle(this) {}
    QByteArray buffer;
    QTimer idle;
    bool dropped = false;
};
}  // namespace

void PartnerMailbox::Accept() {
    // Every connection is taken at once, reading no more than a bounded piece ahead. Over the
    // cap it waits, its message kept, until a place is free: closing it would lose a message
    // its sender believes delivered. When too many wait, the mailbox stops listening, so that
    // a further sender fails to connect and knows.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(kReadAheadBytes);
        waiting_.push_back(socket);
    }
    if (waiting_.size() >= kMaxWaiting && server_->isListening())
        server_->close();
    while (open_ < kMaxConnections && !waiting_.empty()) {
        QLocalSocket* socket = waiting_.front();
        waiting_.pop_front();
        Serve(socket);
    }
    if (waiting_.size() < kMaxWaiting && !server_->isListening() && !path_.isEmpty()) {
        QLocalServer::removeServer(path_);
        server_->listen(path_);
    }
}

void PartnerMailbox::Serve(QLocalSocket* socket) {
    ++open_;
    auto* c = new Connection(socket);
    c->idle.setSingleShot(true);
    c->idle.setInterval(idleMs_);
    // Drops what the connection holds; its end then delivers nothing.
    auto drop = [this, socket, c] {
        if (c->dropped)
            return;
        c->dropped = true;
        buffered_ -= c->buffer.size();
        c->buffer = QByteArray();
        socket->abort();
    };
    connect(&c->idle, &QTimer::timeout, socket, drop);
    auto read = [this, socket, c, drop] {
        if (c->dropped) {
            socket->readAll();
            return;
        }
        c->idle.start();
        const qint64 size = socket->bytesAvailable();
        if (c->buffer.size() + size > kMaxMessageBytes || buffered_ + size > kMaxBufferedBytes) {
            drop();
            return;
        }
        const QByteArray piece = socket->readAll();
        buffered_ += piece.size();
        c->buffer.append(piece);
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    auto end = [this, socket, c] {
        c->idle.stop();
        if (!c->dropped) {
            c->dropped = true;
            buffered_ -= c->buffer.size();
            const QByteArray rest = socket->readAll();
            if (c->buffer.size() + rest.size() <= kMaxMessageBytes) {
                c->buffer.append(rest);
                emit messageArrived(c->buffer);
            }
            c->buffer = QByteArray();
        }
        --open_;
        socket->deleteLater();
        // A place is free: the next waiting connection is taken.
        QTimer::singleShot(0, this, &PartnerMailbox::Accept);
    };
    connect(socket, &QLocalSocket::disconnected, this, end);
    c->idle.start();
    // A connection that waited may have sent its message, and even ended, meanwhile.
    if (socket->bytesAvailable() > 0)
        read();
    if (socket->state() == QLocalSocket::UnconnectedState)
        end();
}

void SendToMailbox(const QString& name, const QByteArray& bytes) {
    auto* socket = new QLocalSocket;
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket,
                     [socket](QLocalSocket::LocalSocketError) { socket->deleteLater(); });
    socket->connectToServer(UserMailboxPath(name));
}

}  // namespace orv::app
