/*
 * Accepts WebSocket clients, cuts their byte streams into STOMP frames and answers them from one
 * table of sessions keyed by socket. Incoming data is buffered per session, parsed by takeFrame
 * and dispatched by handleFrame; replies and published messages leave through sendFrame, which
 * drops them while the broker is silent. A session exists from the WebSocket connection on, but
 * takes part in publishing only after an accepted CONNECT. Handlers may remove a session at nearly
 * every step, so code looks the socket up again instead of trusting an older iterator.
 */
#include "stomp_broker.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <utility>

// The simulator plays the station's server, which is not the terminal's code: it reads and
// writes frames on its own rather than borrowing the terminal's client classes, so a mistake
// on one side cannot hide the same mistake on the other.

namespace {

// A client frame larger than this is refused; clients only send small control frames.
constexpr qsizetype kMaxClientFrameBytes = 1024 * 1024;
// One day, 86,400,000 ms. A client's interval is capped to this before it is narrowed to int, and
// twice the cap, as used for the receive timeout, still fits an int.
constexpr int kMaxIntervalMs = 24 * 60 * 60 * 1000;

using Headers = QList<QPair<QString, QString>>;

// Works on UTF-8 bytes in a single pass, so a backslash written here is not escaped again. Bytes
// of multi-byte characters are never ASCII and pass through unchanged. For example "a:b" becomes
// a, backslash, c, b, which keeps the colon from being read as the name/value separator.
QByteArray escapeHeader(const QString& text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case ':':
            out.append("\\c");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Inverse of escapeHeader. Returns nullopt for a backslash at the very end or before any character
// other than backslash, n, r or c; takeFrame then reports the whole frame as malformed.
std::optional<QByteArray> unescapeHeader(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\\') {
            out.append(text.at(i));
            continue;
        }
        // Steps onto the escaped character; the loop's own increment then moves past it.
        if (++i == text.size())
            return std::nullopt;
        switch (text.at(i)) {
        case '\\':
            out.append('\\');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 'c':
            out.append(':');
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// CONNECT (and its alias STOMP) and CONNECTED are written without escaping.
bool isRawHeaderCommand(const QString& command) {
    return command == QLatin1String("CONNECT") || command == QLatin1String("STOMP") ||
           command == QLatin1String("CONNECTED");
}

// Serialises the command line, the headers in the given order, a blank line, the body and a
// closing NUL. No content-length is added here, so a caller whose body may contain a NUL has to
// pass that header itself.
QByteArray frameBytes(const QString& command, const Headers& headers, const QByteArray& body = {}) {
    const bool escape = !isRawHeaderCommand(command);
    QByteArray out = command.toUtf8() + '\n';
    for (const auto& [name, value] : headers) {
        out += escape ? escapeHeader(name) : name.toUtf8();
        out += ':';
        out += escape ? escapeHeader(value) : value.toUtf8();
        out += '\n';
    }
    out += '\n';
    out += body;
    out += '\0';
    return out;
}

// Incomplete means wait for more bytes and keep the buffer; Malformed means the stream can no
// longer be followed and the caller drops the client.
enum class Take { Frame, Incomplete, Malformed };

// Takes the first frame off the front of buffer. Line ends before it are heart-beats.
Take takeFrame(QByteArray& buffer, StompBroker::ReceivedFrame& frame, int& heartBeats) {
    qsizetype pos = 0;
    while (pos < buffer.size()) {
        if (buffer.at(pos) == '\n') {
            ++heartBeats;
            ++pos;
        } else if (buffer.at(pos) == '\r' && pos + 1 < buffer.size() &&
                   buffer.at(pos + 1) == '\n') {
            ++heartBeats;
            pos += 2;
        } else {
            break;
        }
    }
    // Heart-beats are removed even when no frame follows, so they are not counted again on the
    // next call. A lone CR stays, because its LF may arrive in the next message.
    buffer.remove(0, pos);
    if (buffer.isEmpty() || buffer == "\r")
        return Take::Incomplete;

    QList<QByteArray> lines;
    qsizetype lineStart = 0;
    qsizetype bodyStart = -1;
    while (bodyStart < 0) {
        const qsizetype lf = buffer.indexOf('\n', lineStart);
        // The header block has not ended yet. A NUL already present here means the frame was
        // terminated before its blank line, which more data cannot repair.
        if (lf < 0)
            return buffer.indexOf('\0', lineStart) >= 0 ? Take::Malformed : Take::Incomplete;
        QByteArray line = buffer.mid(lineStart, lf - lineStart);
        // Lines may end in LF or CRLF; just one CR is dropped, so a further CR remains part of the
        // line.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\0'))
            return Take::Malformed;
        if (line.isEmpty())
            bodyStart = lf + 1;
        else
            lines.append(line);
        lineStart = lf + 1;
    }

    StompBroker::ReceivedFrame parsed;
    // There is at least one line: leading line ends were stripped above, so the first line read
    // cannot be the empty one that ends the headers.
    parsed.command = QString::fromUtf8(lines.first());
    const bool escaped = !isRawHeaderCommand(parsed.command);
    qsizetype contentLength = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Rejects both a missing colon and an empty name. Only the first colon separates, so in
        // the unescaped CONNECT frame a value such as "a:b" is kept whole.
        if (colon <= 0)
            return Take::Malformed;
        std::optional<QByteArray> name = lines.at(i).left(colon);
        std::optional<QByteArray> value = lines.at(i).mid(colon + 1);
        if (escaped) {
            name = unescapeHeader(*name);
            value = unescapeHeader(*value);
            if (!name || !value)
                return Take::Malformed;
        }
        // The first content-length wins and later ones are kept only as plain headers. Bounding
        // the value here also keeps the bodyEnd sum below from overflowing.
        if (*name == "content-length" && contentLength < 0) {
            bool ok = false;
            contentLength = value->trimmed().toLongLong(&ok);
            if (!ok || contentLength < 0 || contentLength > kMaxClientFrameBytes)
                return Take::Malformed;
        }
        parsed.headers.append({QString::fromUtf8(*name), QString::fromUtf8(*value)});
    }

    qsizetype bodyEnd = -1;
    // With a length, the body may contain NULs and the terminator must sit exactly after it:
    // bodyStart 40 and length 3 need a NUL at index 43. Without one, the first NUL ends the body.
    if (contentLength >= 0) {
        bodyEnd = bodyStart + contentLength;
        if (bodyEnd >= buffer.size())
            return Take::Incomplete;
        if (buffer.at(bodyEnd) != '\0')
            return Take::Malformed;
    } else {
        bodyEnd = buffer.indexOf('\0', bodyStart);
        if (bodyEnd < 0)
            return Take::Incomplete;
    }
    parsed.body = buffer.mid(bodyStart, bodyEnd - bodyStart);
    // Removes the NUL as well, leaving the buffer at the next frame or heart-beat. The output
    // frame is assigned only on this successful path.
    buffer.remove(0, bodyEnd + 1);
    frame = std::move(parsed);
    return Take::Frame;
}

// "x,y" as two non-negative intervals; anything else is no heart-beat.
QPair<int, int> parseHeartBeat(const std::optional<QString>& text) {
    const QStringList parts = text ? text->split(QLatin1Char(',')) : QStringList();
    if (parts.size() != 2)
        return {0, 0};
    bool okX = false;
    bool okY = false;
    const qlonglong x = parts.at(0).trimmed().toLongLong(&okX);
    const qlonglong y = parts.at(1).trimmed().toLongLong(&okY);
    if (!okX || !okY || x < 0 || y < 0)
        return {0, 0};
    return {int(std::min<qlonglong>(x, kMaxIntervalMs)),
            int(std::min<qlonglong>(y, kMaxIntervalMs))};
}

// Settles one direction: 0 if either side declines, otherwise the slower of the two. 10000 against
// 5000 gives 10000, and 0 against 5000 gives 0.
int agreed(int wanted, int offered) {
    return (wanted > 0 && offered > 0) ? std::max(wanted, offered) : 0;
}

bool isValidUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a following call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily; assigning the result to a QString is what runs it and sets the
    // error state.
    const QString decoded = decoder(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

} // namespace

std::optional<QString> StompBroker::ReceivedFrame::header(const QString& name) const {
    for (const auto& h : headers) {
        if (h.first == name)
            return h.second;
    }
    return std::nullopt;
}

StompBroker::StompBroker(QObject* parent)
    : QObject(parent), server_(new QWebSocketServer(QStringLiteral("varko-station-sim"),
                                                    QWebSocketServer::NonSecureMode, this)) {
    connect(server_, &QWebSocketServer::newConnection, this, &StompBroker::onNewConnection);
}

// Detaches the sockets while the session table still exists; as children of this object they would
// otherwise be destroyed only after the members are gone.
StompBroker::~StompBroker() {
    stop();
}

bool StompBroker::start(quint16 port) {
    if (server_->isListening()) {
        qWarning("varko-station-sim: the STOMP broker already listens on port %u",
                 unsigned(server_->serverPort()));
        return false;
    }
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        qWarning("varko-station-sim: the STOMP broker cannot listen on 127.0.0.1:%u: %s",
                 unsigned(port), qUtf8Printable(server_->errorString()));
        return false;
    }
    return true;
}

// The table is emptied and each socket disconnected from this object before the abort, so no
// disconnected signal re-enters removeSession. Counters, the frame log and the id sequences
// survive, so a later start() continues them.
void StompBroker::stop() {
    server_->close();
    const QList<QWebSocket*> sockets = sessions_.keys();
    sessions_.clear();
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool StompBroker::isListening() const {
    return server_->isListening();
}

quint16 StompBroker::port() const {
    return server_->isListening() ? server_->serverPort() : 0;
}

QString StompBroker::url() const {
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(port());
}

// Negative values count as 0. The values are read when a CONNECT is handled, so sessions that have
// already negotiated keep their timers.
void StompBroker::setHeartBeat(int sendMs, int receiveMs) {
    heartBeatSendMs_ = std::max(sendMs, 0);
    heartBeatReceiveMs_ = std::max(receiveMs, 0);
}

// Only output is suppressed. Timers keep running, so heart-beats resume by themselves when silence
// ends, and a client that stops sending is still dropped meanwhile.
void StompBroker::setSilent(bool silent) {
    silent_ = silent;
}

int StompBroker::sessionCount() const {
    return int(std::count_if(sessions_.cbegin(), sessions_.cend(),
                             [](const Session& s) { return s.connected; }));
}

int StompBroker::subscriptionCount(const QString& destination) const {
    int count = 0;
    for (const Session& session : sessions_) {
        if (session.connected)
            count += int(std::count(session.subscriptions.cbegin(), session.subscriptions.cend(),
                                    destination));
    }
    return count;
}

// Destinations must match exactly; there are no wildcards. A client with two subscriptions to the
// destination gets two messages, each with its own subscription id and message-id. The result
// counts the frames prepared, and is 0 while silent.
int StompBroker::publish(const QString& destination, const QByteArray& body) {
    // Frames are prepared first: sending never calls back into the session table, but a
    // failed write may close a socket, and the table must not change under the loop.
    if (silent_)
        return 0;
    QList<QPair<QWebSocket*, QByteArray>> outgoing;
    for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
        if (!it->connected)
            continue;
        for (auto sub = it->subscriptions.cbegin(); sub != it->subscriptions.cend(); ++sub) {
            if (sub.value() != destination)
                continue;
            const Headers headers{
                {QStringLiteral("subscription"), sub.key()},
                {QStringLiteral("message-id"), QString::number(nextMessageId_++)},
                {QStringLiteral("destination"), destination},
                {QStringLiteral("content-type"), QStringLiteral("application/json")},
                {QStringLiteral("content-length"), QString::number(body.size())}};
            outgoing.append({it.key(), frameBytes(QStringLiteral("MESSAGE"), headers, body)});
        }
    }
    for (const auto& [socket, frame] : std::as_const(outgoing)) {
        // An earlier send may have removed this session, in which case the stored pointer must not
        // be used.
        if (sessions_.contains(socket))
            sendFrame(socket, frame);
    }
    return int(outgoing.size());
}

// Adds no terminator or headers. Clients that have not completed CONNECT are skipped, and
// sendFrame still picks the WebSocket message type and honours silence.
void StompBroker::sendRaw(const QByteArray& bytes) {
    const QList<QWebSocket*> sockets = sessions_.keys();
    for (QWebSocket* socket : sockets) {
        if (sessions_.contains(socket) && sessions_.value(socket).connected)
            sendFrame(socket, bytes);
    }
}

// Drains the whole queue, since one signal may stand for several waiting sockets. Each socket
// becomes a child of the broker, and its two timers become children of the socket, so they are
// destroyed together. The timers stay idle until handleConnect starts them.
void StompBroker::onNewConnection() {
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        lastHandshake_.clear();
        const QNetworkRequest request = socket->request();
        for (const QByteArray& name : request.rawHeaderList())
            lastHandshake_.append({name, request.rawHeader(name)});

        Session session;
        session.id = QStringLiteral("session-%1").arg(nextSessionId_++);
        session.heartBeatOut = new QTimer(socket);
        session.heartBeatIn = new QTimer(socket);
        session.heartBeatIn->setSingleShot(true);
        connect(session.heartBeatOut, &QTimer::timeout, socket, [this, socket] {
            if (!silent_)
                socket->sendTextMessage(QStringLiteral("\n"));
        });
        connect(session.heartBeatIn, &QTimer::timeout, this, [this, socket] {
            // The client stopped talking; a frozen peer would never answer a polite close.
            removeSession(socket, true);
        });
        // Stored before the data signals are connected, because onData ignores sockets it cannot
        // find in the table.
        sessions_.insert(socket, session);

        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onData(socket, text.toUtf8()); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray& bytes) { onData(socket, bytes); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { removeSession(socket); });
    }
}

