// The live feed's WebSocket layer: the frames a server sends, read however they are cut, the
// client's masked frames, the opening handshake, and one connection against a scripted server
// that speaks raw bytes (the STOMP tests run the connection against a full WebSocket server).

#include "resources/web_socket_connection.h"
#include "resources/web_socket_frame_reader.h"
#include "resources/web_socket_frame_writer.h"
#include "resources/web_socket_handshake.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

namespace {

using Kind = WebSocketFrameReader::Kind;

// A server frame (never masked): fin, opcode, payload; rsv and mask bits for the faulty ones.
QByteArray serverFrame(int opcode, const QByteArray& payload, bool fin = true, quint8 extra = 0,
                       bool masked = false) {
    QByteArray out;
    // The first byte holds the fin bit, any reserved bits from `extra` and the opcode: a final
    // text frame starts with 0x81, and the same frame with `extra` 0x40 starts with 0xC1.
    out.append(char((fin ? 0x80 : 0) | extra | opcode));
    const quint8 mask = masked ? 0x80 : 0;
    // The length takes the shortest of three forms. 125 fits in the second byte; 300 becomes 126
    // followed by 0x01 0x2C; 70000 becomes 127 followed by eight bytes, high byte first.
    if (payload.size() < 126) {
        out.append(char(mask | payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        out.append(char(mask | 126));
        out.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    } else {
        out.append(char(mask | 127));
        // The size is widened to 64 bits before shifting, because a shift by 56 is undefined on a
        // 32-bit type.
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((quint64(payload.size()) >> shift) & 0xFF));
    }
    // A set mask bit announces four key bytes between the length and the payload, so they are
    // added to leave the mask bit as the frame's one fault.
    if (masked)
        out.append(QByteArray(4, '\0'));
    return out + payload;
}

// The body of a close frame: the code as two bytes, high byte first, then the reason. 1001 is
// 0x03E9, so it gives 0x03 0xE9.
QByteArray closeBody(quint16 code, const QByteArray& reason) {
    return QByteArray(1, char(code >> 8)) + char(code & 0xFF) + reason;
}

// The events as one readable line.
QString describe(const QList<WebSocketFrameReader::Event>& events) {
    QStringList parts;
    for (const auto& event : events) {
        // Indexed by the numeric value of Kind, so the names must stay in the order of that enum,
        // and a new kind needs a name here or the lookup runs past the array.
        static const char* const names[] = {"text", "binary", "ping", "pong", "close"};
        QString part = QString::fromLatin1(names[int(event.kind)]);
        // The code is printed for each close, even one without a body, so the rows can tell 1005
        // from a code that was really sent.
        if (event.kind == Kind::Close)
            part += QLatin1Char(' ') + QString::number(event.closeCode);
        // Long payloads are shown by size to keep failures readable. An empty payload adds
        // nothing, so an empty text message reads just "text".
        if (event.payload.size() > 40)
            part += QStringLiteral(" <%1 bytes>").arg(event.payload.size());
        else if (!event.payload.isEmpty())
            part += QLatin1Char(' ') + QString::fromUtf8(event.payload);
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}

// What a client frame says, unmasked: opcode and payload, or nothing when it is not one whole
// masked frame.
struct ClientFrame {
    int opcode = -1;
    QByteArray payload;
    qsizetype size = 0; // bytes the frame took
};

// Reads only the first frame in `bytes`. An incomplete frame gives nothing, so tests can poll with
// it until enough has arrived, then use `size` to step to the frame that follows.
std::optional<ClientFrame> readClientFrame(const QByteArray& bytes) {
    // The fin and mask bits are both required: an unmasked or fragmented client frame counts as no
    // frame, and the test waiting for it fails.
    if (bytes.size() < 2 || !(quint8(bytes[1]) & 0x80) || !(quint8(bytes[0]) & 0x80))
        return std::nullopt;
    quint64 length = quint8(bytes[1]) & 0x7F;
    qsizetype at = 2;
    if (length == 126) {
        length = qFromBigEndian<quint16>(bytes.constData() + 2);
        at = 4;
    } else if (length == 127) {
        length = qFromBigEndian<quint64>(bytes.constData() + 2);
        at = 10;
    }
    // The 4 is the mask key, which sits between the length and the payload.
    if (bytes.size() < at + 4 + qsizetype(length))
        return std::nullopt;
    const QByteArray key = bytes.mid(at, 4);
    QByteArray payload = bytes.mid(at + 4, qsizetype(length));
    // The key repeats every four bytes. XOR undoes itself, so the step that masked the payload
    // also unmasks it.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ key[i % 4]);
    return ClientFrame{quint8(bytes[0]) & 0x0F, payload, at + 4 + qsizetype(length)};
}

// The accept value comes from the code under test, so the connection tests only show that both
// sides agree; handshakeAnswer_data checks it against a fixed value.
QByteArray goodAnswer(const QByteArray& key) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           WebSocketHandshake::acceptFor(key) + "\r\n\r\n";
}

// A server that answers the handshake as told and then sends what the test says, recording
// what the client sent after its request.
class ScriptedServer : public QObject {
public:
    ScriptedServer() {
        // No port is given, so the system picks a free one and url() reads it back. Tests running
        // side by side do not collide.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Only the latest connection is kept. The socket belongs to server_ and goes with it.
            peer = server_.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [this] { onRead(); });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/feed").arg(server_.serverPort()));
    }

    // The answer to the request, given its key; the default is a correct one.
    std::function<QByteArray(const QByteArray& key)> answer = goodAnswer;
    QByteArray afterAnswer; // sent in the same write as the answer
    QPointer<QTcpSocket> peer;
    QByteArray request;
    QByteArray received; // what came after the request

private:
    void onRead() {
        const QByteArray bytes = peer->readAll();
        // The blank line that ends the request switches the phase: bytes read after it are client
        // frames and go to `received`, which the tests parse from its first byte.
        if (request.contains("\r\n\r\n")) {
            received += bytes;
            return;
        }
        request += bytes;
        // The request may arrive in pieces, so nothing is answered until its blank line is in.
        if (!request.contains("\r\n\r\n"))
            return;
        // 19 is the length of "Sec-WebSocket-Key: ", so `at` is the first character of the key,
        // which runs to the end of its line.
        const qsizetype at = request.indexOf("Sec-WebSocket-Key: ") + 19;
        const QByteArray key = request.mid(at, request.indexOf("\r\n", at) - at);
        // One write for both, so the client can find its first frame in the same read as the end
        // of the handshake.
        peer->write(answer(key) + afterAnswer);
    }

    QTcpServer server_;
};

} // namespace

