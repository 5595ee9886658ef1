/*
 * Carries the sign-in from the server address to the signed-in user. The two calls go through the
 * repository and come back through replyOrNothing; the setters write each choice to
 * PreferencesManager, so the bloc itself holds no sign-in state.
 */
#include "bloc/auth_bloc.h"

#include "resources/one_shot.h"
#include "resources/preferences_manager.h"

AuthBloc::AuthBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<BaseResponse>> AuthBloc::validateServer(QString address) {
    // Stored before the call is made, and not restored afterwards: an address that fails the check
    // stays stored until another replaces it.
    setServerUrl(address);
    return replyOrNothing(repository_.doServerLiveApiCall());
}

QCoro::Task<std::optional<LoginResponse>> AuthBloc::validateUser(QString user, QString password) {
    return replyOrNothing(repository_.doLoginApiCall(std::move(user), std::move(password)));
}

void AuthBloc::setServerUrl(const QString& address) {
    PreferencesManager::setBaseUrl(address);
}

void AuthBloc::setUser(const std::optional<User>& user) {
    PreferencesManager::setUser(user);
}

// Reads the stored user, changes the flag and writes it back, so the other fields survive. setUser
// must therefore have stored the right user first.
void AuthBloc::setUserLogged() {
    User user = PreferencesManager::getUser();
    user.isLogged = true;
    PreferencesManager::setUser(user);
}

void AuthBloc::setBusinessGroup(const std::optional<BusinessGroup>& group) {
    PreferencesManager::setBusinessGroup(group);
}

void AuthBloc::setCompany(const std::optional<Company>& company) {
    PreferencesManager::setCompany(company);
}

void AuthBloc::setOperationCenter(const std::optional<OperationCenter>& station) {
    PreferencesManager::setOperationCenter(station);
}

void AuthBloc::setSocketUrl(const QString& address) {
    PreferencesManager::setSocketUrl(address);
}

// The list is passed on even when it is nullopt; the function picks the field used for each group.
QList<DropdownItem<BusinessGroup>>
AuthBloc::getBusinessGroups(const std::optional<QList<BusinessGroup>>& groups) {
    return DropdownItem<BusinessGroup>::fromList(
        groups, [](const BusinessGroup& group) { return group.dsBusinessGroup; });
}

QList<DropdownItem<Company>>
AuthBloc::getCompanies(const std::optional<QList<Company>>& companies) {
    return DropdownItem<Company>::fromList(
        companies, [](const Company& company) { return company.comercialName; });
}
