#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One STOMP frame: a command, its headers in the order they were written, and a body.
// Header names and values are plain text (already unescaped); the body is raw bytes.
class StompFrame {
public:
    using Header = QPair<QString, QString>;

    StompFrame() = default;
    explicit StompFrame(QString command, QList<Header> headers = {}, QByteArray body = {});

    const QString& command() const { return command_; }

    const QList<Header>& headers() const { return headers_; }
    void addHeader(const QString& name, const QString& value);
    // A header may repeat; only its first occurrence counts.
    std::optional<QString> header(const QString& name) const;

    const QByteArray& body() const { return body_; }

    // The wire form: command, headers, blank line, body, NUL. Header names and values are
    // escaped, except in CONNECT and CONNECTED frames, which are never escaped so that a peer
    // of any protocol version can read them. Headers are written exactly as given: a body that
    // may contain a NUL needs a "content-length" header added by the caller.
    QByteArray serialize() const;

    // The header escaping of the 1.2 protocol: backslash, LF, CR and colon.
    static QByteArray escapeHeaderText(const QByteArray& text);
    // Nothing when the text holds an escape the protocol does not define (a broken frame).
    static std::optional<QByteArray> unescapeHeaderText(const QByteArray& text);
    // The frames whose headers are never escaped.
    static bool isUnescapedCommand(const QString& command);

    friend bool operator==(const StompFrame& a, const StompFrame& b) = default;

private:
    QString command_;
    QList<Header> headers_;
    QByteArray body_;
};
