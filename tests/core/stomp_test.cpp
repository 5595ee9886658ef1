// The live feed's STOMP client against the simulator's broker (and against a scripted peer for
// broker dialects the simulator does not speak), and the simulator's broker itself. Frames and
// the frame parser have their own suite (stomp_parser_test), which needs no simulator.

#include "freezable_relay.h"
#include "resources/stomp_client.h"
#include "resources/stomp_frame.h"
#include "resources/stomp_frame_parser.h"
#include "stomp_broker.h"
#include "stomp_text.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace {

// Returns copies in the order the broker recorded them. The record spans all sessions and survives
// stop() and start(), so after a reconnect the result holds the frames of both connections.
QList<StompBroker::ReceivedFrame> framesNamed(const StompBroker& broker, const QString& command) {
    QList<StompBroker::ReceivedFrame> out;
    for (const auto& frame : broker.receivedFrames()) {
        if (frame.command == command)
            out << frame;
    }
    return out;
}

// Closes a batch: it names no subscription, so it is delivered by its destination "/end"; once
// it is in, everything sent before it has been handled.
QByteArray endMarker() {
    return lit("MESSAGE\ndestination:/end\n\n.\0");
}

// Short intervals so that reconnects and time-outs happen within a test's patience.
StompClient::Options fastOptions() {
    StompClient::Options options;
    options.reconnectDelayMs = 100;
    options.outgoingHeartBeatMs = 100;
    options.incomingHeartBeatMs = 100;
    options.connectTimeoutMs = 300;
    return options;
}

// A bare WebSocket peer: answers every CONNECT with a scripted CONNECTED, records what the
// client sends, and can keep the client's silence detector fed with heart-beats.
class ScriptedPeer {
public:
    // Handlers are connected before listen(), so no connection can arrive unseen. Port 0 lets the
    // system pick a free port, which url() then reports.
    explicit ScriptedPeer(QByteArray connectedFrame)
        : connectedFrame_(std::move(connectedFrame)),
          server_(QStringLiteral("peer"), QWebSocketServer::NonSecureMode) {
        QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
            // One newConnection signal may stand for more than one waiting socket, so the queue is
            // drained rather than read once.
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                // QWebSocketServer gives up ownership of the sockets it returns. Parenting them to
                // the server ties their lifetime to this peer.
                socket->setParent(&server_);
                ++connections;
                // The newest connection replaces the previous one here, so after a reconnect
                // keep-alives and scripted frames go to the new socket.
                current = socket;
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString& text) {
                                     // Everything is recorded, heart-beats included: a lone
                                     // newline is stored as a message of its own, and
                                     // heartBeatsReceived() counts exactly those.
                                     messages << text.toUtf8();
                                     if (text.startsWith(QLatin1String("CONNECT\n")))
                                         socket->sendTextMessage(
                                             QString::fromUtf8(connectedFrame_));
                                 });
            }
        });
        // The timer may be started before any client has connected; until then a tick does
        // nothing.
        QObject::connect(&keepAlive_, &QTimer::timeout, &server_, [this] {
            if (current)
                current->sendTextMessage(QStringLiteral("\n"));
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server_.serverPort()));
    }
    // Beats go out whatever CONNECTED promised, so a script that announces no heart-beats can
    // still send them.
    void keepAlive(int intervalMs) { keepAlive_.start(intervalMs); }
    void stopKeepAlive() { keepAlive_.stop(); }
    int heartBeatsReceived() const { return int(messages.count(QByteArray("\n"))); }
    // Matches the start of any message since construction, over all connections, so a prefix can
    // end just before a value the test cannot know, such as an id.
    bool received(const QByteArray& prefix) const {
        return std::any_of(messages.cbegin(), messages.cend(),
                           [&prefix](const QByteArray& m) { return m.startsWith(prefix); });
    }

    // Declared ahead of the server and timer, so it is destroyed after them and the handlers never
    // write to a dead list.
    QList<QByteArray> messages;
    int connections = 0;
    QPointer<QWebSocket> current;

private:
    QByteArray connectedFrame_;
    QWebSocketServer server_;
    QTimer keepAlive_;
};

// A hand-driven client for the broker's side of the protocol; replies are read with the
// terminal's parser.
class RawClient {
public:
    // The handlers are in place before open(), which only starts connecting. Tests therefore wait
    // for isOpen() before they send anything.
    explicit RawClient(const QString& url) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_,
                         [this](const QString& text) {
                             // Counts only messages that are a newline and nothing else; a newline
                             // trailing a frame in the same message is not a heart-beat here. The
                             // text goes to the parser either way.
                             if (text == QLatin1String("\n"))
                                 ++heartBeats;
                             frames << parser_.feed(text.toUtf8());
                         });
        // Latches: once set it is never cleared, so a test can look at it long after the broker
        // hung up.
        QObject::connect(&socket_, &QWebSocket::disconnected, &socket_, [this] { closed = true; });
        QObject::connect(&keepAlive_, &QTimer::timeout, &socket_,
                         [this] { socket_.sendTextMessage(QStringLiteral("\n")); });
        socket_.open(QUrl(url));
    }

    // Sends beats at the given pace regardless of what was negotiated; stopping them is how a test
    // plays a client that fell silent.
    void keepAlive(int intervalMs) { keepAlive_.start(intervalMs); }
    void stopKeepAlive() { keepAlive_.stop(); }

    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& frame) { socket_.sendTextMessage(QString::fromUtf8(frame)); }
    // The first received frame with this command.
    std::optional<StompFrame> frame(const QString& command) const {
        // Returns a copy, or nullopt while no such frame has arrived, so a test can poll
        // has_value() until the reply is in. Later frames of the same command are reached through
        // count() and frames.
        for (const StompFrame& f : frames) {
            if (f.command() == command)
                return f;
        }
        return std::nullopt;
    }
    int count(const QString& command) const {
        return int(std::count_if(frames.cbegin(), frames.cend(), [&command](const StompFrame& f) {
            return f.command() == command;
        }));
    }

    QList<StompFrame> frames;
    int heartBeats = 0;
    bool closed = false;

