/*
 * Looks customers up by name and publishes the outcome on a stream. Each fetch awaits the
 * repository and then checks that the bloc still exists and its stream is open, on the success and
 * the failure path alike. Fetches are not numbered, so overlapping ones each publish when they
 * finish.
 */
#include "bloc/search_client_bloc.h"

#include <QDebug>
#include <QPointer>
#include <exception>

SearchClientBloc::SearchClientBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

SearchClientBloc::~SearchClientBloc() {
    dispose();
}

QCoro::Task<void> SearchClientBloc::fetchCustomers(QString name) {
    const QPointer<SearchClientBloc> self(this);
    try {
        const CustomerByNameResponse reply =
            co_await repository_.doCustomerByNameApiCall(std::move(name));
        if (!self || customers_.isClosed())
            co_return;
        if (!reply.base.isSuccess())
            customers_.addError(QString());
        else
            customers_.add(reply.resultSearch.value_or(QList<Customer>{}));
    } catch (const std::exception& error) {
        if (!self || customers_.isClosed())
            co_return;
        qWarning().noquote() << "Customer search failed:" << error.what();
        customers_.addError(QString::fromUtf8(error.what()));
    }
}

void SearchClientBloc::retry(QString name) {
    if (!customers_.isClosed())
        customers_.add(std::nullopt);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited, and fetchCustomers() handles standard exceptions itself.
    fetchCustomers(std::move(name));
}

void SearchClientBloc::dispose() {
    customers_.close();
}

bool SearchClientBloc::hasLastName(const QList<Customer>& customers) {
    return std::any_of(customers.begin(), customers.end(), [](const Customer& customer) {
        return customer.lastName.has_value() && !customer.lastName->trimmed().isEmpty();
    });
}
