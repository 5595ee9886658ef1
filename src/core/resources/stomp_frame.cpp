/*
 * Builds a frame in memory, looks up its headers and turns it into the bytes that go on the wire.
 * Escaping works on UTF-8 bytes rather than on characters, which is sound because the four escaped
 * characters are ASCII and never occur inside a multi-byte sequence. The parser uses the reverse
 * conversion and the same command test, so both directions must change together.
 */
#include "stomp_frame.h"

#include <utility>

StompFrame::StompFrame(QString command, QList<Header> headers, QByteArray body)
    : command_(std::move(command)), headers_(std::move(headers)), body_(std::move(body)) {}

void StompFrame::addHeader(const QString& name, const QString& value) {
    headers_.append({name, value});
}

// Names are compared exactly, case included. An absent header gives nothing, while a present one
// with no value gives an empty text.
std::optional<QString> StompFrame::header(const QString& name) const {
    for (const Header& h : headers_) {
        if (h.first == name)
            return h.second;
    }
    return std::nullopt;
}

QByteArray StompFrame::serialize() const {
    const bool escape = !isUnescapedCommand(command_);
    QByteArray out = command_.toUtf8();
    out.append('\n');
    for (const Header& h : headers_) {
        const QByteArray name = h.first.toUtf8();
        const QByteArray value = h.second.toUtf8();
        out.append(escape ? escapeHeaderText(name) : name);
        out.append(':');
        out.append(escape ? escapeHeaderText(value) : value);
        out.append('\n');
    }
    out.append('\n');
    out.append(body_);
    out.append('\0');
    return out;
}

// Escapes in a single pass, so backslashes it adds are not escaped again: a:b becomes a\cb.
QByteArray StompFrame::escapeHeaderText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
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

std::optional<QByteArray> StompFrame::unescapeHeaderText(const QByteArray& text) {
    if (!text.contains('\\'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\') {
            out.append(c);
            continue;
        }
        // Steps onto the character after the backslash, so the pair is consumed together: two
        // backslashes followed by n give one backslash and an n, not a line feed. A backslash at
        // the very end has no partner and fails.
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

bool StompFrame::isUnescapedCommand(const QString& command) {
    return command == QLatin1String("CONNECT") || command == QLatin1String("CONNECTED");
}