private:
    // One parser serves the whole connection, because it must remember a frame that is still
    // incomplete when the next WebSocket message arrives.
    StompFrameParser parser_;
    QWebSocket socket_;
    QTimer keepAlive_;
};

} // namespace

// QtTest runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. ScriptedPeer and RawClient are plain Qt objects in the test's thread, so
// they act only while events are processed, inside a QTRY_ macro or qWait. A direct check right
// after a call therefore sees the state before any reply.
class StompTest : public QObject {
    Q_OBJECT

private slots:
    // ---- client against the broker ----
    void connectFrameIsExact();
    void subscriptionsAreExactAndMessagesArrive();
    void liberalFraming_data();
    void liberalFraming();
    void messagesGoToTheSubscriptionTheyName_data();
    void messagesGoToTheSubscriptionTheyName();
    void reconnectsAndResubscribesAfterBrokerRestart();
    void reconnectsOnlyAfterTheDelay();
    void silentBrokerIsDropped();
    void brokerWithoutHeartBeatsIsPingedAndDroppedWhenFrozen();
    void endlessFrameDropsTheConnection();
    void unansweredConnectIsRetried();
    void connectedDialects_data();
    void connectedDialects();
    void deactivateStopsEverything();
    void listenerMayStopTheClientMidBatch_data();
    void listenerMayStopTheClientMidBatch();
    void garbageFromTheBrokerNeverBreaksTheClient();

    // ---- the simulator's broker ----
    void brokerConversation();
    void brokerHeartBeats_data();
    void brokerHeartBeats();
    void brokerRefusesProtocolErrors_data();
    void brokerRefusesProtocolErrors();
    void brokerServesSeveralClients();
};

// ---------------------------------------------------------------------------------- frames

void StompTest::connectFrameIsExact() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client; // production intervals
    QSignalSpy connected(&client, &StompClient::connected);
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);

    QCOMPARE(broker.connectCount(), 1);
    const auto connects = framesNamed(broker, QStringLiteral("CONNECT"));
    QCOMPARE(connects.size(), 1);
    // Compares the list as a whole, so order counts and an additional header fails. The host is
    // the bare address, without the port.
    QCOMPARE(connects.first().headers, (QList<StompFrame::Header>{{"accept-version", "1.0,1.1,1.2"},
                                                                  {"host", "127.0.0.1"},
                                                                  {"heart-beat", "5000,5000"}}));
    QVERIFY(connects.first().body.isEmpty());
    // Each direction settles on the slower of the two sides' intervals, so 5000 also means that
    // the broker's default is neither off nor slower than that.
    QCOMPARE(client.negotiatedOutgoingMs(), 5000);
    QCOMPARE(client.negotiatedIncomingMs(), 5000);

    // The WebSocket upgrade carries only what the handshake itself needs: no sub-protocol,
    // no credentials, no cookies.
    QStringList names;
    // HTTP header names are case-insensitive, hence the lower-casing before the comparison.
    for (const auto& header : broker.lastHandshakeHeaders())
        names << QString::fromLatin1(header.first).toLower();
    // Guards the loop below: had the broker recorded no headers at all, there would be nothing to
    // reject and the check would pass for no reason.
    QVERIFY2(names.contains(QStringLiteral("sec-websocket-key")), qPrintable(names.join(',')));
    const QStringList handshake{QStringLiteral("host"),
                                QStringLiteral("upgrade"),
                                QStringLiteral("connection"),
                                QStringLiteral("sec-websocket-key"),
                                QStringLiteral("sec-websocket-version"),
                                QStringLiteral("origin")};
    // One-directional: a listed name may be absent, but a name that is not listed fails and is
    // printed.
    for (const QString& name : std::as_const(names))
        QVERIFY2(handshake.contains(name), qPrintable(QStringLiteral("extra header ") + name));
}

void StompTest::subscriptionsAreExactAndMessagesArrive() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy messages(&client, &StompClient::message);

    // Not connected yet, so this only registers the destination and hands out its id. The
    // SUBSCRIBE goes out once the broker has answered CONNECT.
    const QString pumpsId = client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    // Waits on the broker's count rather than on the connected signal, since only the count proves
    // that the SUBSCRIBE has been received and handled.
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 1);

    // Subscribing while connected goes out at once; subscribing again changes nothing.
    const QString otherId = client.subscribe(QStringLiteral("/data/other"));
    QVERIFY(otherId != pumpsId);
    // The known id comes back, and the check for exactly two SUBSCRIBE frames below shows that
    // nothing was sent for this call.
    QCOMPARE(client.subscribe(QStringLiteral("/data/pumps")), pumpsId);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/other")), 1, 2000);

    const auto subscribes = framesNamed(broker, QStringLiteral("SUBSCRIBE"));
    QCOMPARE(subscribes.size(), 2);
    QCOMPARE(subscribes.at(0).headers,
             (QList<StompFrame::Header>{{"destination", "/data/pumps"}, {"id", pumpsId}}));
    QCOMPARE(subscribes.at(1).headers,
             (QList<StompFrame::Header>{{"destination", "/data/other"}, {"id", otherId}}));

    // The pump list travels encoded twice; the client hands the body over untouched.
    const QByteArray body =
        "{\"content\":\"[{\\\"fp\\\":\\\"1\\\",\\\"personName\\\":\\\"Mar\xC3\xAD"
        "a\\\"}]\"}";
    // The body comes to 200,014 bytes: 12 of opening text, 200,000 of filler and 2 to close. It
    // checks that a large message reaches the listener as one piece.
    const QByteArray big = "{\"content\":\"" + QByteArray(200'000, 'z') + "\"}";
    // publish() returns how many subscriptions it reached, so zero here means that no destination
    // matched, not that sending failed.
    QCOMPARE(broker.publish(QStringLiteral("/data/nobody"), "{}"), 0);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), body), 1);
    QCOMPARE(broker.publish(QStringLiteral("/data/other"), big), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 2000);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("/data/pumps"));
    // Compared as bytes: the name in the body holds a two-byte UTF-8 character, which must survive
    // the trip through WebSocket text and back.
    QCOMPARE(messages.at(0).at(1).toByteArray(), body);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("/data/other"));
    QCOMPARE(messages.at(1).at(1).toByteArray(), big);
}

