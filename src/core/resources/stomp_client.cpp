#include "stomp_client.h"

#include "web_socket_connection.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A politely closed socket that gets no answer to its close is aborted after this long.
constexpr int kCloseGraceMs = 2'000;
// Keeps twice an interval within what a QTimer can hold.
constexpr qint64 kMaxIntervalMs = std::numeric_limits<int>::max() / 2;

struct HeartBeat {
    qint64 send = 0;
    qint64 receive = 0;
};

// "sx,sy"; anything unreadable counts as no heart-beat at all.
HeartBeat parseHeartBeat(const std::optional<QString>& text) {
    if (!text)
        return {};
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    bool sendOk = false;
    bool receiveOk = false;
    const qint64 send = parts.at(0).trimmed().toLongLong(&sendOk);
    const qint64 receive = parts.at(1).trimmed().toLongLong(&receiveOk);
    if (!sendOk || !receiveOk || send < 0 || receive < 0)
        return {};
    return {std::min(send, kMaxIntervalMs), std::min(receive, kMaxIntervalMs)};
}

// Both sides must want a direction for it to be used; then the slower of the two wins.
int agreedInterval(qint64 ours, qint64 theirs) {
    if (ours <= 0 || theirs <= 0)
        return 0;
    return int(std::min(std::max(ours, theirs), kMaxIntervalMs));
}

} // namespace

StompClient::StompClient(QObject* parent) : StompClient(Options{}, parent) {}

StompClient::StompClient(const Options& options, QObject* parent)
    : QObject(parent), options_(options), parser_(options.maxFrameBytes),
      reconnectTimer_(new QTimer(this)), connectTimer_(new QTimer(this)),
      heartBeatOutTimer_(new QTimer(this)), heartBeatInTimer_(new QTimer(this)),
      pingTimer_(new QTimer(this)) {
    reconnectTimer_->setSingleShot(true);
    connectTimer_->setSingleShot(true);
    heartBeatInTimer_->setSingleShot(true);
    connect(reconnectTimer_, &QTimer::timeout, this, [this] {
        if (active_ && !socket_)
            openSocket();
    });
    connect(connectTimer_, &QTimer::timeout, this, [this] {
        dropConnection(QStringLiteral("no CONNECTED within %1 ms").arg(options_.connectTimeoutMs));
    });
    connect(heartBeatInTimer_, &QTimer::timeout, this, [this] {
        dropConnection(
            QStringLiteral("nothing received for %1 ms%2")
                .arg(silenceAllowanceMs_)
                .arg(incomingMs_ > 0 ? QString() : QStringLiteral(", pings unanswered")));
    });
    connect(heartBeatOutTimer_, &QTimer::timeout, this, &StompClient::sendHeartBeat);
    connect(pingTimer_, &QTimer::timeout, this, [this] {
        if (socket_ && stompConnected_)
            socket_->ping();
    });
}

StompClient::~StompClient() {
    active_ = false;
    if (WebSocketConnection* socket = std::exchange(socket_, nullptr)) {
        // A listener may delete us from inside this socket's own signal: the socket must
        // outlive that call, so it is detached and left to the event loop rather than deleted
        // with its parent.
        socket->disconnect(this);
        socket->setParent(nullptr);
        socket->close();
        socket->deleteLater();
    }
}

bool StompClient::isPinging() const {
    return pingTimer_->isActive();
}

void StompClient::activate(const QUrl& url) {
    closeSocket(true);
    reconnectTimer_->stop();
    active_ = true;
    url_ = url;
    openSocket();
}

void StompClient::deactivate() {
    active_ = false;
    reconnectTimer_->stop();
    closeSocket(true);
}

QString StompClient::subscribe(const QString& destination) {
    for (const Subscription& existing : std::as_const(subscriptions_)) {
        if (existing.destination == destination)
            return existing.id;
    }
    Subscription subscription{QStringLiteral("sub-%1").arg(nextSubscriptionId_++), destination};
    subscriptions_.append(subscription);
    if (stompConnected_)
        sendSubscribe(subscription);
    return subscription.id;
}