// Qt Test pairs each slot with the one of the same name plus `_data` and runs it once per row, so
// the two must be renamed together.
class WebSocketTest : public QObject {
    Q_OBJECT
private slots:
    void readerFramesHoweverCut_data();
    void readerFramesHoweverCut();
    void readerNeverBuffersAnOversizedFrame();
    void writerMasksEveryLength_data();
    void writerMasksEveryLength();
    void handshakeRequest_data();
    void handshakeRequest();
    void handshakeAnswer_data();
    void handshakeAnswer();
    void connectionTalksToAServer();
    void deletedConnectionStillDeliversWhatItSent();
    void connectionEndsOnceWhateverEndsIt_data();
    void connectionEndsOnceWhateverEndsIt();
    void pingsReadTogetherGetOnePong();
};

void WebSocketTest::readerFramesHoweverCut_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxMessage");
    // The events are compared as the single line describe() makes of them; an error code of 0
    // means that the reader must not fail.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("errorCode");

    // Well above the largest payload here, 70000 bytes, so the size limit plays no part in the
    // rows that use it.
    const qsizetype big = 1 << 20;
    QTest::newRow("text") << serverFrame(1, "hola") << big << "text hola" << 0;
    QTest::newRow("binary, 16-bit length")
        << serverFrame(2, QByteArray(300, 'b')) << big << "binary <300 bytes>" << 0;
    QTest::newRow("binary, 64-bit length")
        << serverFrame(2, QByteArray(70000, 'b')) << big << "binary <70000 bytes>" << 0;
    QTest::newRow("empty text") << serverFrame(1, "") << big << "text" << 0;
    // The ping is reported first although it arrives second: a control frame is delivered at once,
    // while "ho", "l" and "a" wait for the final fragment.
    QTest::newRow("fragments with a ping between")
        << serverFrame(1, "ho", false) + serverFrame(9, "p") + serverFrame(0, "l", false) +
               serverFrame(0, "a")
        << big << "ping p | text hola" << 0;
    QTest::newRow("several messages packed")
        << serverFrame(1, "a") + serverFrame(10, "") + serverFrame(2, "b") << big
        << "text a | pong | binary b" << 0;
    // 0xC3 0xA1 is one character, and neither half is valid alone. Checking each fragment as a
    // complete text would wrongly refuse this message.
    QTest::newRow("multi-byte UTF-8 cut inside a character")
        << serverFrame(1, "\xC3", false) + serverFrame(0, "\xA1") << big << "text \u00e1" << 0;
    // A close ends the reading without an error: the valid frame behind it yields no event.
    QTest::newRow("close with code and reason, nothing read after it")
        << serverFrame(8, closeBody(1001, "adios")) + serverFrame(1, "late") << big
        << "close 1001 adios" << 0;
    // 1005 stands for "no code was given". It is reported to the caller and never travels in a
    // frame.
    QTest::newRow("close without a body") << serverFrame(8, "") << big << "close 1005" << 0;
    // The limit is inclusive: 125 bytes pass with a limit of 125.
    QTest::newRow("message exactly at the limit")
        << serverFrame(1, QByteArray(125, 'x')) << qsizetype(125) << "text <125 bytes>" << 0;

    QTest::newRow("reserved bit") << serverFrame(1, "a", true, 0x40) << big << "" << 1002;
    QTest::newRow("masked by the server")
        << serverFrame(1, "a", true, 0, true) << big << "" << 1002;
    QTest::newRow("unknown data opcode") << serverFrame(3, "a") << big << "" << 1002;
    QTest::newRow("unknown control opcode") << serverFrame(11, "") << big << "" << 1002;
    // 125 bytes is the most a control frame may carry, so 126 is the first length refused, however
    // high the message limit is.
    QTest::newRow("control frame too long")
        << serverFrame(9, QByteArray(126, 'p')) << big << "" << 1002;
    QTest::newRow("fragmented control frame") << serverFrame(9, "p", false) << big << "" << 1002;
    QTest::newRow("continuation of nothing") << serverFrame(0, "a") << big << "" << 1002;
    QTest::newRow("message inside a message")
        << serverFrame(1, "a", false) + serverFrame(1, "b") << big << "" << 1002;
    // A close body is either empty or starts with a two-byte code, so a single byte cannot be read
    // as either.
    QTest::newRow("close with a one-byte body") << serverFrame(8, "x") << big << "" << 1002;
    // The size is passed because the literal contains zero bytes. The length is also far over the
    // limit, so expecting 1002 fixes the order: the top bit is checked before the size.
    QTest::newRow("64-bit length with the top bit")
        << QByteArray("\x82\x7F\x80\0\0\0\0\0\0\x01", 10) << big << "" << 1002;
    // 0xC3 must be followed by a byte from 0x80 to 0xBF, and 0x28 is not one.
    QTest::newRow("text that is not UTF-8") << serverFrame(1, "\xC3\x28") << big << "" << 1007;
    // These two bytes spell "/" in a longer form than it needs, which UTF-8 forbids even though
    // the bits decode.
    QTest::newRow("overlong UTF-8") << serverFrame(1, "\xC0\xAF") << big << "" << 1007;
    QTest::newRow("frame over the limit")
        << serverFrame(2, QByteArray(200, 'x')) << qsizetype(125) << "" << 1009;
    // Each fragment fits alone, but 100 + 26 = 126 is over 125: the limit applies to the whole
    // message, not to a frame.
    QTest::newRow("fragments over the limit")
        << serverFrame(2, QByteArray(100, 'x'), false) + serverFrame(0, QByteArray(26, 'x'))
        << qsizetype(125) << "" << 1009;
    QTest::newRow("messages before an error are kept")
        << serverFrame(1, "ok") + serverFrame(1, "a", true, 0x10) << big << "text ok" << 1002;
}

