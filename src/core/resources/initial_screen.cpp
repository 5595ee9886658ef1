/*
 * Picks the opening screen from stored records: the sign-in flag is tested first, then the
 * presence of a station.
 */
#include "resources/initial_screen.h"

#include "resources/preferences_manager.h"

#include <exception>

InitialScreen InitialScreen::decide(const User& user, const QString& socketUrl,
                                    const std::optional<OperationCenter>& operationCenter) {
    if (user.isLogged != true)
        return {Kind::Auth, {}, std::nullopt};
    if (operationCenter)
        return {Kind::Main, socketUrl, operationCenter};
    // Signed in but with no station stored, so Main cannot be given one.
    return {Kind::Blank, {}, std::nullopt};
}

InitialScreen InitialScreen::fromPreferences() {
    try {
        const User user = PreferencesManager::getUser();
        const QString socketUrl = PreferencesManager::getSocketUrl();
        const auto station = PreferencesManager::getOperationCenter();
        return decide(user, socketUrl, station);
    } catch (const std::exception&) {
        // The default kind is Blank, so one unreadable record gives Blank even when nobody is
        // signed in.
        return {};
    }
}
