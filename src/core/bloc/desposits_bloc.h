#pragma once

#include "bloc/base_bloc.h"
#include "model/deposit.h"
#include "model/response/base_response.h"
#include "resources/call_result.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The station's deposits for the deposits page: the list on a stream, and their deletion.
class DepositsBloc : public BaseBloc {
    Q_OBJECT
public:
    // How a deposit's date is shown (and searched).
    static inline const QString kDatePattern = QStringLiteral("dd/MM/yyyy hh:mm a");

    explicit DepositsBloc(Repository repository, QObject* parent = nullptr);
    ~DepositsBloc() override;

    Stream<QList<Deposit>>& deposits() { return deposits_; }
    const QList<Deposit>& currentDeposits() const { return current_; }

    // Loads the deposits: a success becomes the current list and is published; any other
    // status publishes an error with the empty text, a failed call the failure.
    QCoro::Task<void> fetchDeposits();
    // Shows the loading state again, then fetches.
    void retry();
    // The envelope, or nothing when the call failed in transport or decoding (uncertain when
    // the request went out without an answer). After an uncertain end nothing is sent
    // (deleteDeposit() yields nothing) before checkDeletion() has read the station's deposits.
    QCoro::Task<CallResult<BaseResponse>> deleteDeposit(QString idMovementCash);
    bool isCheckPending() const { return unanswered_.has_value(); }
    // Reads the station's deposits: the deposit gone is done, still listed is not done (either
    // ends the pending check, and the list read becomes the current list and is published);
    // a failed read is unknown and leaves it pending.
    QCoro::Task<CheckOutcome> checkDeletion();
    // Publishes the current list without that deposit (the first equal record), no reload.
    void removeItem(const Deposit& deposit);
    void dispose();

    // The deposits whose amount, observations, shown date, currency symbol or payment method
    // contain the search text, ignoring case, in list order; all of them for an empty search.
    static QList<Deposit> filter(const QList<Deposit>& deposits, const QString& search);
    // The deposit's date as shown ("dd/MM/yyyy hh:mm a"); as received when it cannot be read.
    static QString shownDate(const Deposit& deposit);

private:
    Repository repository_;
    bool deleting_ = false;
    // The deposit whose deletion went out without an answer.
    std::optional<QString> unanswered_;
    Stream<QList<Deposit>> deposits_;
    QList<Deposit> current_;
};
