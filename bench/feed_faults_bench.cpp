// How the live feed's client copes with two faulty brokers, with the terminal's own timings:
// - a frame that never ends, sent as whole 64 KB WebSocket messages as fast as the client reads
//   them: how much is read, and for how long, before the connection is dropped;
// - a broker that declines heart-beats (0,0) and then freezes (a relay in front of it stops
//   passing bytes, the TCP connection stays open): how long until the client notices, for several
//   moments of the freeze within the ping interval.
// Usage: feed_faults_bench [--freezes N] (default 3; each takes up to the 10 s allowance).
#include "freezable_relay.h"
#include "resources/stomp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kConnected = QStringLiteral("CONNECTED\nversion:1.2\nheart-beat:0,0\n\n") + QChar(0);

// A broker that answers CONNECT and nothing else (QWebSocket answers pings by itself).
class Broker {
public:
    Broker() : server_(QStringLiteral("broker"), QWebSocketServer::NonSecureMode) {
        QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                current = socket;
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [socket](const QString& text) {
                                     if (text.startsWith(QLatin1String("CONNECT\n")))
                                         socket->sendTextMessage(kConnected);
                                 });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server_.serverPort(); }
    QPointer<QWebSocket> current;

private:
    QWebSocketServer server_;
};

// Runs the event loop until done() or the time-out; false on time-out.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

void endlessFrame() {
    Broker broker;
    StompClient client; // the terminal's own timings and bound
    bool connected = false;
    bool dropped = false;
    QObject::connect(&client, &StompClient::connected, [&] { connected = true; });
    QObject::connect(&client, &StompClient::disconnected, [&] { dropped = true; });
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(broker.port())));
    if (!runUntil([&] { return connected; }, 5000)) {
        std::printf("endless frame: no connection\n");
        return;
    }
    QPointer<QWebSocket> peer = broker.current;
    const QString piece(64 * 1024, QLatin1Char('x'));
    peer->sendTextMessage(QStringLiteral("MESSAGE\ndestination:/data/pumps\n\n"));
    qint64 sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [&] {
        if (peer && peer->state() == QAbstractSocket::ConnectedState &&
            peer->bytesToWrite() < 1024 * 1024)
            sent += peer->sendTextMessage(piece);
    });
    flood.start(0);
    const bool done = runUntil([&] { return dropped; }, 60'000);
    flood.stop();
    std::printf("endless frame (bound %lld bytes): %s after %.1f MB sent in %lld ms\n",
                qlonglong(StompClient::Options().maxFrameBytes),
                done ? "connection dropped" : "NOT dropped", double(sent) / (1024.0 * 1024.0),
                qlonglong(clock.elapsed()));
}

void frozenBroker(int trial, int trials) {
    Broker broker;
    FreezableRelay relay(broker.port());
    StompClient client;
    bool connected = false;
    bool dropped = false;
    QObject::connect(&client, &StompClient::connected, [&] { connected = true; });
    QObject::connect(&client, &StompClient::disconnected, [&] { dropped = true; });
    client.activate(relay.url());
    if (!runUntil([&] { return connected; }, 5000)) {
        std::printf("frozen broker: no connection\n");
        return;
    }
    // Freezes at a different moment of the ping interval each time.
    const int pingMs = StompClient::Options().incomingHeartBeatMs;
    const int offsetMs = pingMs * trial / trials;
    runUntil([] { return false; }, pingMs + offsetMs);
    const bool pinging = client.isPinging();
    relay.freeze();
    QElapsedTimer clock;
    clock.start();
    const bool done = runUntil([&] { return dropped; }, 4 * pingMs);
    std::printf("frozen 0,0 broker (pings %s, frozen %d ms after a pong): %s after %lld ms\n",
                pinging ? "on" : "off", offsetMs, done ? "dropped" : "NOT dropped",
                qlonglong(clock.elapsed()));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int freezes = 3;
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--freezes"));
    if (at >= 0 && at + 1 < arguments.size())
        freezes = std::max(1, arguments.at(at + 1).toInt());
    endlessFrame();
    for (int trial = 0; trial < freezes; ++trial)
        frozenBroker(trial, freezes);
    return 0;
}
