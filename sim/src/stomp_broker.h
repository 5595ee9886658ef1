#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class QTimer;
class QWebSocket;
class QWebSocketServer;

// The station's live feed: a STOMP 1.2 broker over WebSocket on 127.0.0.1, for any number of
// clients. It answers CONNECT with CONNECTED (heart-beats negotiated and kept both ways),
// handles SUBSCRIBE / UNSUBSCRIBE by id and DISCONNECT with its receipt, and delivers
// publish() to every matching subscription as a JSON MESSAGE. A client that breaks the
// protocol gets an ERROR frame and is closed, as a real broker would.
//
// Test hooks: stop() and start() again on the same port (clients see the broker go away and
// come back), setSilent() (a frozen broker: reads and records, sends nothing at all, not even
// heart-beats or CONNECTED), the CONNECT count and a log of every frame received.
class StompBroker : public QObject {
    Q_OBJECT
public:
    struct ReceivedFrame {
        QString command;
        QList<QPair<QString, QString>> headers; // in the order received, unescaped
        QByteArray body;

        // The first occurrence of a header, as the protocol reads repeated headers.
        std::optional<QString> header(const QString& name) const;
    };

    explicit StompBroker(QObject* parent = nullptr);
    ~StompBroker() override;

    // Listens on 127.0.0.1 (port 0 picks a free one). False, with a warning, when already
    // listening or the port cannot be bound.
    bool start(quint16 port = 0);
    // Stops listening and drops every client at once.
    void stop();
    bool isListening() const;
    quint16 port() const;
    QString url() const; // "ws://127.0.0.1:<port>/ws"

    // What this broker offers in its heart-beat negotiation (send, receive), in milliseconds;
    // 0 declines that direction. Applies to connections made afterwards.
    void setHeartBeat(int sendMs, int receiveMs);

    // Sends a MESSAGE to every subscription on destination; returns how many were sent.
    int publish(const QString& destination, const QByteArray& body);
    // Sends bytes as they are, as one WebSocket text message, to every connected client (for
    // odd framings a real broker might produce).
    void sendRaw(const QByteArray& bytes);

    void setSilent(bool silent);

    int connectCount() const { return connectCount_; }
    const QList<ReceivedFrame>& receivedFrames() const { return received_; }
    // Heart-beat line ends received from clients.
    int receivedHeartBeats() const { return receivedHeartBeats_; }
    // Clients past CONNECTED, and their subscriptions to a destination.
    int sessionCount() const;
    int subscriptionCount(const QString& destination) const;
    // The WebSocket upgrade request headers of the latest connection, in order.
    QList<QPair<QByteArray, QByteArray>> lastHandshakeHeaders() const { return lastHandshake_; }

private:
    struct Session {
        QString id;
        QByteArray buffer;
        bool connected = false;
        QMap<QString, QString> subscriptions; // subscription id -> destination
        int incomingMs = 0;
        QTimer* heartBeatOut = nullptr; // owned by the socket
        QTimer* heartBeatIn = nullptr;  // owned by the socket
    };

    void onNewConnection();
    void onData(QWebSocket* socket, const QByteArray& bytes);
    // False when the session was closed while handling the frame.
    bool handleFrame(QWebSocket* socket, const ReceivedFrame& frame);
    void handleConnect(QWebSocket* socket, const ReceivedFrame& frame);
    void sendFrame(QWebSocket* socket, const QByteArray& frame);
    void sendReceiptIfAsked(QWebSocket* socket, const ReceivedFrame& frame);
    // Sends an ERROR and closes the connection.
    void refuse(QWebSocket* socket, const QString& message);
    // Forgets the client and closes its connection, politely unless abort is set.
    void removeSession(QWebSocket* socket, bool abort = false);

    QWebSocketServer* server_ = nullptr;
    QHash<QWebSocket*, Session> sessions_;
    QList<ReceivedFrame> received_;
    QList<QPair<QByteArray, QByteArray>> lastHandshake_;
    int heartBeatSendMs_ = 5'000;
    int heartBeatReceiveMs_ = 5'000;
    bool silent_ = false;
    int connectCount_ = 0;
    int receivedHeartBeats_ = 0;
    int nextSessionId_ = 1;
    qint64 nextMessageId_ = 1;
};
