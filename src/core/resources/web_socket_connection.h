#pragma once

#include "web_socket_frame_reader.h"
#include "web_socket_handshake.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QTcpSocket;

// One WebSocket client connection (ws:// over TCP, wss:// over TLS with the peer verified),
// for the live feed. It answers pings and the peer's close, and ends the connection on any
// protocol error, with the close code that names it. The TLS support of the network library is
// only set up for wss://: a plain feed never loads it.
//
// After open(), disconnected() is emitted exactly once, whatever ends the attempt: a refused
// handshake, a lost socket, a TLS refusal, a protocol error, the peer's close or
// close()/abort(); errorString() then says why, for the log. A listener may delete the
// connection from any of its signals (with deleteLater()).
class WebSocketConnection : public QObject {
    Q_OBJECT
public:
    explicit WebSocketConnection(
        qsizetype maxMessageBytes = WebSocketFrameReader::kDefaultMaxMessageBytes,
        QObject* parent = nullptr);
    ~WebSocketConnection() override;

    void open(const QUrl& url);
    // Whether the handshake is done and neither side has started to close.
    bool isOpen() const { return phase_ == Phase::Open; }
    // Sends one text message (UTF-8). Nothing is sent unless the connection is open.
    void sendText(QByteArrayView utf8);
    // Starts the closing handshake; the connection ends with the peer's close, its socket, or
    // when the peer has not answered within two seconds.
    void close();
    // Ends the connection at once.
    void abort();
    // Sends a ping; a live peer answers it with a pong. Nothing is sent unless the connection is
    // open.
    void ping();

    // Why the connection ended, when the peer, the network or TLS ended it (a refused
    // certificate reads "TLS: " and the reasons); empty while it lasts and after close()/abort().
    QString errorString() const { return error_; }

signals:
    void connected();
    // A whole message, text (checked to be UTF-8) or binary.
    void messageReceived(const QByteArray& bytes);
    // The answer to a ping (or an unasked pong, which also shows the peer alive).
    void pongReceived();
    void disconnected();

private:
    enum class Phase { Idle, Connecting, Handshaking, Open, Closing, Ended };

    void onSocketConnected();
    void onReadyRead();
    void readFrames(QByteArrayView bytes);
    void send(const QByteArray& frame);
    // Ends the connection, saying why (empty when we ended it).
    void end(const QString& error = QString());
    void onSocketError();
    // Lets the socket finish writing and close on its own, detached from this connection.
    static void retire(QTcpSocket* socket);
    static quint32 newMask();

    qsizetype maxMessageBytes_;
    Phase phase_ = Phase::Idle;
    QPointer<QTcpSocket> socket_;
    std::unique_ptr<WebSocketHandshake> handshake_;
    WebSocketFrameReader reader_;
    QString tlsErrors_; // the reasons a TLS peer was refused, until the socket reports it
    QString error_;
};
