#pragma once

#include <QDebug>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// The one-shot bloc convention: a call yields its reply, or nothing when it failed in transport
// or decoding. No exception leaves a bloc.
template <class Reply>
QCoro::Task<std::optional<Reply>> replyOrNothing(QCoro::Task<Reply> call) {
    try {
        co_return co_await std::move(call);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Server call failed:" << error.what();
        co_return std::nullopt;
    }
}
