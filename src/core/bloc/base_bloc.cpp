/*
 * Reads the stored company and turns a std::exception on the way into nullopt.
 */
#include "bloc/base_bloc.h"

#include "resources/preferences_manager.h"

#include <exception>

std::optional<Company> BaseBloc::storedCompany() {
    try {
        return PreferencesManager::getCompany();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