void WebSocketTest::readerFramesHoweverCut() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxMessage);
    QFETCH(QString, events);
    QFETCH(int, errorCode);
    // Whole, byte by byte, and in three uneven pieces: always the same reading.
    const QList<qsizetype> steps{bytes.size(), 1, bytes.size() / 3 + 1};
    for (const qsizetype step : steps) {
        // A fresh reader for each way of cutting, since a reader carries its state from one feed
        // to the next.
        WebSocketFrameReader reader(maxMessage);
        QList<WebSocketFrameReader::Event> read;
        // A 304-byte row is cut at 102, 102 and 100 bytes. The loop does not stop at an error or a
        // close, so a reader that has finished must ignore the rest and keep its first error code.
        for (qsizetype at = 0; at < bytes.size(); at += step)
            read +=
                reader.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        QCOMPARE(describe(read), events);
        QCOMPARE(int(reader.errorCode()), errorCode);
        QCOMPARE(reader.failed(), errorCode != 0);
    }
}

void WebSocketTest::readerNeverBuffersAnOversizedFrame() {
    // Only the header of a 2 GB frame: refused at once, before any of its payload.
    WebSocketFrameReader reader(1024);
    // The eight length bytes hold 0x80000000, which is 2147483648. The explicit size keeps the
    // zero bytes inside the literal.
    QVERIFY(reader.feed(QByteArray("\x82\x7F\0\0\0\0\x80\0\0\0", 10)).isEmpty());
    QCOMPARE(reader.errorCode(), quint16(1009));
    // Failure is lasting: even a well-formed frame yields nothing until reset(), after which the
    // same reader works again.
    QVERIFY(reader.feed(serverFrame(1, "after")).isEmpty());
    reader.reset();
    QCOMPARE(describe(reader.feed(serverFrame(1, "again"))), QStringLiteral("text again"));
}

