/*
 * Runs the economic activity lookup as a coroutine and turns each outcome into a stream event: the
 * list, an error with the empty text for a refused request, or an error with the exception's
 * message. The last successful list also stays in fullList_, so the static filter can narrow it
 * without another call.
 */
#include "bloc/search_economic_activity_bloc.h"

#include <QDebug>
#include <QPointer>
#include <exception>

SearchEconomicActivityBloc::SearchEconomicActivityBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

SearchEconomicActivityBloc::~SearchEconomicActivityBloc() {
    dispose();
}

QCoro::Task<void> SearchEconomicActivityBloc::fetchActivities(QString number) {
    // The object may be destroyed while the call is awaited. The guarded pointer is null then, so
    // it is tested before any member is touched again.
    const QPointer<SearchEconomicActivityBloc> self(this);
    try {
        const ActivitiesByCustomerResponse reply =
            co_await repository_.doActivitiesByCustomerApiCall(std::move(number));
        if (!self || activities_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            activities_.addError(QString());
            co_return;
        }
        // Stored before it is published, so whoever reacts to the event finds the same list in
        // fullList().
        fullList_ = reply.activities.value_or(QList<EconomicActivity>{});
        activities_.add(fullList_);
    } catch (const std::exception& error) {
        if (!self || activities_.isClosed())
            co_return;
        qWarning().noquote() << "Activity search failed:" << error.what();
        activities_.addError(QString::fromUtf8(error.what()));
    }
}

void SearchEconomicActivityBloc::retry(QString number) {
    if (!activities_.isClosed())
        activities_.add(std::nullopt);
    fetchActivities(std::move(number));
}

void SearchEconomicActivityBloc::dispose() {
    fullList_.clear();
    activities_.close();
}

QList<EconomicActivity>
SearchEconomicActivityBloc::filter(const QList<EconomicActivity>& activities, const QString& text) {
    if (text.isEmpty())
        return activities;
    // Both sides are lower-cased, so "AGR" finds "Agricultura"; the filter text needs it only
    // once, outside the loop.
    const QString wanted = text.toLower();
    QList<EconomicActivity> kept;
    for (const EconomicActivity& activity : activities) {
        if (activity.codEconomicActivity.toLower().contains(wanted) ||
            activity.dsEconomicActivity.toLower().contains(wanted))
            kept.append(activity);
    }
    return kept;
}
