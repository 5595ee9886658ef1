/*
 * Sends a pump authorization, one at a time, and builds its request from the draft and the tag
 * login held by LocalManager. The login is read anew on each call, so a request reflects the
 * attendant logged in at that moment.
 */
#include "bloc/calculator_bloc.h"

#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/utils.h"

#include <QPointer>

CalculatorBloc::CalculatorBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<BaseResponse>>
CalculatorBloc::authorizePump(AuthorizePumpRequest request) {
    if (authorizing_)
        co_return std::nullopt;
    // Set before the first await, so a second tap handled during the call already sees it.
    authorizing_ = true;
    const QPointer<CalculatorBloc> self(this);
    std::optional<BaseResponse> reply =
        co_await replyOrNothing(repository_.doAuthorizePumpApiCall(std::move(request)));
    // The bloc may be destroyed during the await. The QPointer is then null, and the reply is
    // still returned without touching the member.
    if (self)
        self->authorizing_ = false;
    co_return reply;
}

std::optional<qint64> CalculatorBloc::getIdPriceList() const {
    return LocalManager::instance().loginTagResponse.priceListId();
}

std::optional<AuthorizePumpRequest>
CalculatorBloc::buildRequest(const AuthorizationDraft& draft) const {
    return draft.toRequest(LocalManager::instance().loginTagResponse.working, getIdPriceList(),
                           Utils::getAuthorizationHash());
}

QString CalculatorBloc::countdownText(int seconds) {
    return (seconds < 10 ? QStringLiteral("00:0") : QStringLiteral("00:")) +
           QString::number(seconds);
}