void WebSocketTest::writerMasksEveryLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("headerBytes");
    // The lengths sit on both sides of each change of form. The header is two bytes, plus 0, 2 or
    // 8 of extended length, plus 4 of mask key: 6, 8 or 14.
    for (const auto& [length, header] :
         {std::pair{0, 6}, {125, 6}, {126, 8}, {65535, 8}, {65536, 14}})
        QTest::addRow("%d bytes", length) << length << header;
}

void WebSocketTest::writerMasksEveryLength() {
    QFETCH(int, length);
    QFETCH(int, headerBytes);
    QByteArray payload(length, '\0');
    // Neighbouring bytes differ, so a byte masked with the wrong part of the key or put out of
    // place shows up when read back. Longer payloads are not valid UTF-8, so the writer has to
    // frame them unchecked.
    for (int i = 0; i < length; ++i)
        payload[i] = char(i * 7);
    const QByteArray frame =
        WebSocketFrameWriter::frame(WebSocketFrameWriter::Opcode::Text, payload, 0xA1B2C3D4);
    QCOMPARE(frame.size(), headerBytes + length);
    const std::optional<ClientFrame> read = readClientFrame(frame);
    QVERIFY(read);
    QCOMPARE(read->opcode, 1);
    QCOMPARE(read->payload, payload);
    if (length > 4) // the mask is applied, not only announced
        QVERIFY(frame.mid(headerBytes, 4) != payload.left(4));
    const std::optional<ClientFrame> close =
        readClientFrame(WebSocketFrameWriter::closeFrame(1002, 7));
    QVERIFY(close);
    QCOMPARE(close->opcode, 8);
    // 1002 is 0x03EA. The body is exactly these two bytes, with no reason text.
    QCOMPARE(close->payload, QByteArray("\x03\xEA", 2));
}