void StompTest::liberalFraming_data() {
    // Each element is sent as one WebSocket message, so a row controls how frames are split or
    // joined. {id} is replaced by the real subscription id at run time.
    QTest::addColumn<Chunks>("wsMessages");
    QTest::addColumn<QStringList>("expected"); // "destination|body"

    QTest::newRow("no message-id, unknown headers, no content-length")
        << Chunks{lit("MESSAGE\nx-custom:1\ndestination:/data/pumps\npriority:4\n\n[1]\0")}
        << QStringList{"/data/pumps|[1]"};
    // The length 3 covers just "[2]". The newline after the NUL belongs to no frame and has to be
    // skipped, not taken for the start of the next one.
    QTest::newRow("content-length and a newline after the NUL")
        << Chunks{lit("MESSAGE\ndestination:/data/pumps\ncontent-length:3\n\n[2]\0\n")}
        << QStringList{"/data/pumps|[2]"};
    QTest::newRow("CRLF line ends")
        << Chunks{lit("MESSAGE\r\ndestination:/data/pumps\r\n\r\n[3]\0\r\n")}
        << QStringList{"/data/pumps|[3]"};
    QTest::newRow("two frames in one WebSocket message")
        << Chunks{messageFrame("/data/pumps", "[4]") + messageFrame("/data/pumps", "[5]")}
        << QStringList{"/data/pumps|[4]", "/data/pumps|[5]"};
    // The cuts fall inside a header name and inside the body, so the client must carry its parse
    // state over two message boundaries.
    QTest::newRow("one frame across three WebSocket messages")
        << Chunks{"MESSAGE\ndesti", "nation:/data/pumps\n\n[", lit("6]\0")}
        << QStringList{"/data/pumps|[6]"};
    QTest::newRow("heart-beats around frames")
        << Chunks{"\n", "\r\n" + messageFrame("/data/pumps", "[7]") + "\n\n", "\n"}
        << QStringList{"/data/pumps|[7]"};
    // The client has to look up the id and report the destination it subscribed to, as the frame
    // itself names none.
    QTest::newRow("subscription named, destination not")
        << Chunks{lit("MESSAGE\nsubscription:{id}\nmessage-id:9\n\n[8]\0")}
        << QStringList{"/data/pumps|[8]"};
    // None of these may reach the listener, close the connection or upset the parsing of the good
    // frame that follows.
    QTest::newRow("ERROR, RECEIPT and broken frames are passed over")
        << Chunks{lit("ERROR\nmessage:queue full\n\nbusy\0"), lit("RECEIPT\nreceipt-id:1\n\n\0"),
                  lit("BOGUS\n\n\0"), messageFrame("/data/pumps", "[9]")}
        << QStringList{"/data/pumps|[9]"};
}

void StompTest::liberalFraming() {
    QFETCH(Chunks, wsMessages);
    QFETCH(QStringList, expected);

    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    QSignalSpy messages(&client, &StompClient::message);
    const QString id = client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    // The id and the subscription must exist on both sides before raw frames are sent; otherwise
    // the rows that rely on them would race the handshake.
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    // The loop variable is a copy on purpose: replace() edits in place, and the fetched row stays
    // as it was.
    for (QByteArray m : std::as_const(wsMessages))
        broker.sendRaw(m.replace("{id}", id.toUtf8()));
    // A closing marker: once it is in, everything before it has been handled.
    broker.sendRaw(endMarker());
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString() == QLatin1String("/end"), 2000);

    // Flattens each signal to "destination|body", so that one list comparison covers number,
    // order, routing and content.
    QStringList seen;
    for (const auto& args : std::as_const(messages))
        seen << args.at(0).toString() + QLatin1Char('|') +
                    QString::fromUtf8(args.at(1).toByteArray());
    // The wait above ended with the marker as the last entry, so this removes the marker and
    // nothing else.
    seen.removeLast();
    QCOMPARE(seen, expected);
    // Checked after the marker came through, so even the ERROR frame in the last row did not cost
    // the connection.
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(client.isConnected());
}

void StompTest::messagesGoToTheSubscriptionTheyName_data() {
    QTest::addColumn<QByteArray>("frame");  // {pumps} and {other} stand for the two ids
    QTest::addColumn<QString>("delivered"); // "destination|body"; empty: dropped
    QTest::newRow("destination rewritten by the broker")
        << lit("MESSAGE\ndestination:/topic/data.pumps\nsubscription:{pumps}\n\n[1]\0")
        << "/data/pumps|[1]";
    QTest::newRow("destination of a queue of the broker's own")
        << lit("MESSAGE\ndestination:/queue/amq.gen-4Xk2\nsubscription:{pumps}\n\n[2]\0")
        << "/data/pumps|[2]";
    QTest::newRow("the subscription wins over the destination")
        << lit("MESSAGE\ndestination:/data/pumps\nsubscription:{other}\n\n[3]\0")
        << "/data/other|[3]";
    // An unknown subscription is not rescued by a destination that would match: the frame is
    // dropped, not delivered as "/data/pumps".
    QTest::newRow("a subscription that is not ours")
        << lit("MESSAGE\ndestination:/data/pumps\nsubscription:sub-99\n\n[4]\0") << "";
    QTest::newRow("no subscription: by destination")
        << lit("MESSAGE\ndestination:/data/pumps\n\n[5]\0") << "/data/pumps|[5]";
    // With nothing to route by, the frame is dropped without disturbing the marker that follows
    // it.
    QTest::newRow("neither") << lit("MESSAGE\nmessage-id:7\n\n[6]\0") << "";
}

