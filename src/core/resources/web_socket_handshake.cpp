/*
 * Builds the HTTP upgrade request and judges the server's answer. The owner sends request(), then
 * passes what arrives to feed(), which collects bytes up to the blank line, keeps those after it
 * in leftover_ and gives the head to judge(). The same key_ goes into the request and into the
 * expected accept value, which ties the answer to this request. The status leaves Incomplete once,
 * for Accepted or Refused, and then stays.
 */
#include "resources/web_socket_handshake.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// Fixed by the WebSocket standard; with any other text the accept value of a conforming server
// would not match.
constexpr QByteArrayView kAcceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr QByteArrayView kEndOfHead = "\r\n\r\n";

bool hasLineBreak(QByteArrayView text) {
    return text.contains('\r') || text.contains('\n');
}

// Whether a comma-separated header value lists token, in any case.
bool listsToken(QByteArrayView value, QByteArrayView token) {
    // Connection may carry several tokens: "keep-alive, Upgrade" lists "upgrade".
    for (const QByteArray& item : value.toByteArray().split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

WebSocketHandshake::WebSocketHandshake(const QUrl& url, QByteArray key)
    : url_(url), key_(std::move(key)) {}

// Encodes 16 random bytes, which gives 24 base64 characters.
QByteArray WebSocketHandshake::newKey() {
    quint32 random[4];
    QRandomGenerator::global()->fillRange(random);
    return QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64();
}

QByteArray WebSocketHandshake::acceptFor(QByteArrayView key) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData(kAcceptSuffix);
    return hash.result().toBase64();
}

// Returns an empty array on failure and leaves the reason in error_, so test for emptiness before
// writing the result to a socket.
QByteArray WebSocketHandshake::request() const {
    const QString scheme = url_.scheme().toLower();
    if (!url_.isValid() || url_.host().isEmpty() ||
        (scheme != QStringLiteral("ws") && scheme != QStringLiteral("wss"))) {
        error_ = QStringLiteral("not a ws:// or wss:// address");
        return {};
    }
    // Fully encoded, no part of the address can break out of its line.
    QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
    // The request line needs a path: an address with only a host and the query x=1 asks for
    // "/?x=1".
    if (target.isEmpty())
        target = "/";
    if (url_.hasQuery())
        target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
    // The authority keeps an explicit port, while user info is removed and so does not reach the
    // Host header.
    const QByteArray host =
        url_.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    if (hasLineBreak(target) || hasLineBreak(host) || hasLineBreak(key_)) {
        error_ = QStringLiteral("the address cannot be sent");
        return {};
    }
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key_ +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

WebSocketHandshake::Status WebSocketHandshake::refuse(const QString& reason) {
    error_ = reason;
    status_ = Status::Refused;
    answer_.clear();
    return status_;
}

WebSocketHandshake::Status WebSocketHandshake::feed(QByteArrayView bytes) {
    // Once the answer is judged, further bytes are ignored here; after Accepted they belong to the
    // frame reader.
    if (status_ != Status::Incomplete)
        return status_;
    // Only the tail of what came before can hold the start of the end marker.
    const qsizetype from = std::max<qsizetype>(0, answer_.size() - (kEndOfHead.size() - 1));
    answer_.append(bytes);
    // With 100 bytes held before, from is 97, so an end marker split after its third byte is still
    // found.
    const qsizetype end = answer_.indexOf(kEndOfHead, from);
    if (end < 0) {
        if (answer_.size() > kMaxAnswerBytes)
            return refuse(QStringLiteral("the server's answer has no end"));
        return status_;
    }
    // Counts the head and its end marker only; frame bytes that arrived in the same read do not
    // count against the limit.
    if (end + kEndOfHead.size() > kMaxAnswerBytes)
        return refuse(QStringLiteral("the server's answer is too long"));
    leftover_ = answer_.mid(end + kEndOfHead.size());
    const QByteArray head = answer_.left(end);
    answer_.clear();
    return judge(head);
}

WebSocketHandshake::Status WebSocketHandshake::judge(QByteArrayView head) {
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    // The status line is read as it stands: nothing may come before "HTTP/1.".
    QByteArray status = lines.first();
    if (status.endsWith('\r'))
        status.chop(1);
    // "HTTP/1.1 101 Switching Protocols" has "101" at index 1. The reason phrase is not needed,
    // but a second space before the code would put an empty item there and refuse the answer.
    const QList<QByteArray> statusLine = status.split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.") || statusLine[1] != "101")
        return refuse(QStringLiteral("the server did not switch protocols (%1)")
                          .arg(QString::fromLatin1(lines.first().trimmed().left(64))));
    bool upgrade = false;
    bool connection = false;
    bool accepted = false;
    // Compared exactly below, because base64 is case-sensitive, unlike the header names and the
    // upgrade tokens.
    const QByteArray expected = acceptFor(key_);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade")
            upgrade = value.compare("websocket", Qt::CaseInsensitive) == 0;
        else if (name == "connection")
            connection = listsToken(value, "upgrade");
        else if (name == "sec-websocket-accept")
            accepted = value == expected;
        else if (name == "sec-websocket-extensions" && !value.isEmpty())
            return refuse(QStringLiteral("the server named an extension that was not offered"));
    }
    // The flags start false, so a missing header refuses the answer just as a wrong value does.
    if (!upgrade || !connection)
        return refuse(QStringLiteral("the server's answer is not a WebSocket upgrade"));
    if (!accepted)
        return refuse(QStringLiteral("the server's accept key does not match"));
    status_ = Status::Accepted;
    return status_;
}