void WebSocketTest::handshakeRequest_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("firstLines"); // up to the Upgrade line; empty = refused

    QTest::newRow("path and port")
        << "ws://station.local:8080/ws/pumps"
        << QByteArray("GET /ws/pumps HTTP/1.1\r\nHost: station.local:8080\r\n");
    // With no port in the address, Host carries none either. An empty path becomes "/", as a
    // request line cannot go without one.
    QTest::newRow("no path, query kept")
        << "wss://10.0.0.5?token=a%20b"
        << QByteArray("GET /?token=a%20b HTTP/1.1\r\nHost: 10.0.0.5\r\n");
    // The brackets stay in Host; without them the port could not be told from the address.
    QTest::newRow("IPv6 host") << "ws://[::1]:9000/s"
                               << QByteArray("GET /s HTTP/1.1\r\nHost: [::1]:9000\r\n");
    QTest::newRow("user info never sent")
        << "ws://user:secret@host/s" << QByteArray("GET /s HTTP/1.1\r\nHost: host\r\n");
    // Decoding %0D%0A here would end the request line and turn the rest of the path into a header
    // of its own.
    QTest::newRow("line breaks stay encoded")
        << "ws://host/a%0D%0AX-Injected: 1"
        << QByteArray("GET /a%0D%0AX-Injected:%201 HTTP/1.1\r\nHost: host\r\n");
    QTest::newRow("http address refused") << "http://host/s" << QByteArray();
    QTest::newRow("no host refused") << "ws:///s" << QByteArray();
}

void WebSocketTest::handshakeRequest() {
    QFETCH(QString, url);
    QFETCH(QByteArray, firstLines);
    // The key is handed in rather than drawn at random, so the whole request can be compared byte
    // for byte.
    const WebSocketHandshake handshake(QUrl(url), "dGhlIHNhbXBsZSBub25jZQ==");
    const QByteArray request = handshake.request();
    if (firstLines.isEmpty()) {
        // An unusable address shows as an empty request with an error text, before any connection
        // is tried.
        QVERIFY(request.isEmpty());
        QVERIFY(!handshake.error().isEmpty());
        return;
    }
    QCOMPARE(request, firstLines + "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n\r\n");
}

void WebSocketTest::handshakeAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("leftover");

    // The example key and accept value every WebSocket implementation agrees on.
    const QByteArray accept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
    // Each line in `headers` must bring its own line break; the one added here makes the blank
    // line that ends the answer.
    const auto answer = [&](const QByteArray& status, const QByteArray& headers) {
        return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n";
    };
    const QByteArray good =
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n";
    const int accepted = int(WebSocketHandshake::Status::Accepted);
    const int refused = int(WebSocketHandshake::Status::Refused);
    const int incomplete = int(WebSocketHandshake::Status::Incomplete);

    // Whatever follows the blank line belongs to the frame reader. These three bytes are a
    // complete text frame holding "x", and they must come back as leftover.
    QTest::newRow("accepted, first frame after it")
        << answer("101 Switching Protocols", good) + "\x81\x01x" << accepted
        << QByteArray("\x81\x01x");
    // Connection is a list, so Upgrade has to be found among its entries, not compared with the
    // whole value.
    QTest::newRow("header names and values in any case")
        << answer("101 OK", "upgrade: WebSocket\r\nconnection: keep-alive, Upgrade\r\n"
                            "sec-websocket-accept: " +
                                accept + "\r\n")
        << accepted << QByteArray();
    QTest::newRow("not switching") << answer("200 OK", good) << refused << QByteArray();
    QTest::newRow("status line after a stray CR")
        << "\r" + answer("101 Switching Protocols", good) << refused << QByteArray();
    QTest::newRow("not HTTP") << answer("101", good).replace("HTTP/1.1", "SIP/2.0") << refused
                              << QByteArray();
    QTest::newRow("wrong accept key")
        << answer("101 Switching Protocols", QByteArray(good).replace(accept, "AAAA")) << refused
        << QByteArray();
    QTest::newRow("no upgrade header")
        << answer("101 Switching Protocols", QByteArray(good).replace("Upgrade: websocket\r\n", ""))
        << refused << QByteArray();
    QTest::newRow("connection not upgrading")
        << answer("101 Switching Protocols",
                  QByteArray(good).replace("Connection: Upgrade", "Connection: close"))
        << refused << QByteArray();
    // The request lists no extensions, so an answer that turns one on would change the frames in a
    // way the client never agreed to.
    QTest::newRow("extension never offered")
        << answer("101 Switching Protocols",
                  good + "Sec-WebSocket-Extensions: permessage-deflate\r\n")
        << refused << QByteArray();
    // An answer that never ends has to be refused at some size; waiting for its blank line would
    // buffer without bound.
    QTest::newRow("answer without an end")
        << "HTTP/1.1 101 Switching Protocols\r\n" + QByteArray(20000, 'x') << refused
        << QByteArray();
    QTest::newRow("answer not finished yet")
        << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n") << incomplete
        << QByteArray();
}

