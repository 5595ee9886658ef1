#pragma once

#include "model/operation_center.h"
#include "model/user.h"

#include <QString>
#include <optional>

// Which screen the terminal opens with, decided from what the previous run stored.
struct InitialScreen {
    enum class Kind {
        Blank, // the stored state is inconsistent (changed outside the terminal)
        Auth,  // nobody has completed a sign-in
        Main   // signed in: the main screen with the stored feed address and station
    };

    Kind kind = Kind::Blank;
    QString socketUrl;
    std::optional<OperationCenter> operationCenter;

    static InitialScreen decide(const User& user, const QString& socketUrl,
                                const std::optional<OperationCenter>& operationCenter);
    // Reads the stored user, feed address and station; unreadable stored records give Blank.
    static InitialScreen fromPreferences();
};
