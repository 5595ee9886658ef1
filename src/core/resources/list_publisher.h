#pragma once

#include "resources/stream.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <qcoro/qcorotask.h>

// The list bloc convention: a successful reply publishes its list (an empty list when the reply
// carries none), another status publishes an error with the empty text, and a failed call
// publishes the failure. Nothing is published once the owning bloc is gone.
template <class Item, class Reply, class ListOf>
QCoro::Task<void> publishList(QPointer<QObject> owner, Stream<QList<Item>>* stream,
                              QCoro::Task<Reply> call, ListOf listOf) {
    try {
        const Reply reply = co_await std::move(call);
        if (!owner)
            co_return;
        if (reply.base.isSuccess())
            stream->add(listOf(reply).value_or(QList<Item>{}));
        else
            stream->addError(QString());
    } catch (const std::exception& error) {
        if (!owner)
            co_return;
        qWarning().noquote() << "List call failed:" << error.what();
        stream->addError(QString::fromUtf8(error.what()));
    }
}