void WebSocketTest::handshakeAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QByteArray, leftover);
    // Whole and byte by byte.
    for (const qsizetype step : {answer.size(), qsizetype(1)}) {
        WebSocketHandshake handshake(QUrl(QStringLiteral("ws://h/")), "dGhlIHNhbXBsZSBub25jZQ==");
        WebSocketHandshake::Status last = WebSocketHandshake::Status::Incomplete;
        // Feeding stops at the first verdict. Byte by byte, that is the last byte of the blank
        // line, so the frame behind it is never fed; hence leftover is compared only when the
        // answer goes in whole.
        for (qsizetype at = 0; at < answer.size() && last == WebSocketHandshake::Status::Incomplete;
             at += step)
            last = handshake.feed(
                QByteArrayView(answer).sliced(at, std::min(step, answer.size() - at)));
        QCOMPARE(int(last), status);
        if (last == WebSocketHandshake::Status::Accepted && step == answer.size())
            QCOMPARE(handshake.leftover(), leftover);
        // An error text is present exactly when the answer is refused, so an unfinished answer
        // must not leave one.
        QCOMPARE(handshake.error().isEmpty(), last != WebSocketHandshake::Status::Refused);
    }
}

void WebSocketTest::connectionTalksToAServer() {
    ScriptedServer server;
    // The first message comes in the same packet as the answer; then a ping, then the close.
    server.afterAnswer = serverFrame(1, "primero");
    WebSocketConnection connection;
    // The spies are attached before open() so that no signal can be missed.
    QSignalSpy connected(&connection, &WebSocketConnection::connected);
    QSignalSpy messages(&connection, &WebSocketConnection::messageReceived);
    QSignalSpy ended(&connection, &WebSocketConnection::disconnected);
    connection.open(server.url());
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(connected.size(), 1);
    QCOMPARE(messages[0][0].toByteArray(), QByteArray("primero"));
    QVERIFY(server.request.startsWith("GET /feed HTTP/1.1\r\nHost: 127.0.0.1:"));

    connection.sendText("SEND\n\n\0");
    server.peer->write(serverFrame(9, "latido"));
    // Six bytes is the smallest client frame, so this is only a lower bound: the text frame alone
    // is 6 + 6 = 12 bytes. The pong is waited for separately below.
    QTRY_VERIFY(server.received.size() >= 2 * 6);
    std::optional<ClientFrame> sent = readClientFrame(server.received);
    QVERIFY(sent);
    QCOMPARE(sent->opcode, 1);
    QCOMPARE(sent->payload, QByteArray("SEND\n\n", 6));
    QTRY_VERIFY(readClientFrame(server.received.mid(sent->size)));
    const std::optional<ClientFrame> pong = readClientFrame(server.received.mid(sent->size));
    QCOMPARE(pong->opcode, 10);
    // A pong carries the payload of the ping it answers.
    QCOMPARE(pong->payload, QByteArray("latido"));

    // The server closes: the client answers with its own close and ends, once.
    const qsizetype before = server.received.size();
    server.peer->write(serverFrame(8, closeBody(1001, "")));
    QTRY_COMPARE(ended.size(), 1);
    QTRY_VERIFY(readClientFrame(server.received.mid(before)));
    QCOMPARE(readClientFrame(server.received.mid(before))->opcode, 8);
    QVERIFY(!connection.isOpen());
    // Both calls come after the end: the text must not be written, and abort() must not announce
    // the end again. The wait gives a late signal or byte time to show up.
    connection.sendText("ignored");
    connection.abort();
    QTest::qWait(50);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(messages.size(), 1);
    // Nothing follows the close frame.
    QCOMPARE(server.received.size(), before + readClientFrame(server.received.mid(before))->size);
}

