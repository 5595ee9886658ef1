#include "resources/web_socket_connection.h"

#include "resources/tls_trust_config.h"
#include "resources/web_socket_frame_writer.h"

#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

namespace {

constexpr quint16 kNormalClosure = 1000;
constexpr quint16 kGoingAway = 1001;
constexpr int kRetireGraceMs = 1000;
// How long a close we started waits for the peer's before the socket is dropped.
constexpr int kCloseWaitMs = 2000;
// Pongs are only owed while the peer reads what it is sent: past this backlog a ping is not
// answered, so a peer that pings and never reads cannot make the client hold its answers.
constexpr qint64 kMaxPongBacklogBytes = 64 * 1024;

} // namespace

WebSocketConnection::WebSocketConnection(qsizetype maxMessageBytes, QObject* parent)
    : QObject(parent), maxMessageBytes_(maxMessageBytes), reader_(maxMessageBytes) {}

WebSocketConnection::~WebSocketConnection() {
    // What was sent last (a DISCONNECT, a close frame) still reaches the peer.
    if (phase_ == Phase::Open)
        send(WebSocketFrameWriter::closeFrame(kGoingAway, newMask()));
    retire(socket_.data());
}

void WebSocketConnection::retire(QTcpSocket* socket) {
    if (!socket)
        return;
    socket->disconnect();
    socket->setParent(nullptr);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Closed once its pending bytes are written; never kept beyond the grace time.
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRetireGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

quint32 WebSocketConnection::newMask() {
    return QRandomGenerator::global()->generate();
}

void WebSocketConnection::open(const QUrl& url) {
    if (phase_ != Phase::Idle)
        return;
    phase_ = Phase::Connecting;
    handshake_ = std::make_unique<WebSocketHandshake>(url, WebSocketHandshake::newKey());
    if (handshake_->request().isEmpty()) {
        // Said from the event loop, as for any other failure, never from inside open().
        QTimer::singleShot(0, this, [this] {
            end(QStringLiteral("cannot open the address: %1").arg(handshake_->error()));
        });
        return;
    }
    const bool secure = url.scheme().compare(QStringLiteral("wss"), Qt::CaseInsensitive) == 0;
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    socket_ = socket;
    connect(socket, &QAbstractSocket::disconnected, this,
            [this] { end(QStringLiteral("the peer closed the connection")); });
    connect(socket, &QAbstractSocket::errorOccurred, this, &WebSocketConnection::onSocketError);
    connect(socket, &QIODevice::readyRead, this, &WebSocketConnection::onReadyRead);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // Verification stays on: the reasons are only kept for the log.
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            tlsErrors_ = TlsTrustConfig::describe(errors);
        });
        connect(tls, &QSslSocket::encrypted, this, &WebSocketConnection::onSocketConnected);
        tls->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, &WebSocketConnection::onSocketConnected);
        socket->connectToHost(url.host(), port);
    }
}

void WebSocketConnection::onSocketError() {
    if (!socket_)
        return;
    QString error = socket_->errorString();
    if (!tlsErrors_.isEmpty())
        error = QStringLiteral("TLS: %1").arg(tlsErrors_);
    else if (socket_->error() == QAbstractSocket::SslHandshakeFailedError)
        error = QStringLiteral("TLS: %1").arg(error);
    end(error);
}

void WebSocketConnection::onSocketConnected() {
    if (phase_ != Phase::Connecting || !socket_)
        return;
    phase_ = Phase::Handshaking;
    socket_->write(handshake_->request());
}

