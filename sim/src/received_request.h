#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One HTTP request as it reached the simulator, kept so tests can assert what a client sent.
struct ReceivedRequest {
    QByteArray method;
    QString path;  // without the query, percent-encoding kept as received
    QString query; // text after '?', as received; empty when there is none
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received, names as spelled
    QByteArray body;

    // Value of the first header with this name (names compare case-insensitively), or a null
    // QByteArray when the request carries no such header.
    QByteArray headerValue(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};