// WebSocket message boundaries carry no meaning here: a frame may span several messages and one
// message may hold several frames, so bytes are collected and frames taken until none is complete.
void StompBroker::onData(QWebSocket* socket, const QByteArray& bytes) {
    auto it = sessions_.find(socket);
    if (it == sessions_.end())
        return;
    // Any data counts as a sign of life, not just heart-beats. The allowance is twice the agreed
    // interval, so 5000 ms agreed means the client is dropped after 10000 ms of quiet.
    if (it->incomingMs > 0)
        it->heartBeatIn->start(2 * it->incomingMs);
    it->buffer.append(bytes);
    for (;;) {
        // Handling the previous frame may have removed the session, which invalidates the
        // iterator.
        it = sessions_.find(socket);
        if (it == sessions_.end())
            return;
        ReceivedFrame frame;
        const Take take = takeFrame(it->buffer, frame, receivedHeartBeats_);
        if (take == Take::Incomplete) {
            if (it->buffer.size() > kMaxClientFrameBytes)
                refuse(socket, QStringLiteral("Frame too large"));
            return;
        }
        if (take == Take::Malformed) {
            refuse(socket, QStringLiteral("Malformed frame"));
            return;
        }
        // Logged before handling, so frames that are then refused or ignored appear in
        // receivedFrames() too; malformed ones do not.
        received_.append(frame);
        if (!handleFrame(socket, frame))
            return;
    }
}

