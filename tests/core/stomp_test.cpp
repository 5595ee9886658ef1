// The live feed's STOMP layer: frames, the frame parser, the client against the simulator's
// broker (and against a scripted peer for broker dialects the simulator does not speak), and
// the simulator's broker itself.

#include "resources/stomp_client.h"
#include "resources/stomp_frame.h"
#include "resources/stomp_frame_parser.h"
#include "stomp_broker.h"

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

using Chunks = QList<QByteArray>;

// A literal with its embedded NULs, without the terminating one.
template <qsizetype N>
QByteArray lit(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// A header's first value, or "<absent>".
QString hdr(const StompFrame& frame, const QString& name) {
    return frame.header(name).value_or(QStringLiteral("<absent>"));
}

// Control characters spelled out, so that a failed comparison is readable.
QString visible(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        if (c == '\0')
            out += QStringLiteral("<NUL>");
        else if (c == '\n')
            out += QStringLiteral("<LF>");
        else if (c == '\r')
            out += QStringLiteral("<CR>");
        else
            out += QChar::fromLatin1(c);
    }
    return out;
}

QString visible(QString text) {
    return text.replace(QChar(0), QStringLiteral("<NUL>"))
        .replace(QLatin1Char('\n'), QStringLiteral("<LF>"))
        .replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
}

// "COMMAND{name=value|name=value}(body)", every header in order.
QString describe(const StompFrame& frame) {
    QStringList headers;
    for (const auto& [name, value] : frame.headers())
        headers << visible(name) + QLatin1Char('=') + visible(value);
    return frame.command() + QLatin1Char('{') + headers.join(QLatin1Char('|')) +
           QStringLiteral("}(") + visible(frame.body()) + QLatin1Char(')');
}

QStringList describeAll(const QList<StompFrame>& frames) {
    QStringList out;
    for (const StompFrame& frame : frames)
        out << describe(frame);
    return out;
}

QList<StompBroker::ReceivedFrame> framesNamed(const StompBroker& broker, const QString& command) {
    QList<StompBroker::ReceivedFrame> out;
    for (const auto& frame : broker.receivedFrames()) {
        if (frame.command == command)
            out << frame;
    }
    return out;
}

QByteArray messageFrame(const QByteArray& destination, const QByteArray& body) {
    return "MESSAGE\ndestination:" + destination + "\nsubscription:sub-0\n\n" + body + '\0';
}

QByteArray receiptFrame() {
    return lit("RECEIPT\nreceipt-id:7\n\n\0");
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
    explicit ScriptedPeer(QByteArray connectedFrame)
        : connectedFrame_(std::move(connectedFrame)),
          server_(QStringLiteral("peer"), QWebSocketServer::NonSecureMode) {
        QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                ++connections;
                current = socket;
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString& text) {
                                     messages << text.toUtf8();
                                     if (text.startsWith(QLatin1String("CONNECT\n")))
                                         socket->sendTextMessage(
                                             QString::fromUtf8(connectedFrame_));
                                 });
            }
        });
        QObject::connect(&keepAlive_, &QTimer::timeout, &server_, [this] {
            if (current)
                current->sendTextMessage(QStringLiteral("\n"));
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server_.serverPort()));
    }
    void keepAlive(int intervalMs) { keepAlive_.start(intervalMs); }
    void stopKeepAlive() { keepAlive_.stop(); }
    int heartBeatsReceived() const { return int(messages.count(QByteArray("\n"))); }
    bool received(const QByteArray& prefix) const {
        return std::any_of(messages.cbegin(), messages.cend(),
                           [&prefix](const QByteArray& m) { return m.startsWith(prefix); });
    }

    QList<QByteArray> messages;
    int connections = 0;
    QPointer<QWebSocket> current;

private:
    QByteArray connectedFrame_;
    QWebSocketServer server_;
    QTimer keepAlive_;
};

// A TCP relay to a local port that can freeze: from then on it passes nothing either way while
// keeping both connections open, as a frozen broker or a dead network path does.
class FreezableRelay {
public:
    explicit FreezableRelay(quint16 target) : target_(target) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* inbound = server_.nextPendingConnection())
                relay(inbound);
        });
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
            const QByteArray bytes = from->readAll();
            if (!frozen_ && to->state() == QAbstractSocket::ConnectedState)
                to->write(bytes);
        };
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

// A hand-driven client for the broker's side of the protocol; replies are read with the
// terminal's parser.
class RawClient {
public:
    explicit RawClient(const QString& url) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_,
                         [this](const QString& text) {
                             if (text == QLatin1String("\n"))
                                 ++heartBeats;
                             frames << parser_.feed(text.toUtf8());
                         });
        QObject::connect(&socket_, &QWebSocket::disconnected, &socket_, [this] { closed = true; });
        QObject::connect(&keepAlive_, &QTimer::timeout, &socket_,
                         [this] { socket_.sendTextMessage(QStringLiteral("\n")); });
        socket_.open(QUrl(url));
    }

    void keepAlive(int intervalMs) { keepAlive_.start(intervalMs); }
    void stopKeepAlive() { keepAlive_.stop(); }

    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& frame) { socket_.sendTextMessage(QString::fromUtf8(frame)); }
    // The first received frame with this command.
    std::optional<StompFrame> frame(const QString& command) const {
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
    StompFrameParser parser_;
    QWebSocket socket_;
    QTimer keepAlive_;
};

} // namespace