void StompTest::messagesGoToTheSubscriptionTheyName() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, delivered);

    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy messages(&client, &StompClient::message);
    // subscribe() returns the ids before any connection exists, which is why they can be written
    // into the frame as soon as the broker has the subscriptions.
    const QString pumps = client.subscribe(QStringLiteral("/data/pumps"));
    const QString other = client.subscribe(QStringLiteral("/data/other"));
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/other")), 1, 2000);

    broker.sendRaw(frame.replace("{pumps}", pumps.toUtf8()).replace("{other}", other.toUtf8()));
    broker.sendRaw(endMarker());
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString() == QLatin1String("/end"), 2000);
    QStringList seen;
    for (const auto& args : std::as_const(messages))
        seen << args.at(0).toString() + QLatin1Char('|') +
                    QString::fromUtf8(args.at(1).toByteArray());
    // In the rows that expect a drop the marker is the only entry, so an empty list remains to
    // compare.
    seen.removeLast();
    QCOMPARE(seen, delivered.isEmpty() ? QStringList() : QStringList{delivered});
}

void StompTest::reconnectsAndResubscribesAfterBrokerRestart() {
    StompBroker broker;
    QVERIFY(broker.start());
    // Kept because the client goes on retrying the same URL; the restarted broker must come back
    // on this port to be found.
    const quint16 port = broker.port();
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    QSignalSpy messages(&client, &StompClient::message);
    const QString id = client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);
    QVERIFY(!client.isConnected());
    // Attempts against the closed port are refused and retried; none of them gets far.
    QTest::qWait(350);
    // At 100 ms between attempts the wait above has room for about three, and none of them may be
    // reported as a connection.
    QCOMPARE(connected.count(), 1);

    QVERIFY(broker.start(port));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 2);
    // The broker's totals run on across the restart: one CONNECT from before and one from after.
    QCOMPARE(broker.connectCount(), 2);
    const auto subscribes = framesNamed(broker, QStringLiteral("SUBSCRIBE"));
    QCOMPARE(subscribes.size(), 2);
    // Both frames must carry the same id: subscribe() handed it out once, and callers go on
    // holding it after a reconnect.
    for (const auto& subscribe : subscribes)
        QCOMPARE(subscribe.headers,
                 (QList<StompFrame::Header>{{"destination", "/data/pumps"}, {"id", id}}));

    // Exactly one, so the subscription of the lost session no longer counts.
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 2000);
}

// A server that drops every connection at once is tried again after the delay each time, never
// in a tight loop.
void StompTest::reconnectsOnlyAfterTheDelay() {
    // A bare TCP server is enough, because each connection is aborted before a WebSocket handshake
    // could complete.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int attempts = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++attempts;
            socket->abort();
            socket->deleteLater();
        }
    });
    StompClient client(fastOptions()); // 100 ms between attempts
    // Started before activate(), so the measured time is never shorter than the time the client
    // had for its attempts.
    QElapsedTimer clock;
    clock.start();
    client.activate(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())));
    QTest::qWait(600);
    client.deactivate();
    const qint64 elapsed = clock.elapsed();
    // Lets connections already under way be counted. The elapsed time was read before this wait,
    // so an attempt made after deactivate() counts against a bound that no longer grows.
    QTest::qWait(150);
    // Without this lower limit a client that gave up after the first refusal would pass as well.
    QVERIFY2(attempts >= 2, qPrintable(QString::number(attempts)));
    // One attempt at once plus one for each full delay: 600 ms allows 600 / 100 + 1 = 7. A tight
    // loop would exceed that many times over.
    QVERIFY2(attempts <= elapsed / 100 + 1,
             qPrintable(QStringLiteral("%1 attempts in %2 ms").arg(attempts).arg(elapsed)));
}

void StompTest::silentBrokerIsDropped() {
    StompBroker broker;
    // The broker's offer has to match the client's 150 below, since the slower side would
    // otherwise set the pace and shift every time in this test.
    broker.setHeartBeat(150, 150);
    QVERIFY(broker.start());
    StompClient::Options options = fastOptions();
    options.outgoingHeartBeatMs = 150;
    options.incomingHeartBeatMs = 150;
    options.reconnectDelayMs = 5'000; // one connection only in this test
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    QCOMPARE(client.negotiatedOutgoingMs(), 150);
    QCOMPARE(client.negotiatedIncomingMs(), 150);

    // Heart-beats flowing both ways keep the idle connection up well past twice the interval.
    QTest::qWait(800);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(broker.sessionCount(), 1);
    // The 800 ms wait has room for five beats at 150 ms; asking for three leaves slack on a loaded
    // machine.
    QVERIFY(broker.receivedHeartBeats() >= 3);

    // The socket stays open and only the broker's output stops, so nothing but the client's own
    // silence detection can end the connection.
    broker.setSilent(true);
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 1500);
    // Not before the grace of twice the interval (counted from the last beat, up to one
    // interval before the broker fell silent).
    QVERIFY2(elapsed.elapsed() >= 140, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!client.isConnected());
}