bool StompBroker::handleFrame(QWebSocket* socket, const ReceivedFrame& frame) {
    auto it = sessions_.find(socket);
    if (it == sessions_.end())
        return false;
    const QString& command = frame.command;
    if (command == QLatin1String("CONNECT") || command == QLatin1String("STOMP")) {
        // Every CONNECT is counted, including refused and repeated ones. A repeat on a connected
        // session is otherwise ignored and leaves its heart-beats and subscriptions untouched.
        ++connectCount_;
        if (!it->connected)
            handleConnect(socket, frame);
        // handleConnect may have refused the client and removed its session.
        return sessions_.contains(socket);
    }
    if (!it->connected) {
        refuse(socket, QStringLiteral("Not connected"));
        return false;
    }
    if (command == QLatin1String("SUBSCRIBE")) {
        const std::optional<QString> id = frame.header(QStringLiteral("id"));
        const std::optional<QString> destination = frame.header(QStringLiteral("destination"));
        if (!id || !destination) {
            refuse(socket, QStringLiteral("SUBSCRIBE needs an id and a destination"));
            return false;
        }
        // Reusing an id replaces its previous destination, so an id maps to one destination at a
        // time.
        it->subscriptions.insert(*id, *destination);
        sendReceiptIfAsked(socket, frame);
        return true;
    }
    if (command == QLatin1String("UNSUBSCRIBE")) {
        const std::optional<QString> id = frame.header(QStringLiteral("id"));
        if (!id) {
            refuse(socket, QStringLiteral("UNSUBSCRIBE needs an id"));
            return false;
        }
        it->subscriptions.remove(*id);
        sendReceiptIfAsked(socket, frame);
        return true;
    }
    if (command == QLatin1String("DISCONNECT")) {
        // The receipt has to be queued before the close, or the client would not get it. The
        // session stays in the table, unconnected and so invisible to publish(), until the
        // disconnected signal removes it.
        sendReceiptIfAsked(socket, frame);
        it->connected = false;
        it->subscriptions.clear();
        it->heartBeatOut->stop();
        it->heartBeatIn->stop();
        socket->close();
        return false;
    }
    // Sending, acknowledging and transactions are not part of the live feed.
    qWarning("varko-station-sim: the STOMP broker ignores a %s frame", qUtf8Printable(command));
    return true;
}

