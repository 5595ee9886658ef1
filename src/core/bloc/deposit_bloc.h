#pragma once

#include "bloc/base_bloc.h"
#include "model/currency.h"
#include "model/deposit.h"
#include "model/pair.h"
#include "model/payment_method.h"
#include "model/request/deposit_request.h"
#include "model/response/base_response.h"
#include "resources/call_result.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QDateTime>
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
    // The envelope, or nothing when the call failed in transport or decoding (uncertain when
    // the request went out without an answer). After an uncertain end nothing is sent
    // (addDeposit() yields nothing) before checkDeposit() has read the station's deposits.
    QCoro::Task<CallResult<BaseResponse>> addDeposit(DepositRequest request);
    bool isCheckPending() const { return unanswered_.has_value(); }
    // The deposits the station listed before this one was sent: none of them can be it.
    void setKnownDeposits(const QList<Deposit>& deposits);
    // Reads the station's deposits and looks for the one sent (see depositOutcome). Done and
    // not done end the pending check; unknown leaves it pending.
    QCoro::Task<CheckOutcome> checkDeposit();
    // Whether the station's deposits hold the one sent at sentAt: a deposit not known before,
    // of the same amount (to the céntimo), currency, payment method and observations, dated as
    // made after the sending (see StationClock), is it (done); no such deposit is not done;
    // only older ones, or ones whose date cannot be read, cannot tell (unknown).
    static CheckOutcome depositOutcome(const QList<Deposit>& deposits, const QList<Deposit>& known,
                                       const DepositRequest& sent, const QDateTime& sentAt);
    void dispose();

    // The currency's name in upper case, " [", its symbol and "]".
    static QString currencyLabel(const Currency& currency);

private:
    Repository repository_;
    bool sending_ = false;
    QList<Deposit> known_;
    // The deposit that went out without an answer, and when.
    std::optional<DepositRequest> unanswered_;
    QDateTime unansweredAt_;
    Stream<Catalogues> data_;
    QList<Currency> currencies_;
    QList<PaymentMethod> paymentMethods_;
};