class StompTest : public QObject {
    Q_OBJECT

private slots:
    // ---- frames ----
    void serialize_data();
    void serialize();
    void escapedHeadersSurviveTheRoundTrip();
    void repeatedHeaderFirstOccurrenceWins();

    // ---- parser ----
    void parser_data();
    void parser();
    void boundedBuffer_data();
    void boundedBuffer();
    void randomGarbageNeverBreaksTheParser();
    void frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd_data();
    void frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd();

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

void StompTest::serialize_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<StompFrame::Header>>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("subscribe") << "SUBSCRIBE"
                               << QList<StompFrame::Header>{{"destination", "/data/pumps"},
                                                            {"id", "sub-0"}}
                               << QByteArray()
                               << lit("SUBSCRIBE\ndestination:/data/pumps\nid:sub-0\n\n\0");
    QTest::newRow("escapes backslash, LF, CR and colon")
        << "SEND" << QList<StompFrame::Header>{{"a:b", "x\\y\nz\rw:v"}} << QByteArray()
        << lit("SEND\na\\cb:x\\\\y\\nz\\rw\\cv\n\n\0");
    QTest::newRow("CONNECT is never escaped")
        << "CONNECT" << QList<StompFrame::Header>{{"host", "a:b\\c"}} << QByteArray()
        << lit("CONNECT\nhost:a:b\\c\n\n\0");
    QTest::newRow("CONNECTED is never escaped")
        << "CONNECTED" << QList<StompFrame::Header>{{"server", "x:1"}} << QByteArray()
        << lit("CONNECTED\nserver:x:1\n\n\0");
    QTest::newRow("body, then NUL") << "SEND" << QList<StompFrame::Header>{{"content-length", "4"}}
                                    << lit("a\0b\n") << lit("SEND\ncontent-length:4\n\na\0b\n\0");
    QTest::newRow("UTF-8 header") << "SEND"
                                  << QList<StompFrame::Header>{{"destination", "/estaci\u00F3n"}}
                                  << QByteArray()
                                  << lit("SEND\ndestination:/estaci\xC3\xB3n\n\n\0");
}

