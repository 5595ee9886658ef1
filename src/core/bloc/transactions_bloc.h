#pragma once

#include "bloc/base_bloc.h"
#include "model/pump.h"
#include "model/transaction.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The transactions page's list: the finished dispenses of one pump, every attendant's or only
// the signed-in attendant's own, published on a stream.
class TransactionsBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit TransactionsBloc(Repository repository, QObject* parent = nullptr);
    ~TransactionsBloc() override;

    Stream<QList<Transaction>>& transactions() { return transactions_; }

    // The "Dispensador" entries: one per pump with a number, in list order, showing it; none
    // for an absent or empty list.
    static QList<DropdownItem<Pump>> getPumps(const std::optional<QList<Pump>>& pumps);

    // The pump's dispenses (all of them, or the attendant's own). A success publishes its
    // list (an empty list when the reply carries none: "Sin transacciones encontradas"),
    // another status an error with the empty text, a failed call the failure. Nothing is
    // published once the stream is closed, nor by a fetch a later one has superseded (the
    // attendant changed the dispenser or the mode meanwhile).
    QCoro::Task<void> fetchTransactions(QString fp, bool all);
    // Shows the loading state again, then fetches.
    void retry(QString fp, bool all);
    void dispose();

private:
    Repository repository_;
    Stream<QList<Transaction>> transactions_;
    // Counts the fetches started; an answer is published only by the latest.
    quint64 fetches_ = 0;
};
