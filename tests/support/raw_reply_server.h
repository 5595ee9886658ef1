#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

// A loopback HTTP server whose every answer misbehaves in one way, for the client's bounds:
// - endless: a JSON array that never ends, written as fast as the client takes it;
// - sized: an envelope ({"status":"SUCCESS","msg":"ok","pad":"…"}) of exactly bodyBytes bytes,
//   written as the client takes it, so the server itself never holds more than a chunk; with
//   its length announced, or ended by closing the connection;
// - trickle: one byte of an envelope every intervalMs, for as long as the client listens.
// It answers as soon as a request's head has arrived, and counts what it wrote.
class RawReplyServer {
public:
    enum class Mode { endless, sized, trickle };

    static constexpr qint64 kChunkBytes = 64 * 1024;

    explicit RawReplyServer(Mode mode, qint64 bodyBytes = 0, int intervalMs = 1000,
                            bool announceLength = true)
        : mode_(mode), bodyBytes_(bodyBytes), intervalMs_(intervalMs),
          announceLength_(announceLength && mode != Mode::endless) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    // Body bytes handed to the sockets so far, over every connection.
    qint64 bodyBytesWritten() const { return written_; }
    int requests() const { return requests_; }
    // Connections the client closed (or that ended) so far.
    int closedConnections() const { return closed_; }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray head;
        qint64 position = 0; // body bytes written on this connection
        bool answering = false;
    };

    using Shared = std::shared_ptr<Connection>;

    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            const Shared connection = std::make_shared<Connection>();
            connection->socket = socket;
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, connection] { onRequestBytes(connection); });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [this, connection] { feed(connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++closed_;
                socket->deleteLater();
            });
        }
    }

    void onRequestBytes(const Shared& connection) {
        connection->head += connection->socket->readAll();
        if (connection->answering || !connection->head.contains("\r\n\r\n"))
            return;
        connection->answering = true;
        ++requests_;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (announceLength_)
            head += "Content-Length: " + QByteArray::number(bodyLength()) + "\r\n";
        else
            head += "Connection: close\r\n";
        connection->socket->write(head + "\r\n");
        if (mode_ == Mode::trickle) {
            auto* timer = new QTimer(connection->socket);
            QObject::connect(timer, &QTimer::timeout, connection->socket,
                             [this, connection] { write(connection, 1); });
            timer->start(intervalMs_);
            return;
        }
        feed(connection);
    }

    // Keeps about one chunk queued on the socket while the client reads.
    void feed(const Shared& connection) {
        if (mode_ == Mode::trickle || !connection->answering || !connection->socket)
            return;
        if (connection->socket->bytesToWrite() < kChunkBytes)
            write(connection, kChunkBytes);
    }

    void write(const Shared& connection, qint64 count) {
        QTcpSocket* socket = connection->socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (mode_ != Mode::endless)
            count = std::min(count, bodyLength() - connection->position);
        if (count <= 0)
            return;
        const QByteArray bytes = bodyBytes(connection->position, count);
        connection->position += bytes.size();
        written_ += bytes.size();
        socket->write(bytes);
        // A body without a length ends with the connection.
        if (!announceLength_ && mode_ != Mode::endless && connection->position == bodyLength())
            socket->disconnectFromHost();
    }

    qint64 bodyLength() const {
        return mode_ == Mode::trickle ? std::max<qint64>(bodyBytes_, 1'000'000) : bodyBytes_;
    }

    // Bytes [from, from + count) of the body, made up as they are written.
    QByteArray bodyBytes(qint64 from, qint64 count) const {
        if (mode_ == Mode::endless) {
            // "[0,0,0,…": odd positions hold a 0, even ones (but the first) a comma.
            QByteArray bytes(count, '0');
            char* data = bytes.data();
            for (qint64 i = 0; i < count; ++i) {
                const qint64 at = from + i;
                if (at == 0)
                    data[i] = '[';
                else if (at % 2 == 0)
                    data[i] = ',';
            }
            return bytes;
        }
        static const QByteArray opening = R"({"status":"SUCCESS","msg":"ok","pad":")";
        static const QByteArray closing = "\"}";
        const qint64 length = bodyLength();
        QByteArray bytes(count, 'x');
        char* data = bytes.data();
        for (qint64 at = from; at < std::min<qint64>(from + count, opening.size()); ++at)
            data[at - from] = opening.at(at);
        for (qint64 at = std::max(from, length - closing.size()); at < from + count; ++at)
            data[at - from] = closing.at(at - (length - closing.size()));
        return bytes;
    }

    QTcpServer server_;
    Mode mode_;
    qint64 bodyBytes_;
    int intervalMs_;
    bool announceLength_;
    qint64 written_ = 0;
    int requests_ = 0;
    int closed_ = 0;
};
