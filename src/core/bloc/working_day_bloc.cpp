/*
 * Holds the denominations being counted and sends the calls that open and close the shift,
 * refusing new ones while the fate of an earlier one is unknown. A fetch fills current_ and
 * publishes it; the quantities are then edited there and read back for the request. Opening and
 * closing share sendShiftCall, which keeps a call without an answer in unanswered_ until
 * checkShift settles it against a later tag login. The object may be destroyed while a call is
 * awaited, so the coroutines here test a QPointer before touching members again.
 */
#include "bloc/working_day_bloc.h"

#include "resources/local_manager.h"
#include "resources/one_shot.h"

#include <QDebug>
#include <QPointer>
#include <exception>

WorkingDayBloc::WorkingDayBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

WorkingDayBloc::~WorkingDayBloc() {
    dispose();
}

QCoro::Task<void> WorkingDayBloc::fetchDenominations() {
    const QPointer<WorkingDayBloc> self(this);
    try {
        const DenominationsResponse reply = co_await repository_.doDenominationsApiCall();
        if (!self || denominations_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            denominations_.addError(QString());
            co_return;
        }
        // Replaces the whole list, so quantities entered before a retry give way to those in the
        // reply.
        current_ = reply.denominations.value_or(QList<Denomination>{});
        denominations_.add(current_);
    } catch (const std::exception& error) {
        if (!self || denominations_.isClosed())
            co_return;
        qWarning().noquote() << "Denominations failed:" << error.what();
        denominations_.addError(QString::fromUtf8(error.what()));
    }
}

void WorkingDayBloc::retry() {
    if (!denominations_.isClosed())
        denominations_.add(std::nullopt);
    fetchDenominations();
}

// Publishes nothing: stream listeners are not told, and the new count is seen by reading the
// current list.
void WorkingDayBloc::setQuantity(qsizetype index, qint64 quantity) {
    if (index >= 0 && index < current_.size())
        current_[index].quantity = quantity;
}

QList<Denomination> WorkingDayBloc::getSelectedDenominations() const {
    QList<Denomination> selected;
    for (const Denomination& denomination : current_) {
        if (denomination.quantity > 0)
            selected.append(denomination);
    }
    return selected;
}

QCoro::Task<CallResult<BaseResponse>> WorkingDayBloc::openWorkingDay(WorkingDayRequest request) {
    return sendShiftCall(true, std::move(request));
}

QCoro::Task<CallResult<BaseResponse>> WorkingDayBloc::closeWorkingDay(WorkingDayRequest request) {
    return sendShiftCall(false, std::move(request));
}

QCoro::Task<CallResult<BaseResponse>> WorkingDayBloc::sendShiftCall(bool opening,
                                                                    WorkingDayRequest request) {
    // Opening and closing share this guard, so neither can start while the other is in flight.
    if (sending_ || unanswered_)
        co_return CallResult<BaseResponse>();
    // Who sends it and which day it closes, as the tag login of now tells.
    const LoginTagResponse& login = LocalManager::instance().loginTagResponse;
    // Filled before the wait, because login refers to shared state that another tag login may
    // change by the time the answer comes.
    ShiftCall call;
    call.opening = opening;
    call.idUser = login.user ? login.user->idUser : std::nullopt;
    call.idWorkingDay = login.working ? login.working->idWorkingDay : std::nullopt;
    sending_ = true;
    const QPointer<WorkingDayBloc> self(this);
    // Named, not chosen inside the call's arguments: a task made in a conditional expression
    // and handed to a coroutine is destroyed twice by GCC 12.
    QCoro::Task<BaseResponse> send = opening
                                         ? repository_.doOpenWorkingDayApiCall(std::move(request))
                                         : repository_.doCloseWorkingDayApiCall(std::move(request));
    CallResult<BaseResponse> reply = co_await replyOrUncertain(std::move(send));
    if (!self)
        co_return reply;
    sending_ = false;
    // Only an uncertain call blocks the next one; after any other result the attendant can send
    // again at once.
    if (reply.isUncertain())
        unanswered_ = call;
    co_return reply;
}

CheckOutcome WorkingDayBloc::checkShift(const std::optional<LoginTagResponse>& login) {
    if (!unanswered_)
        return CheckOutcome::unknown;
    const CheckOutcome outcome = shiftOutcome(*unanswered_, login);
    if (outcome != CheckOutcome::unknown)
        unanswered_.reset();
    return outcome;
}

CheckOutcome WorkingDayBloc::shiftOutcome(const ShiftCall& sent,
                                          const std::optional<LoginTagResponse>& login) {
    if (!login || !login->base.isSuccess())
        return CheckOutcome::unknown;
    const std::optional<QString> idUser = login->user ? login->user->idUser : std::nullopt;
    // The first test matters when both ids are absent: they would compare equal and pass for the
    // same attendant.
    if (!idUser || idUser != sent.idUser)
        return CheckOutcome::unknown;
    const QString open =
        login->working ? login->working->idWorkingDay.value_or(QString()).trimmed() : QString();
    if (sent.opening)
        return open.isEmpty() ? CheckOutcome::notDone : CheckOutcome::done;
    const QString closing = sent.idWorkingDay.value_or(QString()).trimmed();
    if (closing.isEmpty())
        return CheckOutcome::unknown;
    // Closing day "41": a login still showing "41" gives notDone, while one showing no day or "42"
    // gives done.
    return open == closing ? CheckOutcome::notDone : CheckOutcome::done;
}

// Ignores sending_ and unanswered_, so printing stays possible while a shift check is pending.
QCoro::Task<std::optional<BaseResponse>> WorkingDayBloc::print(QString idWorkingDay) {
    return replyOrNothing(repository_.doPrintCloseApiCall(std::move(idWorkingDay)));
}

void WorkingDayBloc::dispose() {
    denominations_.close();
}

// Three pieces of 20 and two of 5 with a card amount of 12.5 give 82.5.
double WorkingDayBloc::totalOf(const QList<Denomination>& denominations,
                               std::optional<double> cardAmount) {
    double total = 0.0;
    for (const Denomination& denomination : denominations)
        total += double(denomination.quantity) * denomination.faceValue();
    if (cardAmount)
        total += *cardAmount;
    return total;
}

std::optional<qint64> WorkingDayBloc::quantityOf(const QString& text) {
    if (text.isEmpty())
        return 0;
    // Checked before converting, so the number cannot overflow: the largest accepted is 999999999.
    if (text.size() > kMaxQuantityDigits)
        return std::nullopt;
    for (const QChar c : text) {
        // Accepts ASCII digits only, which refuses signs, spaces and separators; "007" passes and
        // reads as 7.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}