// A broker that declines heart-beats sends nothing of its own while no pump changes: the
// client's pings, which it answers, keep its connection, and the pongs that stop coming reveal
// one that froze.
void StompTest::brokerWithoutHeartBeatsIsPingedAndDroppedWhenFrozen() {
    ScriptedPeer peer(lit("CONNECTED\nversion:1.2\nheart-beat:0,0\n\n\0"));
    // Stands between client and peer because the peer's QWebSocket answers pings by itself and
    // cannot be told to stop. Freezing the relay cuts off the pongs.
    FreezableRelay relay(quint16(peer.url().port()));
    StompClient::Options options = fastOptions(); // pings every 100 ms, 200 ms allowance
    options.reconnectDelayMs = 5'000;             // one connection only in this test
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    client.activate(relay.url());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    // With both directions at zero there are no STOMP beats left to judge the connection by, and
    // the client falls back on WebSocket pings.
    QCOMPARE(client.negotiatedIncomingMs(), 0);
    QCOMPARE(client.negotiatedOutgoingMs(), 0);
    QVERIFY(client.isPinging());

    // Only pongs come back, yet the idle connection outlives its allowance several times.
    QTest::qWait(800);
    QCOMPARE(disconnected.count(), 0);
    // Comparing the list with its own first element is true only if it holds exactly one message.
    // value(0) yields an empty array for an empty list, so that case fails the comparison instead
    // of reading out of range.
    QCOMPARE(peer.messages, QList<QByteArray>{peer.messages.value(0)});
    QVERIFY(peer.received("CONNECT\n")); // and nothing else: pings are no STOMP messages

    // Must be registered before the freeze. It also acts as a check: QtTest fails the test if the
    // expected warning never appears.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("STOMP: the feed at .* is down: nothing received for "
                                            "200 ms, pings unanswered"));
    relay.freeze();
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 1500);
    // The last pong came at most one interval before the freeze; the allowance is two.
    QVERIFY2(elapsed.elapsed() >= 90, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!client.isConnected());
    // Pinging ends with the connection it watched and does not run on through the reconnect delay.
    QVERIFY(!client.isPinging());
}

// A frame that starts well and never ends, sent as whole 64 KB messages, is not read for ever:
// past the bound the connection is dropped, and the next one reads frames again.
void StompTest::endlessFrameDropsTheConnection() {
    // Without a heart-beat header no beats are agreed, so the missing beats cannot be what ends
    // this connection.
    ScriptedPeer peer(lit("CONNECTED\nversion:1.2\n\n\0"));
    StompClient::Options options = fastOptions();
    // Comes to 262144 bytes, the number the expected warning below has to show.
    options.maxFrameBytes = 256 * 1024;
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    QSignalSpy messages(&client, &StompClient::message);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(peer.url());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("STOMP: the feed at .* is down: a frame "
                                                          "longer than 262144 bytes"));
    // One byte per character in UTF-8, so a piece is 65536 bytes and four of them equal the whole
    // bound.
    const QString piece(64 * 1024, QLatin1Char('x'));
    // Pinned to the first connection, because peer.current moves on to the new socket at the
    // reconnect and the flood must not follow it there.
    QPointer<QWebSocket> endless = peer.current;
    endless->sendTextMessage(QStringLiteral("MESSAGE\ndestination:/data/pumps\n\n"));
    qint64 sent = 0;
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, &flood, [&] {
        // As fast as the client reads, with no end: only the client can stop it.
        if (endless && endless->state() == QAbstractSocket::ConnectedState &&
            endless->bytesToWrite() < 1024 * 1024)
            sent += endless->sendTextMessage(piece);
    });
    // An interval of zero fires on each pass of the event loop, between the socket events of
    // client and peer.
    flood.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    flood.stop();
    // Shows that the size ended the connection: had less than the bound been sent, something else
    // would have dropped it.
    QVERIFY2(sent > options.maxFrameBytes, qPrintable(QString::number(sent)));
    // The unfinished frame is discarded, not handed over in part.
    QCOMPARE(messages.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 2000);
    QCOMPARE(peer.connections, 2);
    QTRY_VERIFY_WITH_TIMEOUT(peer.received("SUBSCRIBE\n"), 1000);
    // Goes to the second connection. It parses only if nothing of the endless frame was carried
    // over, since a leftover would swallow this frame as more body.
    peer.current->sendTextMessage(QString::fromUtf8(messageFrame("/data/pumps", "[1]")));
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 2000);
    QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("[1]"));
}

void StompTest::unansweredConnectIsRetried() {
    StompBroker broker;
    QVERIFY(broker.start());
    // Set before the client connects, so not even the first CONNECT is answered.
    broker.setSilent(true); // takes the WebSocket, never answers CONNECT
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));

    // Each attempt is abandoned after the connect time-out and retried after the delay.
    QTRY_VERIFY_WITH_TIMEOUT(broker.connectCount() >= 3, 3000);
    QCOMPARE(connected.count(), 0);
    // A subscription may follow only a CONNECTED frame, however many attempts were made before.
    QVERIFY(framesNamed(broker, QStringLiteral("SUBSCRIBE")).isEmpty());

    // The client is left alone from here on: its ordinary retrying has to find the broker that now
    // answers.
    broker.setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 1);
}

void StompTest::connectedDialects_data() {
    // A broker's "a,b" means that it sends every a ms and wants a beat every b ms. So the client's
    // outgoing pace is the larger of 60 and b, its incoming pace the larger of 60 and a, and a
    // zero on either side switches that direction off.
    QTest::addColumn<QByteArray>("connectedFrame");
    QTest::addColumn<int>("outgoingMs");
    QTest::addColumn<int>("incomingMs");

    // The client offers 60,60.
    QTest::newRow("1.2, same heart-beats")
        << lit("CONNECTED\nversion:1.2\nheart-beat:60,60\nsession:s1\nserver:b/1\n\n\0") << 60
        << 60;
    // Outgoing is max(60, 150) = 150 and incoming is max(60, 90) = 90. Unequal numbers reveal a
    // client that mixes up the two directions.
    QTest::newRow("the slower side sets the pace")
        << lit("CONNECTED\nversion:1.2\nheart-beat:90,150\n\n\0") << 150 << 90;
    QTest::newRow("broker only sends")
        << lit("CONNECTED\nversion:1.1\nheart-beat:80,0\n\n\0") << 0 << 80;
    QTest::newRow("broker only listens")
        << lit("CONNECTED\nversion:1.1\nheart-beat:0,80\n\n\0") << 80 << 0;
    QTest::newRow("1.1 without heart-beat") << lit("CONNECTED\nversion:1.1\n\n\0") << 0 << 0;
    QTest::newRow("1.0, bare") << lit("CONNECTED\n\n\0") << 0 << 0;
    QTest::newRow("1.0 with session, CRLF")
        << lit("CONNECTED\r\nsession:abc\r\nserver:old\r\n\r\n\0") << 0 << 0;
    // A value that cannot be read counts as no heart-beats; the connection itself is still
    // accepted.
    QTest::newRow("unreadable heart-beat")
        << lit("CONNECTED\nversion:1.2\nheart-beat:soon\n\n\0") << 0 << 0;
}

