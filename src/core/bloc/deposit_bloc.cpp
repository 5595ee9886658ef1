/*
 * Loads the currencies and payment methods for a deposit, sends the deposit, and looks an
 * unanswered one up in the station's deposit list. Both catalogues are published together on
 * data_, which dispose closes. An unanswered deposit blocks further sends until a check ends as
 * done or not done. That check leaves out the deposits last given to setKnownDeposits, so an
 * identical earlier deposit listed there is not taken for the new one.
 */
#include "bloc/deposit_bloc.h"

#include "resources/one_shot.h"
#include "resources/station_clock.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <exception>

DepositBloc::DepositBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

DepositBloc::~DepositBloc() {
    dispose();
}

// The calls run one after the other, and a failure of either publishes an error instead of a
// half-filled pair. After each wait the bloc is tested before its stream, since data_ goes with
// the bloc.
QCoro::Task<void> DepositBloc::fetchData() {
    const QPointer<DepositBloc> self(this);
    try {
        const CurrenciesResponse currencies = co_await repository_.doCurrenciesApiCall();
        if (!self || data_.isClosed())
            co_return;
        if (!currencies.base.isSuccess()) {
            data_.addError(QString());
            co_return;
        }
        currencies_ = currencies.currencies.value_or(QList<Currency>{});
        const PaymentMethodsResponse methods =
            co_await repository_.doPaymentMethodsApiCall(QStringLiteral("ALL"));
        if (!self || data_.isClosed())
            co_return;
        if (!methods.base.isSuccess()) {
            data_.addError(QString());
            co_return;
        }
        paymentMethods_ = methods.paymentMethods.value_or(QList<PaymentMethod>{});
        data_.add(Catalogues{currencies_, paymentMethods_});
    } catch (const std::exception& error) {
        if (!self || data_.isClosed())
            co_return;
        qWarning().noquote() << "Deposit catalogues failed:" << error.what();
        data_.addError(QString::fromUtf8(error.what()));
    }
}

// Adding nothing clears the previous result or error before the new load; the task is not awaited,
// and fetchData reports failures on the stream itself.
void DepositBloc::retry() {
    if (!data_.isClosed())
        data_.add(std::nullopt);
    fetchData();
}

QList<DropdownItem<Currency>> DepositBloc::getCurrencies() const {
    return DropdownItem<Currency>::fromList(
        std::optional<QList<Currency>>(currencies_),
        [](const Currency& currency) { return std::optional<QString>(currencyLabel(currency)); });
}

QCoro::Task<CallResult<BaseResponse>> DepositBloc::addDeposit(DepositRequest request) {
    if (sending_ || unanswered_)
        co_return CallResult<BaseResponse>();
    sending_ = true;
    // Taken before the send, so a deposit recorded while the answer is awaited does not count as
    // older than the request.
    const QDateTime sentAt = QDateTime::currentDateTime();
    const QPointer<DepositBloc> self(this);
    CallResult<BaseResponse> reply =
        co_await replyOrUncertain(repository_.doAddDepositApiCall(request));
    if (!self)
        co_return reply;
    sending_ = false;
    if (reply.isUncertain()) {
        unanswered_ = std::move(request);
        unansweredAt_ = sentAt;
    }
    co_return reply;
}

void DepositBloc::setKnownDeposits(const QList<Deposit>& deposits) {
    known_ = deposits;
}

QCoro::Task<CheckOutcome> DepositBloc::checkDeposit() {
    if (sending_ || !unanswered_)
        co_return CheckOutcome::unknown;
    sending_ = true;
    const QPointer<DepositBloc> self(this);
    const std::optional<DepositsResponse> list =
        co_await replyOrNothing(repository_.doGetDepositsApiCall());
    if (!self)
        co_return CheckOutcome::unknown;
    sending_ = false;
    // A failed or refused list proves nothing, so the deposit stays unanswered and the check can
    // be repeated.
    if (!list || !list->base.isSuccess())
        co_return CheckOutcome::unknown;
    const CheckOutcome outcome = depositOutcome(list->deposits.value_or(QList<Deposit>{}), known_,
                                                *unanswered_, unansweredAt_);
    // Either definite outcome frees addDeposit again; only unknown keeps the block.
    if (outcome != CheckOutcome::unknown)
        unanswered_.reset();
    co_return outcome;
}

CheckOutcome DepositBloc::depositOutcome(const QList<Deposit>& deposits,
                                         const QList<Deposit>& known, const DepositRequest& sent,
                                         const QDateTime& sentAt) {
    // Amounts are compared as whole hundredths, so "10.5" and "10.50" both become 1050 and match.
    // The C locale keeps the decimal point independent of the system's language; text that is not
    // a number gives nothing.
    const auto cents = [](const std::optional<QString>& text) -> std::optional<qint64> {
        bool ok = false;
        const double value = QLocale::c().toDouble(text.value_or(QString()).trimmed(), &ok);
        return ok ? std::optional<qint64>(qRound64(value * 100)) : std::nullopt;
    };
    const auto text = [](const std::optional<QString>& value) {
        return value.value_or(QString()).trimmed();
    };
    const std::optional<qint64> amount = cents(sent.amount);
    bool olderMatch = false;
    for (const Deposit& deposit : deposits) {
        // The id must be present, because two absent ids compare equal and would make a new
        // deposit without an id look known.
        const bool knownBefore = std::any_of(known.begin(), known.end(), [&](const Deposit& k) {
            return k.idMovementCash && k.idMovementCash == deposit.idMovementCash;
        });
        // Without the test on amount, an unreadable sent amount would equal an unreadable listed
        // one. Absent and blank texts count as the same in the other fields.
        if (knownBefore || !amount || cents(deposit.nmMovementCash) != amount ||
            text(deposit.idCurrency) != text(sent.idCurrency) ||
            text(deposit.idPaymentMethod) != text(sent.idPaymentMethod) ||
            text(deposit.idPaymentMethodCompany) != text(sent.idPaymentMethodCompany) ||
            text(deposit.obMovementCash) != text(sent.obMovementCash))
            continue;
        if (StationClock::mayFollow(deposit.movementDate.value_or(QString()), sentAt))
            return CheckOutcome::done;
        // Same content but a time that does not fit the send: it may be another deposit, so the
        // search goes on and, without a better match, ends as unknown rather than not done.
        olderMatch = true;
    }
    return olderMatch ? CheckOutcome::unknown : CheckOutcome::notDone;
}

void DepositBloc::dispose() {
    currencies_.clear();
    paymentMethods_.clear();
    data_.close();
}

// The name "colones" with the symbol "₡" gives "COLONES [₡]"; an absent symbol leaves the brackets
// empty.
QString DepositBloc::currencyLabel(const Currency& currency) {
    return currency.nameCurrency.value_or(QString()).toUpper() + QStringLiteral(" [") +
           currency.codeSymbol.value_or(QString()) + QLatin1Char(']');
}
