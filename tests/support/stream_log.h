#pragma once

#include "resources/stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Writes down what a bloc's stream published, one word per event, so a test compares the whole
// story at once: "loading", "list:<size>" (or what the given describer says of a value),
// "error:empty" for a refusal's empty text, "error:failure" for a failure's text.
class StreamLog {
public:
    template <class T>
    void listen(Stream<T>& stream, std::function<QString(const T&)> describe) {
        stream.listen(&context_, [this, describe](const typename Stream<T>::Event& event) {
            if (event.value)
                events << describe(*event.value);
            else if (event.error)
                events << (event.error->isEmpty() ? QStringLiteral("error:empty")
                                                  : QStringLiteral("error:failure"));
            else
                events << QStringLiteral("loading");
        });
    }

    template <class T>
    void listen(Stream<QList<T>>& stream) {
        listen<QList<T>>(stream, [](const QList<T>& list) {
            return QStringLiteral("list:%1").arg(list.size());
        });
    }

    QStringList events;

private:
    QObject context_;
};