void WebSocketConnection::onReadyRead() {
    if (!socket_)
        return;
    const QByteArray bytes = socket_->readAll();
    if (phase_ == Phase::Handshaking) {
        switch (handshake_->feed(bytes)) {
        case WebSocketHandshake::Status::Incomplete:
            return;
        case WebSocketHandshake::Status::Refused:
            end(QStringLiteral("handshake refused: %1").arg(handshake_->error()));
            return;
        case WebSocketHandshake::Status::Accepted:
            break;
        }
        phase_ = Phase::Open;
        const QByteArray frames = handshake_->leftover();
        handshake_.reset();
        QPointer<WebSocketConnection> self(this);
        emit connected();
        if (self && !frames.isEmpty())
            readFrames(frames);
        return;
    }
    if (phase_ == Phase::Open || phase_ == Phase::Closing)
        readFrames(bytes);
}

void WebSocketConnection::readFrames(QByteArrayView bytes) {
    const QList<WebSocketFrameReader::Event> events = reader_.feed(bytes);
    // Pings that come together get one pong, for the last of them, once the batch is read.
    std::optional<QByteArray> ping;
    QPointer<WebSocketConnection> self(this);
    for (const WebSocketFrameReader::Event& event : events) {
        if (!self || phase_ == Phase::Ended)
            return;
        switch (event.kind) {
        case WebSocketFrameReader::Kind::Text:
        case WebSocketFrameReader::Kind::Binary:
            if (phase_ == Phase::Open)
                emit messageReceived(event.payload);
            break;
        case WebSocketFrameReader::Kind::Ping:
            ping = event.payload;
            break;
        case WebSocketFrameReader::Kind::Pong:
            emit pongReceived();
            break;
        case WebSocketFrameReader::Kind::Close:
            // Answer a close the peer started; a close we started is complete.
            if (phase_ == Phase::Open) {
                send(WebSocketFrameWriter::closeFrame(kNormalClosure, newMask()));
                end(QStringLiteral("the peer closed the WebSocket (code %1)").arg(event.closeCode));
            } else {
                end();
            }
            return;
        }
    }
    if (!self)
        return;
    if (ping && (phase_ == Phase::Open || phase_ == Phase::Closing) && socket_ &&
        socket_->bytesToWrite() < kMaxPongBacklogBytes)
        send(WebSocketFrameWriter::frame(WebSocketFrameWriter::Opcode::Pong, *ping, newMask()));
    if (reader_.failed()) {
        // A close we started already went out; a second one is not sent.
        if (phase_ == Phase::Open)
            send(WebSocketFrameWriter::closeFrame(reader_.errorCode(), newMask()));
        end(QStringLiteral("protocol error: %1").arg(reader_.errorText()));
    }
}

void WebSocketConnection::send(const QByteArray& frame) {
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(frame);
}

void WebSocketConnection::sendText(QByteArrayView utf8) {
    if (phase_ == Phase::Open)
        send(WebSocketFrameWriter::frame(WebSocketFrameWriter::Opcode::Text, utf8, newMask()));
}

void WebSocketConnection::ping() {
    if (phase_ == Phase::Open)
        send(WebSocketFrameWriter::frame(WebSocketFrameWriter::Opcode::Ping, {}, newMask()));
}

void WebSocketConnection::close() {
    if (phase_ == Phase::Open) {
        phase_ = Phase::Closing;
        send(WebSocketFrameWriter::closeFrame(kNormalClosure, newMask()));
        QTimer::singleShot(kCloseWaitMs, this, [this] {
            if (phase_ == Phase::Closing)
                abort();
        });
        return;
    }
    if (phase_ != Phase::Closing)
        abort();
}

void WebSocketConnection::abort() {
    if (QTcpSocket* socket = socket_.data()) {
        socket->disconnect(this);
        socket->abort();
    }
    end();
}

void WebSocketConnection::end(const QString& error) {
    if (phase_ == Phase::Ended || phase_ == Phase::Idle)
        return;
    // Once we started to close, how the peer ends it is no failure.
    if (phase_ != Phase::Closing)
        error_ = error;
    phase_ = Phase::Ended;
    // The socket may be the sender of the signal that brought us here: it is deleted later.
    retire(std::exchange(socket_, nullptr).data());
    emit disconnected();
}
