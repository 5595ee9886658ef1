/*
 * Loads the station's deposits, publishes them on a stream and deletes them one by one. Whatever
 * replaces the list sets current_ before publishing, so a listener that reads currentDeposits()
 * finds the list it was just handed. A deletion that ends uncertain leaves its id in unanswered_,
 * which blocks further deletions until checkDeletion() has read the list successfully. Each
 * coroutine watches the bloc through a QPointer, since it can be destroyed during a wait.
 */
#include "bloc/desposits_bloc.h"

#include "resources/one_shot.h"
#include "resources/utils.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>

DepositsBloc::DepositsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

DepositsBloc::~DepositsBloc() {
    dispose();
}

QCoro::Task<void> DepositsBloc::fetchDeposits() {
    const QPointer<DepositsBloc> self(this);
    try {
        const DepositsResponse reply = co_await repository_.doGetDepositsApiCall();
        // Test self before deposits_: the stream is a member and is gone with the bloc.
        if (!self || deposits_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            deposits_.addError(QString());
            co_return;
        }
        current_ = reply.deposits.value_or(QList<Deposit>{});
        deposits_.add(current_);
    } catch (const std::exception& error) {
        if (!self || deposits_.isClosed())
            co_return;
        qWarning().noquote() << "Deposits failed:" << error.what();
        deposits_.addError(QString::fromUtf8(error.what()));
    }
}

void DepositsBloc::retry() {
    if (!deposits_.isClosed())
        deposits_.add(std::nullopt);
    // The task is not awaited: fetchDeposits() catches its own exceptions and reports them on the
    // stream.
    fetchDeposits();
}

QCoro::Task<CallResult<BaseResponse>> DepositsBloc::deleteDeposit(QString idMovementCash) {
    // deleting_ is shared with checkDeletion(), so a deletion and a check never overlap.
    if (deleting_ || unanswered_)
        co_return CallResult<BaseResponse>();
    deleting_ = true;
    const QPointer<DepositsBloc> self(this);
    CallResult<BaseResponse> reply =
        co_await replyOrUncertain(repository_.doDeleteDepositApiCall(idMovementCash));
    if (!self)
        co_return reply;
    deleting_ = false;
    if (reply.isUncertain())
        unanswered_ = std::move(idMovementCash);
    co_return reply;
}

QCoro::Task<CheckOutcome> DepositsBloc::checkDeletion() {
    if (deleting_ || !unanswered_)
        co_return CheckOutcome::unknown;
    deleting_ = true;
    const QPointer<DepositsBloc> self(this);
    const std::optional<DepositsResponse> reply =
        co_await replyOrNothing(repository_.doGetDepositsApiCall());
    if (!self)
        co_return CheckOutcome::unknown;
    // Released before the reply is judged, so the check can be repeated after a failed read.
    deleting_ = false;
    if (!reply || !reply->base.isSuccess())
        co_return CheckOutcome::unknown;
    // A success without a list counts as an empty one, so the deletion is then taken as done.
    const QList<Deposit> listed = reply->deposits.value_or(QList<Deposit>{});
    const bool stillListed = std::any_of(listed.begin(), listed.end(), [&](const Deposit& d) {
        return d.idMovementCash == unanswered_;
    });
    unanswered_.reset();
    // What the station holds now is what the page shows.
    current_ = listed;
    if (!deposits_.isClosed())
        deposits_.add(current_);
    co_return stillListed ? CheckOutcome::notDone : CheckOutcome::done;
}

void DepositsBloc::removeItem(const Deposit& deposit) {
    QList<Deposit> rest = current_;
    rest.removeOne(deposit);
    current_ = rest;
    if (!deposits_.isClosed())
        deposits_.add(current_);
}

void DepositsBloc::dispose() {
    current_.clear();
    deposits_.close();
}

QString DepositsBloc::shownDate(const Deposit& deposit) {
    const QString date = deposit.movementDate.value_or(QString());
    return Utils::changeDateFormat(date, kDatePattern).value_or(date);
}

QList<Deposit> DepositsBloc::filter(const QList<Deposit>& deposits, const QString& search) {
    if (search.isEmpty())
        return deposits;
    const QString wanted = search.toLower();
    const auto matches = [&wanted](const QString& text) { return text.toLower().contains(wanted); };
    QList<Deposit> shown;
    for (const Deposit& deposit : deposits) {
        // An absent field becomes empty text, which cannot contain the non-empty search. The date
        // is matched in its shown form, so the user can search for what the page displays.
        if (matches(deposit.nmMovementCash.value_or(QString())) ||
            matches(deposit.obMovementCash.value_or(QString())) || matches(shownDate(deposit)) ||
            matches(deposit.codeSymbol.value_or(QString())) ||
            matches(deposit.dsPaymentMethod.value_or(QString())))
            shown.append(deposit);
    }
    return shown;
}
