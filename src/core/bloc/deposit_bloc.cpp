/*
 * Loads the two catalogues of the deposit dialog one after the other and publishes them as a pair,
 * so listeners never receive one without the other. Each fetch keeps what it received in the
 * members, from which getCurrencies builds its entries. Recording a deposit is a separate call
 * that touches neither the lists nor the stream.
 */
#include "bloc/deposit_bloc.h"

#include "resources/one_shot.h"

#include <QDebug>
#include <QPointer>
#include <exception>

DepositBloc::DepositBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

DepositBloc::~DepositBloc() {
    dispose();
}

QCoro::Task<void> DepositBloc::fetchData() {
    // The bloc may be destroyed while a call is awaited. After each wait this pointer must be
    // tested before any member is used, data_ included.
    const QPointer<DepositBloc> self(this);
    try {
        const CurrenciesResponse currencies = co_await repository_.doCurrenciesApiCall();
        if (!self || data_.isClosed())
            co_return;
        if (!currencies.base.isSuccess()) {
            data_.addError(QString());
            co_return;
        }
        // Kept before the second call: if the payment methods then fail, currencies() already
        // returns the new list although no pair was published.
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

QCoro::Task<std::optional<BaseResponse>> DepositBloc::addDeposit(DepositRequest request) {
    return replyOrNothing(repository_.doAddDepositApiCall(std::move(request)));
}

// Closing the stream also ends a fetch in progress: when it resumes it returns before refilling
// the lists cleared here.
void DepositBloc::dispose() {
    currencies_.clear();
    paymentMethods_.clear();
    data_.close();
}

// An absent name or symbol counts as empty text, so a currency with neither reads " []".
QString DepositBloc::currencyLabel(const Currency& currency) {
    return currency.nameCurrency.value_or(QString()).toUpper() + QStringLiteral(" [") +
           currency.codeSymbol.value_or(QString()) + QLatin1Char(']');
}
