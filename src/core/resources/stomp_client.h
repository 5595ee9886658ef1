#pragma once

#include "stomp_frame.h"
#include "stomp_frame_parser.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QTimer;
class WebSocketConnection;

// A small STOMP client over one WebSocket, for the pumps' live feed.
//
// Strict in what it sends: CONNECT carries only accept-version, host and heart-beat (no
// credentials, no extra upgrade headers); SUBSCRIBE carries only destination and the id this
// client assigns. Liberal in what it accepts: any of the 1.0/1.1/1.2 CONNECTED forms, MESSAGE
// frames with or without message-id or content-length, frames split over or packed into
// WebSocket messages, LF or CRLF line ends, destinations rewritten by the broker (a MESSAGE is
// delivered by the subscription it names). An ERROR frame is logged and otherwise ignored.
//
// While active, a lost connection is retried after the reconnect delay, forever; subscriptions
// are sent again after every CONNECTED because the broker replays nothing. A peer that goes
// silent for twice the agreed heart-beat, or never answers CONNECT within the connect time-out,
// is dropped at once (a frozen peer never answers a polite close) and retried the same way. A
// broker that declines heart-beats is pinged over the WebSocket at the interval asked for
// them, and is dropped when neither a pong nor anything else came for twice that interval. A
// frame longer than maxFrameBytes (one that never ends, too) drops the connection as well.
// Why a connection failed (refused, TLS, silent, ...) is logged once until it changes.
// After deactivate() nothing more is emitted, not even for frames already received.
class StompClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        int reconnectDelayMs = 5'000;
        int outgoingHeartBeatMs = 5'000; // what we offer to send; 0 = never
        // What we ask the broker for; 0 = never. A broker that declines is pinged this often.
        int incomingHeartBeatMs = 5'000;
        int connectTimeoutMs = 10'000; // from opening the socket to CONNECTED
        qsizetype maxFrameBytes = StompFrameParser::kDefaultMaxBufferedBytes;
    };

    explicit StompClient(QObject* parent = nullptr);
    explicit StompClient(const Options& options, QObject* parent = nullptr);
    ~StompClient() override;

    // Connects to url (ws:// or wss://) and keeps reconnecting until deactivate(). Activating
    // an active client drops its current connection and starts over with the new url.
    void activate(const QUrl& url);
    // Closes the connection; no reconnection and no further signals afterwards.
    void deactivate();

    // Remembers the subscription and sends it now if connected, and after every CONNECTED.
    // Returns the subscription id; subscribing twice to a destination returns the same id.
    QString subscribe(const QString& destination);

    bool isActive() const { return active_; }
    // Whether the current connection has received its CONNECTED frame.
    bool isConnected() const { return stompConnected_; }
    // The heart-beat intervals agreed with the broker on the current connection (0 = none).
    int negotiatedOutgoingMs() const { return outgoingMs_; }
    int negotiatedIncomingMs() const { return incomingMs_; }
    // Whether the current connection keeps its liveness with WebSocket pings.
    bool isPinging() const;
    // Why the last connection or attempt ended; empty once connected again.
    QString lastFailure() const { return lastFailure_; }

signals:
    void connected();
    // A connection that had its CONNECTED is over (a reconnection follows while active).
    void disconnected();
    // An attempt ended before its CONNECTED (refused, TLS, no answer, ...).
    void connectionFailed();
    // A MESSAGE for one of our subscriptions. destination is the destination as subscribed: the
    // subscription the frame's "subscription" header names decides, whatever destination the
    // broker wrote in the frame; only a frame without that header goes by its "destination".
    // Frames naming a subscription that is not ours are dropped.
    void message(const QString& destination, const QByteArray& body);

private:
    struct Subscription {
        QString id;
        QString destination;
    };

    void openSocket();
    // Detaches the current socket and stops the connection's timers. A polite close says
    // DISCONNECT and closes the WebSocket; otherwise the socket is aborted.
    void closeSocket(bool polite);
    // The connection is over (closed by the peer, timed out, silent or flooding): abort, then
    // retry. reason says why, for the log.
    void dropConnection(const QString& reason);
    void noteFailure(const QString& reason);
    // Something arrived: the peer is alive for another allowance.
    void noteAlive();
    void onSocketGone(WebSocketConnection* socket);
    void onData(WebSocketConnection* socket, const QByteArray& bytes);
    void handleFrame(const StompFrame& frame);
    void onConnectedFrame(const StompFrame& frame);
    std::optional<QString> subscribedDestination(const StompFrame& frame) const;
    void sendFrame(const StompFrame& frame);
    void sendSubscribe(const Subscription& subscription);
    void sendHeartBeat();

    Options options_;
    QUrl url_;
    bool active_ = false;
    bool stompConnected_ = false;
    WebSocketConnection* socket_ = nullptr; // the current connection attempt or connection
    StompFrameParser parser_;
    QList<Subscription> subscriptions_;
    int nextSubscriptionId_ = 0;
    int outgoingMs_ = 0;
    int incomingMs_ = 0;
    int silenceAllowanceMs_ = 0; // how long the peer may stay silent; 0 = unwatched
    QString lastFailure_;
    QTimer* reconnectTimer_ = nullptr;
    QTimer* connectTimer_ = nullptr;
    QTimer* heartBeatOutTimer_ = nullptr;
    QTimer* heartBeatInTimer_ = nullptr;
    QTimer* pingTimer_ = nullptr;
};
