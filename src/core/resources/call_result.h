#pragma once

#include "resources/api_error.h"

#include <QDebug>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// What a call that changes the station's state came to (it moves money, issues or amends a
// document, records or deletes a deposit, opens or closes a shift): its reply, or nothing as
// for any one-shot call, and then whether that nothing is uncertain. An uncertain call went
// out and got no answer: the station may hold its effect, so nothing may be sent again before
// a check (see CheckOutcome) found out what the station now holds.
template <class Reply>
struct CallResult : std::optional<Reply> {
    using std::optional<Reply>::optional;

    static CallResult unanswered() {
        CallResult result;
        result.uncertain = true;
        return result;
    }
    bool isUncertain() const { return !this->has_value() && uncertain; }

    bool uncertain = false;
};

// What a check after an uncertain call found.
enum class CheckOutcome {
    done,    // the station holds the call's effect: carry on as after its success
    notDone, // it does not: the call may be sent again
    unknown, // the check itself failed: check again before anything is sent
};

// The bloc convention for those calls: the reply, nothing for an ordinary failure, or an
// uncertain nothing when the request may have reached the station. No exception leaves a bloc.
template <class Reply>
QCoro::Task<CallResult<Reply>> replyOrUncertain(QCoro::Task<Reply> call) {
    try {
        co_return co_await std::move(call);
    } catch (const ApiError& error) {
        qWarning().noquote() << (error.isUncertain() ? "Server call sent, no answer:"
                                                     : "Server call failed:")
                             << error.what();
        co_return error.isUncertain() ? CallResult<Reply>::unanswered() : CallResult<Reply>();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Server call failed:" << error.what();
        co_return CallResult<Reply>();
    }
}
