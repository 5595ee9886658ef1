#pragma once

#include "bloc/base_bloc.h"
#include "model/customer.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// The customer search by name: the customers found, published on a stream whose events are
// loading, a list, or an error mark (the empty text for a refusal, the failure otherwise).
class SearchClientBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit SearchClientBloc(Repository repository, QObject* parent = nullptr);
    ~SearchClientBloc() override;

    Stream<QList<Customer>>& customers() { return customers_; }

    // A success publishes its "resultSearch" list (an empty list when the reply carries none:
    // "Sin registros encontrados"); another status publishes an error with the empty text; a
    // failed call publishes the failure. The name is sent as given.
    QCoro::Task<void> fetchCustomers(QString name);
    // Shows the loading state again, then fetches.
    void retry(QString name);
    // Closes the stream: nothing is published afterwards.
    void dispose();

    // Whether any customer of the list has a last name that is not blank.
    static bool hasLastName(const QList<Customer>& customers);

private:
    Repository repository_;
    Stream<QList<Customer>> customers_;
};