// A client that sends its goodbye and is deleted at once (a page closing) must not lose it.
void WebSocketTest::deletedConnectionStillDeliversWhatItSent() {
    ScriptedServer server;
    auto* connection = new WebSocketConnection;
    QSignalSpy connected(connection, &WebSocketConnection::connected);
    connection->open(server.url());
    QTRY_COMPARE(connected.size(), 1);
    connection->sendText("DISCONNECT\n\n");
    // The event loop does not run between sendText() and this line, so the connection cannot count
    // on a later turn of its own to send the text.
    delete connection;
    // Once the server's socket is closed nothing more can arrive, so `received` is complete and
    // can be parsed without polling.
    QTRY_VERIFY(server.peer && server.peer->state() == QAbstractSocket::UnconnectedState);
    const std::optional<ClientFrame> last = readClientFrame(server.received);
    QVERIFY(last);
    QCOMPARE(last->payload, QByteArray("DISCONNECT\n\n"));
    const std::optional<ClientFrame> close = readClientFrame(server.received.mid(last->size));
    QVERIFY(close);
    QCOMPARE(close->opcode, 8);
    // Deleting an open connection says goodbye with 1001, not with the 1000 that close() sends.
    QCOMPARE(int(qFromBigEndian<quint16>(close->payload.constData())), 1001);
}

void WebSocketTest::connectionEndsOnceWhateverEndsIt_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<int>("closeCodeSent"); // 0: none expected

    QTest::newRow("refused handshake") << "wrong accept" << false << 0;
    QTest::newRow("server drops the socket") << "drop" << true << 0;
    QTest::newRow("protocol error") << "masked frame" << true << 1002;
    QTest::newRow("text not UTF-8") << "bad text" << true << 1007;
    QTest::newRow("nobody listening") << "no server" << false << 0;
    QTest::newRow("not a ws address") << "http" << false << 0;
    QTest::newRow("closed by the client") << "close" << true << 1000;
    // The server stays silent, so the connection has to give up by itself, and within the five
    // seconds that QTRY_COMPARE waits by default.
    QTest::newRow("client's close never answered") << "close unanswered" << true << 1000;
    // 1000 comes from the client's own close. The fault found afterwards must not add a second
    // close with 1002.
    QTest::newRow("protocol error while closing: one close only")
        << "masked frame after close" << true << 1000;
}