void StompTest::connectedDialects() {
    QFETCH(QByteArray, connectedFrame);
    QFETCH(int, outgoingMs);
    QFETCH(int, incomingMs);

    ScriptedPeer peer(connectedFrame);
    // Faster than any interval in the rows, so the client's silence detection stays quiet while
    // its own beats are being counted.
    peer.keepAlive(20);
    StompClient::Options options = fastOptions();
    options.outgoingHeartBeatMs = 60;
    options.incomingHeartBeatMs = 60;
    // Keeps a second connection out of the test, which the count at the end relies on.
    options.reconnectDelayMs = 5'000;
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(peer.url());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    // The prefix stops right after "id:" because the client chooses the id. It also fixes
    // destination as the first header.
    QTRY_VERIFY_WITH_TIMEOUT(peer.received("SUBSCRIBE\ndestination:/data/pumps\nid:"), 1000);
    QCOMPARE(client.negotiatedOutgoingMs(), outgoingMs);
    QCOMPARE(client.negotiatedIncomingMs(), incomingMs);

    // Heart-beats go out only when agreed.
    if (outgoingMs > 0) {
        // The slowest row sends every 150 ms, so two beats need about 300 ms of the 1500 allowed.
        QTRY_VERIFY_WITH_TIMEOUT(peer.heartBeatsReceived() >= 2, 1500);
    } else {
        // Room for four beats at the offered 60 ms, so a client that sent them without agreement
        // would be noticed.
        QTest::qWait(250);
        QCOMPARE(peer.heartBeatsReceived(), 0);
    }

    // Silence is punished only when beats from the broker were agreed; without them the broker
    // answers the client's pings, which keeps the connection.
    peer.stopKeepAlive();
    if (incomingMs > 0) {
        // The longest agreed interval is 90 ms, which makes the allowance at most 180 ms.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 1500);
    } else {
        QTest::qWait(250);
        QCOMPARE(disconnected.count(), 0);
    }
    QCOMPARE(peer.connections, 1);
}

void StompTest::deactivateStopsEverything() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    QSignalSpy messages(&client, &StompClient::message);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    client.deactivate();
    QVERIFY(!client.isActive());
    // Published before the broker learns of the goodbye: must not surface anyway.
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 0, 2000);
    // The client says goodbye once and does not simply drop the socket.
    QCOMPARE(framesNamed(broker, QStringLiteral("DISCONNECT")).size(), 1);
    QTest::qWait(400); // several reconnect delays
    QCOMPARE(broker.connectCount(), 1);
    QCOMPARE(messages.count(), 0);
    // The signal reports lost connections only; a deliberate deactivate() does not raise it.
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(connected.count(), 1);

    // Activating again starts afresh, subscriptions included.
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 2);

    // Deactivated while retrying a lost connection: the pending retry is cancelled too.
    const quint16 port = broker.port();
    broker.stop();
    // Still the first such signal in this test, because the earlier deactivate() raised none.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);
    client.deactivate();
    // The broker is reachable again on the old port, so a retry that survived deactivate() would
    // succeed and show up in the counts below.
    QVERIFY(broker.start(port));
    QTest::qWait(400);
    QCOMPARE(broker.connectCount(), 2);
    QCOMPARE(connected.count(), 2);
}

void StompTest::listenerMayStopTheClientMidBatch_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("deactivated by the listener") << false;
    QTest::newRow("destroyed by the listener") << true;
}

void StompTest::listenerMayStopTheClientMidBatch() {
    QFETCH(bool, destroy);

    StompBroker broker;
    QVERIFY(broker.start());
    // On the heap because one row has the listener delete it. The guard turns null when that
    // happens and tells the two cases apart at the end.
    auto* client = new StompClient(fastOptions());
    QPointer<StompClient> guard(client);
    int delivered = 0;
    // The listener runs inside the client's own emission, so after each message the client must
    // check that it still exists and is still active before it goes on with the batch.
    QObject::connect(client, &StompClient::message, client, [&delivered, client, destroy] {
        ++delivered;
        if (destroy)
            delete client;
        else
            client->deactivate();
    });
    client->subscribe(QStringLiteral("/data/pumps"));
    client->activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    // Three frames in one WebSocket message, then one more message: only the first counts.
    broker.sendRaw(messageFrame("/data/pumps", "[1]") + messageFrame("/data/pumps", "[2]") +
                   messageFrame("/data/pumps", "[3]"));
    broker.sendRaw(messageFrame("/data/pumps", "[4]"));
    QTRY_COMPARE_WITH_TIMEOUT(delivered, 1, 2000);
    // Destroying the client must release the connection just as deactivate() does.
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 0, 2000);
    // Three reconnect delays, enough for a stray retry or a late frame to show.
    QTest::qWait(300);
    QCOMPARE(delivered, 1);
    QCOMPARE(broker.connectCount(), 1);
    QCOMPARE(guard.isNull(), destroy);
    // Frees the client in the row that only deactivated it. In the other row the pointer is null
    // and delete does nothing.
    delete guard.data();
}

