#pragma once

#include "bloc/base_bloc.h"
#include "model/currency.h"
#include "model/pair.h"
#include "model/payment_method.h"
#include "model/request/deposit_request.h"
#include "model/response/base_response.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The deposit dialog's catalogues (currencies, then payment methods, published together) and
// the call that records a deposit.
class DepositBloc : public BaseBloc {
    Q_OBJECT
public:
    using Catalogues = Pair<QList<Currency>, QList<PaymentMethod>>;

    explicit DepositBloc(Repository repository, QObject* parent = nullptr);
    ~DepositBloc() override;

    Stream<Catalogues>& data() { return data_; }
    const QList<Currency>& currencies() const { return currencies_; }
    const QList<PaymentMethod>& paymentMethods() const { return paymentMethods_; }

    // The currencies, then on their success the payment methods of every type ("ALL"); both in,
    // the pair is published. A status other than success at either step publishes an error
    // with the empty text, a failed call the failure.
    QCoro::Task<void> fetchData();
    // Shows the loading state again, then fetches.
    void retry();
    // One drop-down entry per currency, in order ("COLÓN [₡]").
    QList<DropdownItem<Currency>> getCurrencies() const;
    // The envelope, or nothing when the call failed in transport or decoding.
    QCoro::Task<std::optional<BaseResponse>> addDeposit(DepositRequest request);
    void dispose();

    // The currency's name in upper case, " [", its symbol and "]".
    static QString currencyLabel(const Currency& currency);

private:
    Repository repository_;
    Stream<Catalogues> data_;
    QList<Currency> currencies_;
    QList<PaymentMethod> paymentMethods_;
};