void WebSocketTest::connectionEndsOnceWhateverEndsIt() {
    QFETCH(QString, how);
    QFETCH(bool, connects);
    QFETCH(int, closeCodeSent);
    ScriptedServer server;
    if (how == QStringLiteral("wrong accept"))
        server.answer = [](const QByteArray&) { return goodAnswer("another key"); };
    QUrl url = server.url();
    if (how == QStringLiteral("no server")) {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        url.setPort(closed.serverPort()); // free once `closed` is gone
    }
    // The port still leads to a live server, so the scheme alone must cause the refusal.
    if (how == QStringLiteral("http"))
        url.setScheme(QStringLiteral("http"));

    WebSocketConnection connection;
    QSignalSpy connected(&connection, &WebSocketConnection::connected);
    QSignalSpy ended(&connection, &WebSocketConnection::disconnected);
    connection.open(url);
    if (connects) {
        QTRY_COMPARE(connected.size(), 1);
        // The names decide the action. Both rows starting with "close" and the one ending in it
        // call close(); "close unanswered" then matches neither block below, so the server does
        // nothing more.
        if (how == QStringLiteral("drop"))
            server.peer->abort();
        else if (how == QStringLiteral("masked frame"))
            server.peer->write(serverFrame(1, "x", true, 0, true));
        else if (how == QStringLiteral("bad text"))
            server.peer->write(serverFrame(1, "\xFF"));
        else if (how.startsWith(QStringLiteral("close")) || how.endsWith(QStringLiteral("close")))
            connection.close();
        // Waiting for the client's close first makes sure that the bad frame reaches a connection
        // that is already closing.
        if (how == QStringLiteral("masked frame after close")) {
            QTRY_VERIFY(readClientFrame(server.received));
            server.peer->write(serverFrame(1, "x", true, 0, true));
        }
        if (how == QStringLiteral("close")) {
            // The client waits for the server's close before it ends.
            QTRY_VERIFY(readClientFrame(server.received));
            QCOMPARE(ended.size(), 0);
            server.peer->write(serverFrame(8, closeBody(1000, "")));
        }
    }
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(connected.size(), connects ? 1 : 0);
    if (closeCodeSent != 0) {
        QTRY_VERIFY(readClientFrame(server.received));
        const std::optional<ClientFrame> close = readClientFrame(server.received);
        QCOMPARE(close->opcode, 8);
        QCOMPARE(int(qFromBigEndian<quint16>(close->payload.constData())), closeCodeSent);
        // After the pause `received` must still be just the close frame, which rules out a second
        // close or any other frame behind it.
        QTest::qWait(50);
        QCOMPARE(server.received.size(), close->size);
    }
    // Gives a second disconnected signal time to appear before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(ended.size(), 1);
}

// Pings that arrive together are answered once, for the last of them (a peer flooding pings
// gets one pong per read, not one per ping); a lone ping later still gets its own.
void WebSocketTest::pingsReadTogetherGetOnePong() {
    ScriptedServer server;
    WebSocketConnection connection;
    QSignalSpy connected(&connection, &WebSocketConnection::connected);
    QSignalSpy messages(&connection, &WebSocketConnection::messageReceived);
    connection.open(server.url());
    QTRY_COMPARE(connected.size(), 1);

    QByteArray flood;
    for (int i = 0; i < 500; ++i)
        flood += serverFrame(9, QByteArray::number(i));
    // The text goes last as a marker: once it is received, the 500 pings before it have been read.
    // Together the pings are only 2390 bytes.
    server.peer->write(flood + serverFrame(1, "tras los pings"));
    QTRY_COMPARE(messages.size(), 1);
    // Parses all that was received from the start on each call, so it can be polled. It stops at
    // the first incomplete frame and skips frames that are not pongs.
    const auto pongs = [&server] {
        QList<QByteArray> payloads;
        qsizetype at = 0;
        while (const std::optional<ClientFrame> frame = readClientFrame(server.received.mid(at))) {
            if (frame->opcode == 10)
                payloads << frame->payload;
            at += frame->size;
        }
        return payloads;
    };
    // The text can reach the client's spy before the pong reaches the server, so the pong needs
    // its own wait.
    QTRY_VERIFY(!pongs().isEmpty());
    QCOMPARE(pongs().last(), QByteArray("499"));
    // Not compared with 1, because TCP may hand over the flood in several reads and each may earn
    // a pong.
    QVERIFY(pongs().size() < 10);

    const qsizetype before = pongs().size();
    server.peer->write(serverFrame(9, "solo"));
    // The lone ping arrives in a read of its own, so here the count is exact.
    QTRY_COMPARE(pongs().size(), before + 1);
    QCOMPARE(pongs().last(), QByteArray("solo"));
}

// Runs the tests without a GUI but with an event loop, which the sockets and the QTRY macros need.
// The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(WebSocketTest)
#include "web_socket_test.moc"