void StompTest::garbageFromTheBrokerNeverBreaksTheClient() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy messages(&client, &StompClient::message);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    // Fragments that combine into valid, broken and half-finished frames. The NUL is built by
    // length, since a literal would end at it. The two-byte character stays in one piece, so each
    // chunk is valid UTF-8.
    const QList<QByteArray> pieces{
        "MESSAGE\n",     "CONNECTED\n", "destination:", "/data/pumps", "\\c",
        "\\x",           "\n",          "\r\n",         "\n\n",        QByteArray(1, '\0'),
        "{\"content\":", "\xC3\xB1",    "garbage"};
    // The fixed seed yields the same 200 chunks on each run, so a failure can be repeated.
    QRandomGenerator random(77);
    for (int round = 0; round < 200; ++round) {
        QByteArray chunk;
        // Gives between 1 and 10 pieces, so a chunk is never empty.
        const int parts = 1 + random.bounded(10);
        for (int i = 0; i < parts; ++i)
            chunk += pieces.at(random.bounded(int(pieces.size())));
        broker.sendRaw(chunk);
    }
    // The garbage may have left a frame open, and the leading NUL closes it so that the marker
    // starts cleanly. This works because no piece contains a content-length, which could make a
    // NUL part of a body.
    broker.sendRaw(QByteArray(1, '\0') + endMarker());
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString() == QLatin1String("/end"), 3000);
    QVERIFY(client.isConnected());
    // Still the first connection: the client got through by skipping the garbage, not by
    // reconnecting.
    QCOMPARE(broker.connectCount(), 1);
}

// ------------------------------------------------------------------- the simulator's broker