void StompTest::serialize() {
    QFETCH(QString, command);
    QFETCH(QList<StompFrame::Header>, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(visible(StompFrame(command, headers, body).serialize()), visible(expected));
}

void StompTest::escapedHeadersSurviveTheRoundTrip() {
    const QStringList values{
        QStringLiteral("plain"),       QStringLiteral("a:b"),
        QStringLiteral("back\\slash"), QStringLiteral("two\nlines"),
        QStringLiteral("cr\rhere"),    QStringLiteral("\\c is not a colon"),
        QStringLiteral("\\\\n\n:\r"),  QStringLiteral("\u00F1and\u00FA \u20A1")};
    for (const QString& value : values) {
        const StompFrame frame(QStringLiteral("MESSAGE"),
                               {{QStringLiteral("destination"), value}, {value, value}},
                               QByteArray("{}"));
        StompFrameParser parser;
        const QList<StompFrame> parsed = parser.feed(frame.serialize());
        QCOMPARE(describeAll(parsed), QStringList{describe(frame)});
    }
}

void StompTest::repeatedHeaderFirstOccurrenceWins() {
    StompFrameParser parser;
    const QList<StompFrame> frames =
        parser.feed(lit("MESSAGE\ndestination:/first\ndestination:/second\n\n\0"));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(hdr(frames.first(), "destination"), QStringLiteral("/first"));
    QCOMPARE(frames.first().headers().size(), 2); // both kept, in order
    QCOMPARE(hdr(frames.first(), "message-id"), QStringLiteral("<absent>"));
}

// ---------------------------------------------------------------------------------- parser

void StompTest::parser_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dropped");

    const QByteArray one("MESSAGE\ndestination:/data/pumps\n\n{\"content\":\"[]\"}\0", 50);
    const QString oneSeen =
        QStringLiteral("MESSAGE{destination=/data/pumps}({\"content\":\"[]\"})");
    const QByteArray receipt("RECEIPT\nreceipt-id:7\n\n\0", 23);
    const QString receiptSeen = QStringLiteral("RECEIPT{receipt-id=7}()");

    QTest::newRow("one frame") << Chunks{one} << QStringList{oneSeen} << 0;
    QTest::newRow("two frames in one message")
        << Chunks{one + receipt} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("newline after each NUL")
        << Chunks{one + "\n" + receipt + "\n"} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("split inside the command")
        << Chunks{one.left(3), one.mid(3)} << QStringList{oneSeen} << 0;
    QTest::newRow("split inside a header")
        << Chunks{one.left(20), one.mid(20)} << QStringList{oneSeen} << 0;
    QTest::newRow("split before the NUL")
        << Chunks{one.left(one.size() - 1), one.right(1)} << QStringList{oneSeen} << 0;
    QTest::newRow("second frame split across messages")
        << Chunks{one + receipt.left(9), receipt.mid(9)} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("heart-beats only") << Chunks{"\n", "\r\n", "\n\n\r", "\n"} << QStringList{} << 0;
    QTest::newRow("heart-beats between frames")
        << Chunks{"\n\n" + one + "\r\n\n", "\n", receipt} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("CRLF line ends")
        << Chunks{lit("MESSAGE\r\ndestination:/a\r\nid:1\r\n\r\nbody\r\n\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a|id=1}(body<CR><LF>)")} << 0;
    QTest::newRow("CRLF split between CR and LF")
        << Chunks{"\r", "\nMESSAGE\r", "\ndestination:/a\r", "\n\r", lit("\nx\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a}(x)")} << 0;
    QTest::newRow("content-length body holding NUL")
        << Chunks{lit("MESSAGE\ndestination:/a\ncontent-length:5\n\na\0b\0c\0") + receipt}
        << QStringList{QStringLiteral("MESSAGE{destination=/a|content-length=5}(a<NUL>b<NUL>c)"),
                       receiptSeen}
        << 0;
    QTest::newRow("content-length body split at its NULs")
        << Chunks{"MESSAGE\ncontent-length:5\n\na", lit("\0b"), lit("\0"), lit("c\0")}
        << QStringList{QStringLiteral("MESSAGE{content-length=5}(a<NUL>b<NUL>c)")} << 0;
    QTest::newRow("content-length with spaces and an empty body")
        << Chunks{lit("MESSAGE\ncontent-length: 0 \n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{content-length= 0 }()")} << 0;
    QTest::newRow("content-length too short: dropped, next frame read")
        << Chunks{lit("MESSAGE\ncontent-length:2\n\nabcd\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("content-length beyond what came: waits for the rest")
        << Chunks{lit("MESSAGE\ncontent-length:40\n\nab\0") + receipt} << QStringList{} << 0;
    QTest::newRow("content-length too long: dropped, read again from its first NUL")
        << Chunks{lit("MESSAGE\ncontent-length:10\n\nab\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("content-length not a number")
        << Chunks{lit("MESSAGE\ncontent-length:12x\n\nabc\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("content-length negative")
        << Chunks{lit("MESSAGE\ncontent-length:-1\n\nabc\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("escapes")
        << Chunks{lit("MESSAGE\ndestination:/a\\cb\\nc\\\\d\\re\nx\\cy:1\n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a:b<LF>c\\d<CR>e|x:y=1}()")} << 0;
    QTest::newRow("undefined escape: dropped")
        << Chunks{lit("MESSAGE\ndestination:/a\\tb\n\n\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("backslash at the end: dropped")
        << Chunks{lit("MESSAGE\ndestination:/a\\\n\n\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("CONNECTED is read verbatim")
        << Chunks{lit("CONNECTED\nversion:1.2\nserver:a\\cb\\t\n\n\0")}
        << QStringList{QStringLiteral("CONNECTED{version=1.2|server=a\\cb\\t}()")} << 0;
    QTest::newRow("colons in a value")
        << Chunks{lit("MESSAGE\nurl:ws://h:1/x\nempty:\n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{url=ws://h:1/x|empty=}()")} << 0;
    QTest::newRow("UTF-8 header and body")
        << Chunks{lit("MESSAGE\ndestination:/estaci\xC3\xB3n\n\n\xE2\x82\xA1 5\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/estaci\u00F3n}(") +
                       visible(QByteArray("\xE2\x82\xA1 5")) + QLatin1Char(')')}
        << 0;
    QTest::newRow("garbage between frames")
        << Chunks{one + lit("\xFF\xFE garbage \x01\0") + receipt}
        << QStringList{oneSeen, receiptSeen} << 1;
    QTest::newRow("unknown command")
        << Chunks{lit("HELLO\n\nbody\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("lower-case command")
        << Chunks{lit("message\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("header without colon")
        << Chunks{lit("MESSAGE\ndestination /a\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("header with empty name")
        << Chunks{lit("MESSAGE\n:/a\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("NUL inside the headers")
        << Chunks{lit("MESSAGE\ndesti\0nation:/a\n\nbody\0") + receipt} << QStringList{receiptSeen}
        << 2; // the broken head, then its orphaned tail
    QTest::newRow("stray NULs") << Chunks{lit("\0\n\0") + receipt} << QStringList{receiptSeen} << 2;
    QTest::newRow("incomplete frame waits")
        << Chunks{"MESSAGE\ndestination:/a\n\nhalf"} << QStringList{} << 0;
}

void StompTest::parser() {
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, dropped);

    // The outcome must not depend on how the bytes were cut: as given, whole, byte by byte.
    const QByteArray whole = chunks.join();
    Chunks bytes;
    for (const char c : whole)
        bytes << QByteArray(1, c);
    const QList<QPair<const char*, Chunks>> deliveries{
        {"as given", chunks}, {"whole", {whole}}, {"byte by byte", bytes}};
    for (const auto& [name, delivery] : deliveries) {
        StompFrameParser parser;
        QList<StompFrame> frames;
        for (const QByteArray& chunk : delivery)
            frames << parser.feed(chunk);
        QVERIFY2(
            describeAll(frames) == expected,
            qPrintable(QStringLiteral("%1: got %2").arg(name, describeAll(frames).join(" ; "))));
        QVERIFY2(
            parser.droppedFrames() == dropped,
            qPrintable(QStringLiteral("%1: dropped %2").arg(name).arg(parser.droppedFrames())));
    }
}

void StompTest::boundedBuffer_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("failed");

    // The bound is 64 bytes before a frame's NUL.
    const QByteArray receipt("RECEIPT\nreceipt-id:7\n\n\0", 23);
    const QString receiptSeen = QStringLiteral("RECEIPT{receipt-id=7}()");
    const QByteArray filler(50, 'x');
    const QByteArray head("MESSAGE\ndestination:/a\n\n"); // 24 bytes

    QTest::newRow("endless garbage without NUL")
        << Chunks{filler, filler, filler, filler, filler, QByteArray(1, '\0') + receipt}
        << QStringList{} << 1 << true;
    QTest::newRow("one endless header line")
        << Chunks{"MESSAGE\nx:" + filler, filler, filler, lit("\n\n\0") + receipt} << QStringList{}
        << 1 << true;
    QTest::newRow("frame outgrowing the bound across messages")
        << Chunks{head + filler, filler, lit("end\0") + receipt} << QStringList{} << 1 << true;
    QTest::newRow("frame longer than the bound in one message")
        << Chunks{receipt + head + filler + lit("\0") + receipt} << QStringList{receiptSeen} << 1
        << true;
    QTest::newRow("frame of exactly the bound")
        << Chunks{head + QByteArray(40, 'b') + lit("\0") + receipt}
        << QStringList{QStringLiteral("MESSAGE{destination=/a}(") + QByteArray(40, 'b') + ")",
                       receiptSeen}
        << 0 << false;
    QTest::newRow("one byte beyond the bound")
        << Chunks{head + QByteArray(41, 'b') + lit("\0") + receipt} << QStringList{} << 1 << true;
    QTest::newRow("dropped frame skipped past the bound")
        << Chunks{"HELLO\n", filler, filler, lit("\0") + receipt} << QStringList{} << 1 << true;
    QTest::newRow("dropped frame that ends within the bound")
        << Chunks{"HELLO\n", filler, lit("\0") + receipt} << QStringList{receiptSeen} << 1 << false;
    QTest::newRow("declared length beyond the bound, refused before the body")
        << Chunks{"MESSAGE\ncontent-length:1000\n\nab", lit("cd\0") + receipt} << QStringList{} << 1
        << true;
    QTest::newRow("declared length beyond any bound")
        << Chunks{lit("MESSAGE\ncontent-length:99999999999\n\nabc\0") + receipt} << QStringList{}
        << 1 << true;
    QTest::newRow("declared length that fits, headers and body do not")
        << Chunks{"MESSAGE\ncontent-length:40\n\n", QByteArray(40, 'b'), lit("\0") + receipt}
        << QStringList{} << 1 << true;
    QTest::newRow("many small complete frames in one message are fine")
        << Chunks{receipt.repeated(20)} << QStringList(20, receiptSeen) << 0 << false;
}

void StompTest::boundedBuffer() {
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, dropped);
    QFETCH(bool, failed);

    // The same outcome however the bytes are cut: as given, whole, byte by byte.
    constexpr qsizetype kLimit = 64;
    const QByteArray whole = chunks.join();
    Chunks bytes;
    for (const char c : whole)
        bytes << QByteArray(1, c);
    const QList<QPair<const char*, Chunks>> deliveries{
        {"as given", chunks}, {"whole", {whole}}, {"byte by byte", bytes}};
    for (const auto& [name, delivery] : deliveries) {
        StompFrameParser parser(kLimit);
        QList<StompFrame> frames;
        for (const QByteArray& chunk : delivery) {
            frames << parser.feed(chunk);
            QVERIFY2(
                parser.bufferedBytes() <= kLimit,
                qPrintable(QStringLiteral("%1: holds %2").arg(name).arg(parser.bufferedBytes())));
        }
        QVERIFY2(
            describeAll(frames) == expected,
            qPrintable(QStringLiteral("%1: got %2").arg(name, describeAll(frames).join(" ; "))));
        QVERIFY2(
            parser.droppedFrames() == dropped,
            qPrintable(QStringLiteral("%1: dropped %2").arg(name).arg(parser.droppedFrames())));
        QVERIFY2(parser.failed() == failed, name);
        if (!failed)
            continue;
        // A failed stream reads nothing more, not even a good frame; a reset starts afresh.
        QCOMPARE(parser.feed(receiptFrame()).size(), 0);
        QCOMPARE(parser.bufferedBytes(), 0);
        parser.reset();
        QVERIFY(!parser.failed());
        QCOMPARE(describeAll(parser.feed(receiptFrame())),
                 QStringList{QStringLiteral("RECEIPT{receipt-id=7}()")});
    }
}

void StompTest::randomGarbageNeverBreaksTheParser() {
    // Pieces that look like protocol, so the garbage reaches deep into the parser. No
    // content-length: a declared length could legitimately swallow the closing frame.
    const QList<QByteArray> pieces{"MESSAGE\n",
                                   "CONNECTED\n",
                                   "ERROR\r\n",
                                   "destination:",
                                   "/data",
                                   "\\c",
                                   "\\t",
                                   "\\",
                                   ":",
                                   "\n",
                                   "\r\n",
                                   "\n\n",
                                   QByteArray(1, '\0'),
                                   "\xC3",
                                   "\xFF",
                                   "x"};
    const QStringList commands{"MESSAGE", "CONNECTED", "ERROR"};
    QRandomGenerator random(20240611);
    constexpr qsizetype kLimit = 2048;
    StompFrameParser parser(kLimit);
    for (int round = 0; round < 3000; ++round) {
        QByteArray chunk;
        const int parts = random.bounded(12);
        for (int i = 0; i < parts; ++i)
            chunk += pieces.at(random.bounded(int(pieces.size())));
        for (const StompFrame& frame : parser.feed(chunk))
            QVERIFY2(commands.contains(frame.command()), qPrintable(describe(frame)));
        QVERIFY(parser.bufferedBytes() <= kLimit);
    }
    QVERIFY(parser.droppedFrames() > 0);

    // Whatever state the garbage left, a NUL ends it and the next frame reads cleanly.
    const QList<StompFrame> frames =
        parser.feed(lit("\0") + messageFrame("/data/pumps", "{\"ok\":1}"));
    QVERIFY(!frames.isEmpty());
    QCOMPARE(describe(frames.last()),
             QStringLiteral("MESSAGE{destination=/data/pumps|subscription=sub-0}({\"ok\":1})"));
}

// A frame cut into thousands of pieces (a peer sending it a few bytes per message) is parsed
// when it can end, not again at every piece: reading it stays linear in its size.
void StompTest::frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("passes");

    Chunks headers{"MESSAGE\n"};
    for (int i = 0; i < 1000; ++i)
        headers << "h" + QByteArray::number(i) + ":v\n";
    Chunks untilNul = headers;
    untilNul << "\n";
    for (int i = 0; i < 1000; ++i)
        untilNul << "b";
    untilNul << lit("\0");
    QTest::newRow("body up to the NUL") << untilNul << 1000 << QByteArray(1000, 'b') << 3;

    Chunks counted = headers;
    counted << "content-length:2000\n"
            << "\n";
    for (int i = 0; i < 1000; ++i)
        counted << lit("b\0");
    counted << lit("\0");
    QTest::newRow("body of a given length, NULs in it")
        << counted << 1001 << lit("b\0").repeated(1000) << 3;
}

void StompTest::frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd() {
    QFETCH(Chunks, chunks);
    QFETCH(int, headerCount);
    QFETCH(QByteArray, body);
    QFETCH(int, passes);
    StompFrameParser parser;
    QList<StompFrame> frames;
    for (const QByteArray& chunk : chunks)
        frames << parser.feed(chunk);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().headers().size(), headerCount);
    QCOMPARE(frames.first().body(), body);
    QCOMPARE(parser.parsingPasses(), passes);
    QCOMPARE(parser.bufferedBytes(), 0);
}

// -------------------------------------------------------------------- client against broker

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
    QCOMPARE(connects.first().headers, (QList<StompFrame::Header>{{"accept-version", "1.0,1.1,1.2"},
                                                                  {"host", "127.0.0.1"},
                                                                  {"heart-beat", "5000,5000"}}));
    QVERIFY(connects.first().body.isEmpty());
    QCOMPARE(client.negotiatedOutgoingMs(), 5000);
    QCOMPARE(client.negotiatedIncomingMs(), 5000);

    // The WebSocket upgrade carries only what the handshake itself needs: no sub-protocol,
    // no credentials, no cookies.
    QStringList names;
    for (const auto& header : broker.lastHandshakeHeaders())
        names << QString::fromLatin1(header.first).toLower();
    QVERIFY2(names.contains(QStringLiteral("sec-websocket-key")), qPrintable(names.join(',')));
    const QStringList handshake{QStringLiteral("host"),
                                QStringLiteral("upgrade"),
                                QStringLiteral("connection"),
                                QStringLiteral("sec-websocket-key"),
                                QStringLiteral("sec-websocket-version"),
                                QStringLiteral("origin")};
    for (const QString& name : std::as_const(names))
        QVERIFY2(handshake.contains(name), qPrintable(QStringLiteral("extra header ") + name));
}

void StompTest::subscriptionsAreExactAndMessagesArrive() {
    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy messages(&client, &StompClient::message);

    const QString pumpsId = client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 1);

    // Subscribing while connected goes out at once; subscribing again changes nothing.
    const QString otherId = client.subscribe(QStringLiteral("/data/other"));
    QVERIFY(otherId != pumpsId);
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
    const QByteArray big = "{\"content\":\"" + QByteArray(200'000, 'z') + "\"}";
    QCOMPARE(broker.publish(QStringLiteral("/data/nobody"), "{}"), 0);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), body), 1);
    QCOMPARE(broker.publish(QStringLiteral("/data/other"), big), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 2000);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("/data/pumps"));
    QCOMPARE(messages.at(0).at(1).toByteArray(), body);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("/data/other"));
    QCOMPARE(messages.at(1).at(1).toByteArray(), big);
}

void StompTest::liberalFraming_data() {
    QTest::addColumn<Chunks>("wsMessages");
    QTest::addColumn<QStringList>("expected"); // "destination|body"

    QTest::newRow("no message-id, unknown headers, no content-length")
        << Chunks{lit("MESSAGE\nx-custom:1\ndestination:/data/pumps\npriority:4\n\n[1]\0")}
        << QStringList{"/data/pumps|[1]"};
    QTest::newRow("content-length and a newline after the NUL")
        << Chunks{lit("MESSAGE\ndestination:/data/pumps\ncontent-length:3\n\n[2]\0\n")}
        << QStringList{"/data/pumps|[2]"};
    QTest::newRow("CRLF line ends")
        << Chunks{lit("MESSAGE\r\ndestination:/data/pumps\r\n\r\n[3]\0\r\n")}
        << QStringList{"/data/pumps|[3]"};
    QTest::newRow("two frames in one WebSocket message")
        << Chunks{messageFrame("/data/pumps", "[4]") + messageFrame("/data/pumps", "[5]")}
        << QStringList{"/data/pumps|[4]", "/data/pumps|[5]"};
    QTest::newRow("one frame across three WebSocket messages")
        << Chunks{"MESSAGE\ndesti", "nation:/data/pumps\n\n[", lit("6]\0")}
        << QStringList{"/data/pumps|[6]"};
    QTest::newRow("heart-beats around frames")
        << Chunks{"\n", "\r\n" + messageFrame("/data/pumps", "[7]") + "\n\n", "\n"}
        << QStringList{"/data/pumps|[7]"};
    QTest::newRow("subscription named, destination not")
        << Chunks{lit("MESSAGE\nsubscription:{id}\nmessage-id:9\n\n[8]\0")}
        << QStringList{"/data/pumps|[8]"};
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
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);

    for (QByteArray m : std::as_const(wsMessages))
        broker.sendRaw(m.replace("{id}", id.toUtf8()));
    // A closing marker: once it is in, everything before it has been handled.
    broker.sendRaw(endMarker());
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString() == QLatin1String("/end"), 2000);

    QStringList seen;
    for (const auto& args : std::as_const(messages))
        seen << args.at(0).toString() + QLatin1Char('|') +
                    QString::fromUtf8(args.at(1).toByteArray());
    seen.removeLast();
    QCOMPARE(seen, expected);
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
    QTest::newRow("a subscription that is not ours")
        << lit("MESSAGE\ndestination:/data/pumps\nsubscription:sub-99\n\n[4]\0") << "";
    QTest::newRow("no subscription: by destination")
        << lit("MESSAGE\ndestination:/data/pumps\n\n[5]\0") << "/data/pumps|[5]";
    QTest::newRow("neither") << lit("MESSAGE\nmessage-id:7\n\n[6]\0") << "";
}

void StompTest::messagesGoToTheSubscriptionTheyName() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, delivered);

    StompBroker broker;
    QVERIFY(broker.start());
    StompClient client(fastOptions());
    QSignalSpy messages(&client, &StompClient::message);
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
    seen.removeLast();
    QCOMPARE(seen, delivered.isEmpty() ? QStringList() : QStringList{delivered});
}

void StompTest::reconnectsAndResubscribesAfterBrokerRestart() {
    StompBroker broker;
    QVERIFY(broker.start());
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
    QCOMPARE(connected.count(), 1);

    QVERIFY(broker.start(port));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 2);
    QCOMPARE(broker.connectCount(), 2);
    const auto subscribes = framesNamed(broker, QStringLiteral("SUBSCRIBE"));
    QCOMPARE(subscribes.size(), 2);
    for (const auto& subscribe : subscribes)
        QCOMPARE(subscribe.headers,
                 (QList<StompFrame::Header>{{"destination", "/data/pumps"}, {"id", id}}));

    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 2000);
}

// A server that drops every connection at once is tried again after the delay each time, never
// in a tight loop.
void StompTest::reconnectsOnlyAfterTheDelay() {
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
    QElapsedTimer clock;
    clock.start();
    client.activate(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())));
    QTest::qWait(600);
    client.deactivate();
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(150);
    QVERIFY2(attempts >= 2, qPrintable(QString::number(attempts)));
    QVERIFY2(attempts <= elapsed / 100 + 1,
             qPrintable(QStringLiteral("%1 attempts in %2 ms").arg(attempts).arg(elapsed)));
}

void StompTest::silentBrokerIsDropped() {
    StompBroker broker;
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
    QVERIFY(broker.receivedHeartBeats() >= 3);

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
    FreezableRelay relay(quint16(peer.url().port()));
    StompClient::Options options = fastOptions(); // pings every 100 ms, 200 ms allowance
    options.reconnectDelayMs = 5'000;             // one connection only in this test
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    client.activate(relay.url());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    QCOMPARE(client.negotiatedIncomingMs(), 0);
    QCOMPARE(client.negotiatedOutgoingMs(), 0);
    QVERIFY(client.isPinging());

    // Only pongs come back, yet the idle connection outlives its allowance several times.
    QTest::qWait(800);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(peer.messages, QList<QByteArray>{peer.messages.value(0)});
    QVERIFY(peer.received("CONNECT\n")); // and nothing else: pings are no STOMP messages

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
    QVERIFY(!client.isPinging());
}

// A frame that starts well and never ends, sent as whole 64 KB messages, is not read for ever:
// past the bound the connection is dropped, and the next one reads frames again.
void StompTest::endlessFrameDropsTheConnection() {
    ScriptedPeer peer(lit("CONNECTED\nversion:1.2\n\n\0"));
    StompClient::Options options = fastOptions();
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
    const QString piece(64 * 1024, QLatin1Char('x'));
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
    flood.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    flood.stop();
    QVERIFY2(sent > options.maxFrameBytes, qPrintable(QString::number(sent)));
    QCOMPARE(messages.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 2000);
    QCOMPARE(peer.connections, 2);
    QTRY_VERIFY_WITH_TIMEOUT(peer.received("SUBSCRIBE\n"), 1000);
    peer.current->sendTextMessage(QString::fromUtf8(messageFrame("/data/pumps", "[1]")));
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 2000);
    QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("[1]"));
}

