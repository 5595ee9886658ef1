/*
 * Sends a dispense authorization and, when its answer is lost, reads the pump monitor to learn
 * whether it was granted. The send and the check share authorizing_, so the two never overlap. An
 * unanswered request is kept as a member: it is what the check compares the pump with, and what a
 * rebuilt request is compared with to decide which hash it carries.
 */
#include "bloc/calculator_bloc.h"

#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/utils.h"

#include <QPointer>

CalculatorBloc::CalculatorBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<CallResult<BaseResponse>> CalculatorBloc::authorizePump(AuthorizePumpRequest request) {
    if (authorizing_ || checkPending_)
        co_return CallResult<BaseResponse>();
    authorizing_ = true;
    const QPointer<CalculatorBloc> self(this);
    CallResult<BaseResponse> reply =
        co_await replyOrUncertain(repository_.doAuthorizePumpApiCall(request));
    // The bloc may be destroyed during the wait, so no member is touched before this test; the
    // caller still gets the reply.
    if (!self)
        co_return reply;
    authorizing_ = false;
    // A reply that is neither uncertain nor an envelope leaves unanswered_ alone, so a repeat of
    // an earlier unanswered request keeps its hash.
    if (reply.isUncertain()) {
        checkPending_ = true;
        unanswered_ = std::move(request);
    } else if (reply) {
        // Answered: the station has judged this hash, a retry is a new authorization.
        unanswered_.reset();
    }
    co_return reply;
}

QCoro::Task<CheckOutcome> CalculatorBloc::checkAuthorization() {
    if (authorizing_ || !checkPending_ || !unanswered_)
        co_return CheckOutcome::unknown;
    authorizing_ = true;
    const AuthorizePumpRequest sent = *unanswered_;
    // The id is copied before the wait, so a login that changes meanwhile does not alter whose
    // authorization is looked for.
    const std::optional<User>& user = LocalManager::instance().loginTagResponse.user;
    const std::optional<QString> idUser = user ? user->idUser : std::nullopt;
    const QPointer<CalculatorBloc> self(this);
    const std::optional<PumpMonitorResponse> monitor =
        co_await replyOrNothing(repository_.doPumpMonitorApiCall());
    if (!self)
        co_return CheckOutcome::unknown;
    authorizing_ = false;
    if (!monitor || !monitor->base.isSuccess())
        co_return CheckOutcome::unknown;
    std::optional<Pump> pump;
    for (const Pump& candidate : monitor->monitor.value_or(QList<Pump>{})) {
        if (candidate.fp == sent.pump)
            pump = candidate;
    }
    const CheckOutcome outcome = authorizationOutcome(pump, sent, idUser);
    // Not done lifts the block but keeps the request, because buildRequest needs its hash for an
    // unchanged retry.
    if (outcome != CheckOutcome::unknown)
        checkPending_ = false;
    if (outcome == CheckOutcome::done)
        unanswered_.reset();
    co_return outcome;
}

CheckOutcome CalculatorBloc::authorizationOutcome(const std::optional<Pump>& pump,
                                                  const AuthorizePumpRequest& sent,
                                                  const std::optional<QString>& idUser) {
    if (!pump)
        return CheckOutcome::unknown;
    if (pump->isAvailableToAuthorize())
        return CheckOutcome::notDone;
    const QString holder = pump->idUser.value_or(QString());
    const QString product = pump->idProduct.value_or(QString()).trimmed();
    // An empty holder must not match, or a pump without a holder would count as ours when the
    // login has no user id.
    const bool ours = !holder.isEmpty() && holder == idUser.value_or(QString());
    const bool sameProduct = product.isEmpty() || product == QString::number(sent.idProduct);
    return ours && sameProduct ? CheckOutcome::done : CheckOutcome::unknown;
}

std::optional<qint64> CalculatorBloc::getIdPriceList() const {
    return LocalManager::instance().loginTagResponse.priceListId();
}

std::optional<AuthorizePumpRequest>
CalculatorBloc::buildRequest(const AuthorizationDraft& draft) const {
    std::optional<AuthorizePumpRequest> request =
        draft.toRequest(LocalManager::instance().loginTagResponse.working, getIdPriceList(),
                        Utils::getAuthorizationHash());
    if (request && unanswered_) {
        // The kept hash goes into the copy before comparing, so a differing hash alone cannot make
        // the requests unequal.
        AuthorizePumpRequest same = *request;
        same.authorizationHash = unanswered_->authorizationHash;
        if (same == *unanswered_)
            request = std::move(same);
    }
    return request;
}

QString CalculatorBloc::countdownText(int seconds) {
    return (seconds < 10 ? QStringLiteral("00:0") : QStringLiteral("00:")) +
           QString::number(seconds);
}
