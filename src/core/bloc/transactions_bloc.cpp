/*
 * Loads the dispenses of one pump and publishes only the answer to the latest request. Each fetch
 * takes its own number from fetches_ and compares it again after the await, so overlapping
 * requests may finish in any order without an old list replacing a newer one.
 */
#include "bloc/transactions_bloc.h"

#include <QDebug>
#include <QPointer>
#include <exception>

TransactionsBloc::TransactionsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

TransactionsBloc::~TransactionsBloc() {
    dispose();
}

QList<DropdownItem<Pump>> TransactionsBloc::getPumps(const std::optional<QList<Pump>>& pumps) {
    QList<DropdownItem<Pump>> items;
    if (!pumps)
        return items;
    for (const Pump& pump : *pumps) {
        if (pump.fp)
            items.append({*pump.fp, pump});
    }
    return items;
}

QCoro::Task<void> TransactionsBloc::fetchTransactions(QString fp, bool all) {
    const QPointer<TransactionsBloc> self(this);
    const quint64 fetch = ++fetches_;
    // True once the object is gone, a later fetch has started or the stream is closed. If fetch 1
    // is still pending when fetch 2 starts, fetches_ is 2 and the answer to 1 is dropped. The test
    // of self must stay first, because the other two read through it.
    const auto superseded = [&self, fetch] {
        return !self || self->fetches_ != fetch || self->transactions_.isClosed();
    };
    try {
        // A named task: this compiler destroys a conditional's temporary task twice when it is
        // awaited in place.
        std::optional<QCoro::Task<TransactionsResponse>> call;
        if (all)
            call.emplace(repository_.doPumpTransactionsApiCall(std::move(fp)));
        else
            call.emplace(repository_.doPumpTransactionsByUserApiCall(std::move(fp)));
        const TransactionsResponse reply = co_await std::move(*call);
        if (superseded())
            co_return;
        if (!reply.base.isSuccess()) {
            transactions_.addError(QString());
            co_return;
        }
        transactions_.add(reply.authorization.value_or(QList<Transaction>{}));
    } catch (const std::exception& error) {
        // The failure of a superseded fetch is dropped as well, without a log entry, so it cannot
        // cover the newer fetch's result.
        if (superseded())
            co_return;
        qWarning().noquote() << "Pump transactions failed:" << error.what();
        transactions_.addError(QString::fromUtf8(error.what()));
    }
}

void TransactionsBloc::retry(QString fp, bool all) {
    if (!transactions_.isClosed())
        transactions_.add(std::nullopt);
    fetchTransactions(std::move(fp), all);
}

void TransactionsBloc::dispose() {
    transactions_.close();
}
