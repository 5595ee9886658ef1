#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// Runs a task to its end in a test, keeping either its value or the text of its failure.
template <class T>
struct Outcome {
    std::optional<T> value;
    QString error;
    bool failed() const { return !value.has_value(); }
};

template <class T>
QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("failed");
    }
    co_return outcome;
}

template <class T>
Outcome<T> awaitTask(QCoro::Task<T> task) {
    return QCoro::waitFor(captureOutcome(std::move(task)));
}

inline void awaitTask(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}