void StompClient::openSocket() {
    auto* socket = new WebSocketConnection(options_.maxFrameBytes, this);
    socket_ = socket;
    parser_.reset();
    parser_.setHeaderEscaping(true);

    connect(socket, &WebSocketConnection::connected, this, [this, socket] {
        if (socket != socket_)
            return;
        StompFrame frame(QStringLiteral("CONNECT"));
        frame.addHeader(QStringLiteral("accept-version"), QStringLiteral("1.0,1.1,1.2"));
        if (!url_.host().isEmpty())
            frame.addHeader(QStringLiteral("host"), url_.host());
        frame.addHeader(QStringLiteral("heart-beat"),
                        QStringLiteral("%1,%2")
                            .arg(std::max(options_.outgoingHeartBeatMs, 0))
                            .arg(std::max(options_.incomingHeartBeatMs, 0)));
        sendFrame(frame);
    });
    connect(socket, &WebSocketConnection::disconnected, this,
            [this, socket] { onSocketGone(socket); });
    connect(socket, &WebSocketConnection::messageReceived, this,
            [this, socket](const QByteArray& bytes) { onData(socket, bytes); });
    connect(socket, &WebSocketConnection::pongReceived, this, [this, socket] {
        if (socket == socket_)
            noteAlive();
    });

    // Bounds the whole attempt: TCP connect, WebSocket handshake and the CONNECTED answer.
    connectTimer_->start(std::max(options_.connectTimeoutMs, 0));
    socket->open(url_);
}

