#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// The client's side of the WebSocket opening handshake: the upgrade request for a ws:// or
// wss:// address, and the judgement of the server's answer. The answer is accepted only with
// status 101, "Upgrade: websocket", an upgrading "Connection" and the accept key that matches
// this request's key; it may not name an extension, since none was offered. Bytes that follow
// the answer's header block are the first frames.
class WebSocketHandshake {
public:
    enum class Status { Incomplete, Accepted, Refused };
    static constexpr qsizetype kMaxAnswerBytes = 16 * 1024;

    // key: the request's Sec-WebSocket-Key (newKey() for a real connection).
    WebSocketHandshake(const QUrl& url, QByteArray key);
    static QByteArray newKey();
    // The accept key a server must answer for key.
    static QByteArray acceptFor(QByteArrayView key);

    // Empty when the address cannot be asked for (see error()).
    QByteArray request() const;
    Status feed(QByteArrayView bytes);
    Status status() const { return status_; }
    QByteArray leftover() const { return leftover_; }
    QString error() const { return error_; }

private:
    Status refuse(const QString& reason);
    Status judge(QByteArrayView head);

    QUrl url_;
    QByteArray key_;
    QByteArray answer_;
    QByteArray leftover_;
    Status status_ = Status::Incomplete;
    mutable QString error_;
};
