#include "bloc/login_tag_bloc.h"

#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/preferences_manager.h"
#include "resources/utils.h"

#include <QDebug>

namespace {

bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

} // namespace

LoginTagBloc::LoginTagBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<LoginTagResponse>> LoginTagBloc::validateUser(QString tag) {
    return storeLogin(repository_.doLoginTagApiCall(std::move(tag)));
}

bool LoginTagBloc::isComplete(const LoginTagResponse& response) {
    return hasText(response.appToken) && response.company &&
           hasText(response.company->urlSocketPumpsListener);
}

// Static and working on locals only: a login answered after its dialog closed is still stored
// whole (reply, token and address together), never in part.
QCoro::Task<std::optional<LoginTagResponse>>
LoginTagBloc::storeLogin(QCoro::Task<LoginTagResponse> call) {
    std::optional<LoginTagResponse> response = co_await replyOrNothing(std::move(call));
    if (!response || !response->base.isSuccess())
        co_return response;
    if (!isComplete(*response)) {
        // The server always sends these with a success; without them the login cannot work.
        qWarning() << "Tag login reply without token, company or pump-feed address; ignored";
        co_return std::nullopt;
    }
    keepLogin(*response);
    qInfo() << "Tag login: an attendant is identified";
    co_await PreferencesManager::setAppToken(*response->appToken);
    co_return response;
}

void LoginTagBloc::keepLogin(const LoginTagResponse& response) {
    LocalManager::instance().loginTagResponse = response;
    // Rewritten only when the company's address differs from the stored one.
    const QString socketUrl = *response.company->urlSocketPumpsListener;
    if (PreferencesManager::getSocketUrl() != socketUrl)
        PreferencesManager::setSocketUrl(socketUrl);
}

QString LoginTagBloc::shiftNotOpenMessage() {
    return QStringLiteral(
        "Su turno no se encuentra abierto.\nPor favor abra su turno para continuar");
}

QString LoginTagBloc::shiftMismatchMessage(const LoginTagResponse& response) {
    const QString stationShift =
        response.schedule ? response.schedule->descriptionSchedule.value_or(QString()) : QString();
    QString attendantShift;
    QString openedOn;
    if (response.working) {
        attendantShift = response.working->descriptionSchedule.value_or(QString());
        const QString startDate = response.working->startDate.value_or(QString());
        openedOn = Utils::changeDateFormat(startDate, QStringLiteral("dd/MM/yyyy h:mm a"))
                       .value_or(startDate);
    }
    // One pass over the template, so a value that looks like a placeholder stays as it is.
    return QStringLiteral("Lo sentimos el turno actual de la estación es [%1], es diferente a su "
                          "turno actual [%2] abierto el día [%3], por favor ciérrelo para poder "
                          "continuar.")
        .arg(stationShift, attendantShift, openedOn);
}