void StompTest::brokerConversation() {
    StompBroker broker;
    QVERIFY(broker.start());
    QVERIFY(broker.url().startsWith(QStringLiteral("ws://127.0.0.1:")));
    QVERIFY(broker.url().endsWith(QStringLiteral("/ws")));
    RawClient raw(broker.url());
    QTRY_VERIFY_WITH_TIMEOUT(raw.isOpen(), 2000);

    // Offers two versions to see the broker take the higher one, and declines heart-beats so that
    // the hand-driven client may stay idle.
    raw.send(lit("CONNECT\naccept-version:1.1,1.2\nhost:127.0.0.1\nheart-beat:0,0\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("CONNECTED").has_value(), 2000);
    // Copied out, because frame() returns a temporary that is gone after the statement.
    const StompFrame connectedFrame = *raw.frame("CONNECTED");
    QCOMPARE(hdr(connectedFrame, "version"), QStringLiteral("1.2"));
    QCOMPARE(hdr(connectedFrame, "heart-beat"), QStringLiteral("0,0"));
    QVERIFY(connectedFrame.header("session").has_value());
    QCOMPARE(broker.sessionCount(), 1);

    // The receipt confirms that the SUBSCRIBE has been handled, so the publish below can count on
    // the subscription.
    raw.send(lit("SUBSCRIBE\nid:7\ndestination:/data/pumps\nreceipt:r1\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("RECEIPT").has_value(), 2000);
    QCOMPARE(hdr(*raw.frame("RECEIPT"), "receipt-id"), QStringLiteral("r1"));

    // Holds a colon and a backslash followed by n, which are special in headers. In a body they
    // must travel unescaped.
    const QByteArray body("{\"content\":\"[]\",\"note\":\"a:b\\n\"}");
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), body), 1);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "{}"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count("MESSAGE"), 2, 2000);
    QList<StompFrame> messages;
    for (const StompFrame& f : std::as_const(raw.frames)) {
        if (f.command() == QLatin1String("MESSAGE"))
            messages << f;
    }
    const StompFrame& first = messages.at(0);
    QStringList names;
    for (const auto& header : first.headers())
        names << header.first;
    // Pins the order as well as the names, so any change to the broker's MESSAGE headers shows up
    // here.
    QCOMPARE(names, (QStringList{"subscription", "message-id", "destination", "content-type",
                                 "content-length"}));
    // The broker returns the id the client chose, not one of its own; this is what the client
    // routes by.
    QCOMPARE(hdr(first, "subscription"), QStringLiteral("7"));
    QCOMPARE(hdr(first, "destination"), QStringLiteral("/data/pumps"));
    QCOMPARE(hdr(first, "content-type"), QStringLiteral("application/json"));
    QCOMPARE(hdr(first, "content-length"), QString::number(body.size()));
    QCOMPARE(first.body(), body);
    QVERIFY(hdr(messages.at(1), "message-id") != hdr(first, "message-id"));

    raw.send(lit("UNSUBSCRIBE\nid:7\nreceipt:r2\n\n\0"));
    // Waiting for the second receipt makes sure the subscription is gone before publish() is
    // expected to reach nobody.
    QTRY_COMPARE_WITH_TIMEOUT(raw.count("RECEIPT"), 2, 2000);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), body), 0);

    raw.send(lit("DISCONNECT\nreceipt:r3\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.closed, 2000);
    QCOMPARE(raw.count("RECEIPT"), 3);
    // The receipt for DISCONNECT must get out before the broker closes the socket, and nothing may
    // follow it.
    QCOMPARE(hdr(raw.frames.last(), "receipt-id"), QStringLiteral("r3"));
    QCOMPARE(raw.count("ERROR"), 0);
    QCOMPARE(broker.sessionCount(), 0);

    QStringList commands;
    for (const auto& f : broker.receivedFrames())
        commands << f.command;
    QCOMPARE(commands, (QStringList{"CONNECT", "SUBSCRIBE", "UNSUBSCRIBE", "DISCONNECT"}));
}

void StompTest::brokerHeartBeats_data() {
    // Reads "sends,wants" from the client's side, while the answer is written from the broker's.
    // So the first number of one is matched with the second of the other.
    QTest::addColumn<QString>("clientHeartBeat"); // empty: header left out
    QTest::addColumn<int>("brokerSend");
    QTest::addColumn<int>("brokerReceive");
    QTest::addColumn<QString>("answered");

    QTest::newRow("client wants none") << "0,0" << 50 << 50 << "0,0";
    // The broker sends every max(50, 120) = 120 ms and expects a beat every max(40, 50) = 50 ms,
    // which gives "120,50".
    QTest::newRow("slower side wins") << "40,120" << 50 << 50 << "120,50";
    QTest::newRow("broker wants none") << "40,40" << 0 << 0 << "0,0";
    QTest::newRow("broker only sends") << "40,40" << 50 << 0 << "50,0";
    QTest::newRow("no header") << "" << 50 << 50 << "0,0";
    // An unreadable offer is treated like a missing one and does not get the connection refused.
    QTest::newRow("unreadable header") << "often" << 50 << 50 << "0,0";
}

void StompTest::brokerHeartBeats() {
    QFETCH(QString, clientHeartBeat);
    QFETCH(int, brokerSend);
    QFETCH(int, brokerReceive);
    QFETCH(QString, answered);

    StompBroker broker;
    broker.setHeartBeat(brokerSend, brokerReceive);
    QVERIFY(broker.start());
    RawClient raw(broker.url());
    QTRY_VERIFY_WITH_TIMEOUT(raw.isOpen(), 2000);
    QByteArray connect("CONNECT\naccept-version:1.2\nhost:x\n");
    if (!clientHeartBeat.isEmpty())
        connect += "heart-beat:" + clientHeartBeat.toUtf8() + '\n';
    // Well below the 50 ms the broker expects at the least, so the session stays up during the
    // waiting below.
    raw.keepAlive(10);
    raw.send(connect + lit("\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("CONNECTED").has_value(), 2000);
    QCOMPARE(hdr(*raw.frame("CONNECTED"), "heart-beat"), answered);

    // The broker keeps its side of the bargain...
    const int brokerSends = answered.section(QLatin1Char(','), 0, 0).toInt();
    const int brokerExpects = answered.section(QLatin1Char(','), 1, 1).toInt();
    // Longer than two of the slowest intervals in the rows, 120 ms, so at least one beat is due
    // wherever any was agreed.
    QTest::qWait(300);
    if (brokerSends > 0)
        QVERIFY2(raw.heartBeats >= 1, qPrintable(QString::number(raw.heartBeats)));
    else
        QCOMPARE(raw.heartBeats, 0);
    QVERIFY(!raw.closed);

    // ...and drops a client that stops keeping its own, when beats were agreed.
    raw.stopKeepAlive();
    if (brokerExpects > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(raw.closed, 1500);
        QCOMPARE(broker.sessionCount(), 0);
    } else {
        // No beats were agreed here, so a silent client is within its rights and must keep its
        // session.
        QTest::qWait(250);
        QVERIFY(!raw.closed);
        QCOMPARE(broker.sessionCount(), 1);
    }
}

void StompTest::brokerRefusesProtocolErrors_data() {
    QTest::addColumn<Chunks>("frames");

    // The length is given because the constructor would otherwise stop at the NUL that ends the
    // frame: 8 + 19 + 15 bytes of lines, the empty line and the NUL make 44.
    const QByteArray connect("CONNECT\naccept-version:1.2\nheart-beat:0,0\n\n\0", 44);
    QTest::newRow("SUBSCRIBE before CONNECT")
        << Chunks{lit("SUBSCRIBE\nid:1\ndestination:/d\n\n\0")};
    // Offers only versions below 1.2; the broker refuses and does not fall back to an older one.
    QTest::newRow("no common version") << Chunks{lit("CONNECT\naccept-version:1.0,1.1\n\n\0")};
    QTest::newRow("header without colon") << Chunks{lit("CONNECT\nbroken\n\n\0")};
    QTest::newRow("SUBSCRIBE without id")
        << Chunks{connect, lit("SUBSCRIBE\ndestination:/d\n\n\0")};
    // STOMP 1.2 defines just a few escapes in headers and calls for any other to be treated as an
    // error, not passed through.
    QTest::newRow("undefined escape")
        << Chunks{connect, lit("SUBSCRIBE\nid:1\ndestination:/\\q\n\n\0")};
}

void StompTest::brokerRefusesProtocolErrors() {
    QFETCH(Chunks, frames);

    StompBroker broker;
    QVERIFY(broker.start());
    RawClient raw(broker.url());
    QTRY_VERIFY_WITH_TIMEOUT(raw.isOpen(), 2000);
    // Sent without waiting for CONNECTED, so the broker has to take the frames strictly in order.
    for (const QByteArray& frame : std::as_const(frames))
        raw.send(frame);
    QTRY_VERIFY_WITH_TIMEOUT(raw.closed, 2000);
    // The reason must reach the client before the socket closes; a bare hang-up would not pass.
    QVERIFY(raw.frame("ERROR").has_value());
    QVERIFY(raw.frame("ERROR")->header("message").has_value());
    QCOMPARE(broker.sessionCount(), 0);
}

void StompTest::brokerServesSeveralClients() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient a(fastOptions());
    StompClient b(fastOptions());
    QSignalSpy messagesA(&a, &StompClient::message);
    QSignalSpy messagesB(&b, &StompClient::message);
    a.subscribe(QStringLiteral("/data/pumps"));
    b.subscribe(QStringLiteral("/data/pumps"));
    b.subscribe(QStringLiteral("/data/other"));
    a.activate(QUrl(broker.url()));
    b.activate(QUrl(broker.url()));
    // The count adds up the subscriptions of all sessions, one from each client here.
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/other")), 1, 2000);
    QCOMPARE(broker.sessionCount(), 2);

    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[1]"), 2);
    QCOMPARE(broker.publish(QStringLiteral("/data/other"), "[2]"), 1);
    // Two for b and one for a: messages go by each session's own subscriptions, not to everyone
    // connected.
    QTRY_COMPARE_WITH_TIMEOUT(messagesB.count(), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(messagesA.count(), 1, 2000);
    QCOMPARE(messagesA.first().at(1).toByteArray(), QByteArray("[1]"));

    // One client leaving does not disturb the other.
    a.deactivate();
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 1, 2000);
    // Reaches b alone, as the subscription of the client that left went with its session.
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[3]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messagesB.count(), 3, 2000);
    QCOMPARE(messagesA.count(), 1);
}

// Runs on QCoreApplication, without a display. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StompTest)
#include "stomp_test.moc"
