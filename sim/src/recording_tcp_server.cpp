#include "recording_tcp_server.h"

#include <QTcpSocket>
#include <QVariant>

namespace {
// Kept on the socket itself so the copy lives and dies with the connection.
constexpr char kReceivedProperty[] = "varkoSimReceived";
} // namespace

RecordingTcpServer::RecordingTcpServer(QObject* parent) : QTcpServer(parent) {}

QByteArray RecordingTcpServer::takeReceived(QTcpSocket* socket) {
    const QByteArray received = socket->property(kReceivedProperty).toByteArray();
    socket->setProperty(kReceivedProperty, QVariant());
    return received;
}

void RecordingTcpServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer sees the socket, so this runs first on every readyRead and
    // can peek at the bytes that layer is about to consume. Peeking does not disturb its reads.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const QByteArray fresh = socket->peek(socket->bytesAvailable());
        socket->setProperty(kReceivedProperty,
                            socket->property(kReceivedProperty).toByteArray() + fresh);
    });
    addPendingConnection(socket);
}