void StompTest::unansweredConnectIsRetried() {
    StompBroker broker;
    QVERIFY(broker.start());
    broker.setSilent(true); // takes the WebSocket, never answers CONNECT
    StompClient client(fastOptions());
    QSignalSpy connected(&client, &StompClient::connected);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(broker.url()));

    // Each attempt is abandoned after the connect time-out and retried after the delay.
    QTRY_VERIFY_WITH_TIMEOUT(broker.connectCount() >= 3, 3000);
    QCOMPARE(connected.count(), 0);
    QVERIFY(framesNamed(broker, QStringLiteral("SUBSCRIBE")).isEmpty());

    broker.setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 1);
}

void StompTest::connectedDialects_data() {
    QTest::addColumn<QByteArray>("connectedFrame");
    QTest::addColumn<int>("outgoingMs");
    QTest::addColumn<int>("incomingMs");

    // The client offers 60,60.
    QTest::newRow("1.2, same heart-beats")
        << lit("CONNECTED\nversion:1.2\nheart-beat:60,60\nsession:s1\nserver:b/1\n\n\0") << 60
        << 60;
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
    QTest::newRow("unreadable heart-beat")
        << lit("CONNECTED\nversion:1.2\nheart-beat:soon\n\n\0") << 0 << 0;
}

