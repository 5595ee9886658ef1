#pragma once

#include "bloc/base_bloc.h"
#include "model/economic_activity.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// The economic activities registered for an identification number, published on a stream
// (loading, a list, or an error mark), with the last full list kept for the dialog's filter.
class SearchEconomicActivityBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit SearchEconomicActivityBloc(Repository repository, QObject* parent = nullptr);
    ~SearchEconomicActivityBloc() override;

    Stream<QList<EconomicActivity>>& activities() { return activities_; }
    // The last list received (empty until one arrives).
    const QList<EconomicActivity>& fullList() const { return fullList_; }

    // A success becomes the full list (empty when the reply has none) and is published;
    // another status publishes an error with the empty text; a failed call the failure.
    QCoro::Task<void> fetchActivities(QString number);
    // Shows the loading state again, then fetches.
    void retry(QString number);
    // Closes the stream and forgets the full list.
    void dispose();

    // The activities whose code or description, lower-cased, contains the lower-cased filter
    // text, in their order; all of them for an empty filter.
    static QList<EconomicActivity> filter(const QList<EconomicActivity>& activities,
                                          const QString& text);

private:
    Repository repository_;
    Stream<QList<EconomicActivity>> activities_;
    QList<EconomicActivity> fullList_;
};
