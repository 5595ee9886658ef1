#pragma once

#include "bloc/base_bloc.h"
#include "model/credit_line.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// The line dialog's search: the credit or prepaid lines of a plate, published on a stream.
class CreditLineBloc : public BaseBloc {
    Q_OBJECT
public:
    // The two kinds of line, as the payment types name them.
    static inline const QString kCredit = QStringLiteral("CC");
    static inline const QString kPrepaid = QStringLiteral("PP");

    explicit CreditLineBloc(Repository repository, QObject* parent = nullptr);
    ~CreditLineBloc() override;

    Stream<QList<CreditLine>>& lines() { return lines_; }

    // The credit lines of the plate for "CC", the prepaid lines for any other kind. A success
    // publishes its lines (an empty list when the reply carries none: "Sin registros
    // encontrados"), another status an error with the empty text, a failed call the failure.
    // Nothing is published once the stream is closed, nor by a search that a later one has
    // superseded.
    QCoro::Task<void> fetchCreditLines(QString plate, QString kind);
    // Shows the loading state again, then searches.
    void refresh(QString plate, QString kind);
    void dispose();

private:
    Repository repository_;
    Stream<QList<CreditLine>> lines_;
    // Counts the searches started; an answer is published only by the latest.
    quint64 searches_ = 0;
};
