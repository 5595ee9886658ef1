#pragma once

// Spelling STOMP bytes and frames in tests: literals with embedded NULs, and frames written out
// with their control characters visible, so that a failed comparison is readable.

#include "resources/stomp_frame.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

using Chunks = QList<QByteArray>;

// A literal with its embedded NULs, without the terminating one.
template <qsizetype N>
inline QByteArray lit(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// A header's first value, or "<absent>".
inline QString hdr(const StompFrame& frame, const QString& name) {
    return frame.header(name).value_or(QStringLiteral("<absent>"));
}

// Control characters spelled out, so that a failed comparison is readable.
inline QString visible(const QByteArray& bytes) {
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

inline QString visible(QString text) {
    return text.replace(QChar(0), QStringLiteral("<NUL>"))
        .replace(QLatin1Char('\n'), QStringLiteral("<LF>"))
        .replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
}

// "COMMAND{name=value|name=value}(body)", every header in order.
inline QString describe(const StompFrame& frame) {
    QStringList headers;
    for (const auto& [name, value] : frame.headers())
        headers << visible(name) + QLatin1Char('=') + visible(value);
    return frame.command() + QLatin1Char('{') + headers.join(QLatin1Char('|')) +
           QStringLiteral("}(") + visible(frame.body()) + QLatin1Char(')');
}

inline QStringList describeAll(const QList<StompFrame>& frames) {
    QStringList out;
    for (const StompFrame& frame : frames)
        out << describe(frame);
    return out;
}

inline QByteArray messageFrame(const QByteArray& destination, const QByteArray& body) {
    return "MESSAGE\ndestination:" + destination + "\nsubscription:sub-0\n\n" + body + '\0';
}

inline QByteArray receiptFrame() {
    return lit("RECEIPT\nreceipt-id:7\n\n\0");
}