void StompClient::closeSocket(bool polite) {
    connectTimer_->stop();
    heartBeatOutTimer_->stop();
    heartBeatInTimer_->stop();
    pingTimer_->stop();
    outgoingMs_ = 0;
    incomingMs_ = 0;
    silenceAllowanceMs_ = 0;
    const bool wasStompConnected = std::exchange(stompConnected_, false);
    WebSocketConnection* socket = std::exchange(socket_, nullptr);
    if (!socket)
        return;
    socket->disconnect(this);
    if (polite && socket->isOpen()) {
        if (wasStompConnected)
            socket->sendText(StompFrame(QStringLiteral("DISCONNECT")).serialize());
        connect(socket, &WebSocketConnection::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->close();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void StompClient::dropConnection(const QString& reason) {
    const bool wasStompConnected = stompConnected_;
    closeSocket(false);
    if (active_)
        reconnectTimer_->start(std::max(options_.reconnectDelayMs, 0));
    noteFailure(reason);
    if (wasStompConnected) {
        qInfo("Live feed: connection lost; trying again in %d ms", options_.reconnectDelayMs);
        emit disconnected();
    } else {
        emit connectionFailed();
    }
}

void StompClient::noteFailure(const QString& reason) {
    // A feed that stays down is retried every few seconds: its reason is told once.
    if (reason == lastFailure_)
        return;
    lastFailure_ = reason;
    qWarning().noquote() << "STOMP: the feed at" << url_.toDisplayString(QUrl::RemoveUserInfo)
                         << "is down:" << reason;
}

void StompClient::noteAlive() {
    if (silenceAllowanceMs_ > 0)
        heartBeatInTimer_->start(silenceAllowanceMs_);
}

void StompClient::onSocketGone(WebSocketConnection* socket) {
    if (socket != socket_)
        return;
    const QString reason = socket->errorString();
    dropConnection(reason.isEmpty() ? QStringLiteral("the connection ended") : reason);
}

void StompClient::onData(WebSocketConnection* socket, const QByteArray& bytes) {
    if (socket != socket_)
        return;
    // Anything at all proves the peer alive, heart-beat or frame.
    noteAlive();
    const QList<StompFrame> frames = parser_.feed(bytes);
    QPointer<StompClient> self(this);
    for (const StompFrame& frame : frames) {
        handleFrame(frame);
        // A listener may have deactivated, re-activated or deleted us.
        if (!self || socket_ != socket)
            return;
    }
    if (parser_.failed())
        dropConnection(QStringLiteral("a frame longer than %1 bytes").arg(parser_.maxFrameBytes()));
}

void StompClient::handleFrame(const StompFrame& frame) {
    const QString& command = frame.command();
    if (command == QLatin1String("CONNECTED")) {
        if (!stompConnected_)
            onConnectedFrame(frame);
    } else if (command == QLatin1String("MESSAGE")) {
        if (!stompConnected_)
            return;
        if (const std::optional<QString> destination = subscribedDestination(frame))
            emit message(*destination, frame.body());
    } else if (command == QLatin1String("ERROR")) {
        // Some brokers keep the connection open after an ERROR; the connection's own fate
        // (close, silence) decides what happens next.
        const QString text = frame.header(QStringLiteral("message")).value_or(QString());
        qDebug().noquote() << "STOMP: the broker reported an error:" << text.left(200);
    }
    // RECEIPT and anything else: nothing to do.
}

std::optional<QString> StompClient::subscribedDestination(const StompFrame& frame) const {
    // The subscription id is what ties a message to the listener that asked for it: brokers may
    // deliver under another destination than the one subscribed (a prefix, a queue of their
    // own), and only a broker that names no subscription leaves the destination to go by.
    const std::optional<QString> id = frame.header(QStringLiteral("subscription"));
    if (!id)
        return frame.header(QStringLiteral("destination"));
    for (const Subscription& subscription : std::as_const(subscriptions_)) {
        if (subscription.id == *id)
            return subscription.destination;
    }
    // Not a subscription of ours.
    return std::nullopt;
}

void StompClient::onConnectedFrame(const StompFrame& frame) {
    stompConnected_ = true;
    connectTimer_->stop();
    // Without a version header the broker speaks 1.0, which has no header escaping.
    const QString version = frame.header(QStringLiteral("version")).value_or(QString()).trimmed();
    parser_.setHeaderEscaping(!version.isEmpty() && version != QLatin1String("1.0"));

    const HeartBeat theirs = parseHeartBeat(frame.header(QStringLiteral("heart-beat")));
    outgoingMs_ = agreedInterval(options_.outgoingHeartBeatMs, theirs.receive);
    incomingMs_ = agreedInterval(options_.incomingHeartBeatMs, theirs.send);
    if (outgoingMs_ > 0)
        heartBeatOutTimer_->start(outgoingMs_);
    // Without the broker's heart-beats, pongs tell that it is still there.
    const int watchMs =
        incomingMs_ > 0
            ? incomingMs_
            : int(std::min<qint64>(std::max(options_.incomingHeartBeatMs, 0), kMaxIntervalMs));
    if (incomingMs_ == 0 && watchMs > 0)
        pingTimer_->start(watchMs);
    silenceAllowanceMs_ = 2 * watchMs;
    noteAlive();
    if (!lastFailure_.isEmpty()) {
        qInfo().noquote() << "STOMP: the feed at" << url_.toDisplayString(QUrl::RemoveUserInfo)
                          << "is live again";
        lastFailure_.clear();
    }

    for (const Subscription& subscription : std::as_const(subscriptions_))
        sendSubscribe(subscription);
    qInfo("Live feed: connected (heart-beats %d ms out, %d ms in)", outgoingMs_, incomingMs_);
    emit connected();
}

void StompClient::sendFrame(const StompFrame& frame) {
    if (!socket_)
        return;
    socket_->sendText(frame.serialize());
    // A frame counts as a heart-beat: the next EOL is due one interval after it.
    if (outgoingMs_ > 0)
        heartBeatOutTimer_->start(outgoingMs_);
}

void StompClient::sendSubscribe(const Subscription& subscription) {
    sendFrame(StompFrame(QStringLiteral("SUBSCRIBE"),
                         {{QStringLiteral("destination"), subscription.destination},
                          {QStringLiteral("id"), subscription.id}}));
}

void StompClient::sendHeartBeat() {
    if (socket_ && stompConnected_)
        socket_->sendText("\n");
}