void StompBroker::handleConnect(QWebSocket* socket, const ReceivedFrame& frame) {
    // A missing accept-version is read as "1.0" and therefore refused, whereas "1.1,1.2" is
    // accepted.
    const QStringList versions = frame.header(QStringLiteral("accept-version"))
                                     .value_or(QStringLiteral("1.0"))
                                     .split(QLatin1Char(','));
    if (!std::any_of(versions.cbegin(), versions.cend(),
                     [](const QString& v) { return v.trimmed() == QLatin1String("1.2"); })) {
        refuse(socket, QStringLiteral("Supported protocol versions are 1.2"));
        return;
    }
    if (silent_)
        return; // a frozen broker never answers

    // The client offers (cx, cy): it can send every cx and wants to hear every cy.
    const auto [clientSends, clientWants] =
        parseHeartBeat(frame.header(QStringLiteral("heart-beat")));
    // Each direction pairs one side's sending with the other's wish to receive. With the default
    // 5000/5000, a client offering "10000,0" gets no heart-beats (outgoing 0) and must send every
    // 10000 ms, with a 20000 ms timeout.
    const int outgoing = agreed(clientWants, heartBeatSendMs_);
    const int incoming = agreed(clientSends, heartBeatReceiveMs_);

    Session& session = sessions_[socket];
    session.connected = true;
    session.incomingMs = incoming;
    const Headers headers{
        {QStringLiteral("version"), QStringLiteral("1.2")},
        {QStringLiteral("heart-beat"), QStringLiteral("%1,%2").arg(outgoing).arg(incoming)},
        {QStringLiteral("session"), session.id},
        {QStringLiteral("server"), QStringLiteral("varko-station-sim")}};
    if (outgoing > 0)
        session.heartBeatOut->start(outgoing);
    if (incoming > 0)
        session.heartBeatIn->start(2 * incoming);
    sendFrame(socket, frameBytes(QStringLiteral("CONNECTED"), headers));
}