void StompTest::connectedDialects() {
    QFETCH(QByteArray, connectedFrame);
    QFETCH(int, outgoingMs);
    QFETCH(int, incomingMs);

    ScriptedPeer peer(connectedFrame);
    peer.keepAlive(20);
    StompClient::Options options = fastOptions();
    options.outgoingHeartBeatMs = 60;
    options.incomingHeartBeatMs = 60;
    options.reconnectDelayMs = 5'000;
    StompClient client(options);
    QSignalSpy connected(&client, &StompClient::connected);
    QSignalSpy disconnected(&client, &StompClient::disconnected);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(peer.url());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.received("SUBSCRIBE\ndestination:/data/pumps\nid:"), 1000);
    QCOMPARE(client.negotiatedOutgoingMs(), outgoingMs);
    QCOMPARE(client.negotiatedIncomingMs(), incomingMs);

    // Heart-beats go out only when agreed.
    if (outgoingMs > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(peer.heartBeatsReceived() >= 2, 1500);
    } else {
        QTest::qWait(250);
        QCOMPARE(peer.heartBeatsReceived(), 0);
    }

    // Silence is punished only when beats from the broker were agreed; without them the broker
    // answers the client's pings, which keeps the connection.
    peer.stopKeepAlive();
    if (incomingMs > 0) {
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
    QCOMPARE(framesNamed(broker, QStringLiteral("DISCONNECT")).size(), 1);
    QTest::qWait(400); // several reconnect delays
    QCOMPARE(broker.connectCount(), 1);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(connected.count(), 1);

    // Activating again starts afresh, subscriptions included.
    client.activate(QUrl(broker.url()));
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 1, 2000);
    QCOMPARE(connected.count(), 2);

    // Deactivated while retrying a lost connection: the pending retry is cancelled too.
    const quint16 port = broker.port();
    broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);
    client.deactivate();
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
    auto* client = new StompClient(fastOptions());
    QPointer<StompClient> guard(client);
    int delivered = 0;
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
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 0, 2000);
    QTest::qWait(300);
    QCOMPARE(delivered, 1);
    QCOMPARE(broker.connectCount(), 1);
    QCOMPARE(guard.isNull(), destroy);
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

    const QList<QByteArray> pieces{
        "MESSAGE\n",     "CONNECTED\n", "destination:", "/data/pumps", "\\c",
        "\\x",           "\n",          "\r\n",         "\n\n",        QByteArray(1, '\0'),
        "{\"content\":", "\xC3\xB1",    "garbage"};
    QRandomGenerator random(77);
    for (int round = 0; round < 200; ++round) {
        QByteArray chunk;
        const int parts = 1 + random.bounded(10);
        for (int i = 0; i < parts; ++i)
            chunk += pieces.at(random.bounded(int(pieces.size())));
        broker.sendRaw(chunk);
    }
    broker.sendRaw(QByteArray(1, '\0') + endMarker());
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString() == QLatin1String("/end"), 3000);
    QVERIFY(client.isConnected());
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

    raw.send(lit("CONNECT\naccept-version:1.1,1.2\nhost:127.0.0.1\nheart-beat:0,0\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("CONNECTED").has_value(), 2000);
    const StompFrame connectedFrame = *raw.frame("CONNECTED");
    QCOMPARE(hdr(connectedFrame, "version"), QStringLiteral("1.2"));
    QCOMPARE(hdr(connectedFrame, "heart-beat"), QStringLiteral("0,0"));
    QVERIFY(connectedFrame.header("session").has_value());
    QCOMPARE(broker.sessionCount(), 1);

    raw.send(lit("SUBSCRIBE\nid:7\ndestination:/data/pumps\nreceipt:r1\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("RECEIPT").has_value(), 2000);
    QCOMPARE(hdr(*raw.frame("RECEIPT"), "receipt-id"), QStringLiteral("r1"));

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
    QCOMPARE(names, (QStringList{"subscription", "message-id", "destination", "content-type",
                                 "content-length"}));
    QCOMPARE(hdr(first, "subscription"), QStringLiteral("7"));
    QCOMPARE(hdr(first, "destination"), QStringLiteral("/data/pumps"));
    QCOMPARE(hdr(first, "content-type"), QStringLiteral("application/json"));
    QCOMPARE(hdr(first, "content-length"), QString::number(body.size()));
    QCOMPARE(first.body(), body);
    QVERIFY(hdr(messages.at(1), "message-id") != hdr(first, "message-id"));

    raw.send(lit("UNSUBSCRIBE\nid:7\nreceipt:r2\n\n\0"));
    QTRY_COMPARE_WITH_TIMEOUT(raw.count("RECEIPT"), 2, 2000);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), body), 0);

    raw.send(lit("DISCONNECT\nreceipt:r3\n\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.closed, 2000);
    QCOMPARE(raw.count("RECEIPT"), 3);
    QCOMPARE(hdr(raw.frames.last(), "receipt-id"), QStringLiteral("r3"));
    QCOMPARE(raw.count("ERROR"), 0);
    QCOMPARE(broker.sessionCount(), 0);

    QStringList commands;
    for (const auto& f : broker.receivedFrames())
        commands << f.command;
    QCOMPARE(commands, (QStringList{"CONNECT", "SUBSCRIBE", "UNSUBSCRIBE", "DISCONNECT"}));
}

void StompTest::brokerHeartBeats_data() {
    QTest::addColumn<QString>("clientHeartBeat"); // empty: header left out
    QTest::addColumn<int>("brokerSend");
    QTest::addColumn<int>("brokerReceive");
    QTest::addColumn<QString>("answered");

    QTest::newRow("client wants none") << "0,0" << 50 << 50 << "0,0";
    QTest::newRow("slower side wins") << "40,120" << 50 << 50 << "120,50";
    QTest::newRow("broker wants none") << "40,40" << 0 << 0 << "0,0";
    QTest::newRow("broker only sends") << "40,40" << 50 << 0 << "50,0";
    QTest::newRow("no header") << "" << 50 << 50 << "0,0";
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
    raw.keepAlive(10);
    raw.send(connect + lit("\n\0"));
    QTRY_VERIFY_WITH_TIMEOUT(raw.frame("CONNECTED").has_value(), 2000);
    QCOMPARE(hdr(*raw.frame("CONNECTED"), "heart-beat"), answered);

    // The broker keeps its side of the bargain...
    const int brokerSends = answered.section(QLatin1Char(','), 0, 0).toInt();
    const int brokerExpects = answered.section(QLatin1Char(','), 1, 1).toInt();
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
        QTest::qWait(250);
        QVERIFY(!raw.closed);
        QCOMPARE(broker.sessionCount(), 1);
    }
}

void StompTest::brokerRefusesProtocolErrors_data() {
    QTest::addColumn<Chunks>("frames");

    const QByteArray connect("CONNECT\naccept-version:1.2\nheart-beat:0,0\n\n\0", 44);
    QTest::newRow("SUBSCRIBE before CONNECT")
        << Chunks{lit("SUBSCRIBE\nid:1\ndestination:/d\n\n\0")};
    QTest::newRow("no common version") << Chunks{lit("CONNECT\naccept-version:1.0,1.1\n\n\0")};
    QTest::newRow("header without colon") << Chunks{lit("CONNECT\nbroken\n\n\0")};
    QTest::newRow("SUBSCRIBE without id")
        << Chunks{connect, lit("SUBSCRIBE\ndestination:/d\n\n\0")};
    QTest::newRow("undefined escape")
        << Chunks{connect, lit("SUBSCRIBE\nid:1\ndestination:/\\q\n\n\0")};
}

void StompTest::brokerRefusesProtocolErrors() {
    QFETCH(Chunks, frames);

    StompBroker broker;
    QVERIFY(broker.start());
    RawClient raw(broker.url());
    QTRY_VERIFY_WITH_TIMEOUT(raw.isOpen(), 2000);
    for (const QByteArray& frame : std::as_const(frames))
        raw.send(frame);
    QTRY_VERIFY_WITH_TIMEOUT(raw.closed, 2000);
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
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/pumps")), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(QStringLiteral("/data/other")), 1, 2000);
    QCOMPARE(broker.sessionCount(), 2);

    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[1]"), 2);
    QCOMPARE(broker.publish(QStringLiteral("/data/other"), "[2]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messagesB.count(), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(messagesA.count(), 1, 2000);
    QCOMPARE(messagesA.first().at(1).toByteArray(), QByteArray("[1]"));

    // One client leaving does not disturb the other.
    a.deactivate();
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 1, 2000);
    QCOMPARE(broker.publish(QStringLiteral("/data/pumps"), "[3]"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(messagesB.count(), 3, 2000);
    QCOMPARE(messagesA.count(), 1);
}

QTEST_GUILESS_MAIN(StompTest)
#include "stomp_test.moc"
