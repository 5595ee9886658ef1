/*
 * Accepts WebSocket clients on a loopback port and pairs each with its own outbound socket to the
 * target port, copying bytes both ways until freeze() sets the one flag all pairs share. Sockets
 * hang below the server as its children, so they go when the relay does.
 */
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A TCP relay to a local port that can freeze: from then on it passes nothing either way while
// keeping both connections open, as a frozen broker or a dead network path does.
class FreezableRelay {
public:
    explicit FreezableRelay(quint16 target) : target_(target) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* inbound = server_.nextPendingConnection())
                relay(inbound);
        });
        // Port 0 lets the system pick a free port, which url() then reports.
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server_.serverPort()));
    }
    void freeze() { frozen_ = true; }

private:
    void relay(QTcpSocket* inbound) {
        inbound->setParent(&server_);
        auto* outbound = new QTcpSocket(inbound);
        const auto pass = [this](QTcpSocket* from, QTcpSocket* to) {
            // Read even when frozen, so bytes arriving then are discarded rather than kept for
            // later.
            const QByteArray bytes = from->readAll();
            if (!frozen_ && to->state() == QAbstractSocket::ConnectedState)
                to->write(bytes);
        };
        // Bytes that come before the outbound side connects stay buffered in inbound, because
        // pass() would read and lose them; the connected handler below forwards them.
        QObject::connect(inbound, &QIODevice::readyRead, inbound, [=] {
            if (outbound->state() == QAbstractSocket::ConnectedState)
                pass(inbound, outbound);
        });
        QObject::connect(outbound, &QAbstractSocket::connected, inbound,
                         [=] { pass(inbound, outbound); });
        QObject::connect(outbound, &QIODevice::readyRead, inbound,
                         [=] { pass(outbound, inbound); });
        QObject::connect(inbound, &QAbstractSocket::disconnected, inbound, &QObject::deleteLater);
        QObject::connect(outbound, &QAbstractSocket::disconnected, inbound,
                         [inbound] { inbound->disconnectFromHost(); });
        outbound->connectToHost(QHostAddress::LocalHost, target_);
    }

    quint16 target_;
    bool frozen_ = false;
    QTcpServer server_;
};