// Exit for all frames, so the silent check here covers replies, errors and published messages. The
// outgoing heart-beat timer bypasses it and makes its own check.
void StompBroker::sendFrame(QWebSocket* socket, const QByteArray& frame) {
    if (silent_)
        return;
    // Text messages for text; a body that is not UTF-8 needs a binary message.
    if (isValidUtf8(frame))
        socket->sendTextMessage(QString::fromUtf8(frame));
    else
        socket->sendBinaryMessage(frame);
}

void StompBroker::sendReceiptIfAsked(QWebSocket* socket, const ReceivedFrame& frame) {
    if (const std::optional<QString> receipt = frame.header(QStringLiteral("receipt")))
        sendFrame(socket, frameBytes(QStringLiteral("RECEIPT"),
                                     {{QStringLiteral("receipt-id"), *receipt}}));
}

// The session is gone afterwards, so callers must return without touching their iterator. While
// silent the ERROR is not sent, but the connection is closed all the same.
void StompBroker::refuse(QWebSocket* socket, const QString& message) {
    sendFrame(socket, frameBytes(QStringLiteral("ERROR"),
                                 {{QStringLiteral("version"), QStringLiteral("1.2")},
                                  {QStringLiteral("message"), message}}));
    removeSession(socket);
}

void StompBroker::removeSession(QWebSocket* socket, bool abort) {
    // Makes repeated calls harmless: a late timer or disconnected signal finds no entry and does
    // nothing.
    if (!sessions_.remove(socket))
        return;
    // Detached first: closing may report the disconnection synchronously.
    socket->disconnect(this);
    if (!abort && socket->state() == QAbstractSocket::ConnectedState) {
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // Limits the wait for the peer's closing handshake to one second. With the socket as
        // context, the call is cancelled if the socket is deleted earlier.
        QTimer::singleShot(1'000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->close();
    } else {
        socket->abort();
        // Deletion is deferred because this can run inside a signal of the socket itself or of its
        // child timer.
        socket->deleteLater();
    }
}
