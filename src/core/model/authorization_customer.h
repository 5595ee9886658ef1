#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The customer a dispense authorization was issued for.
struct AuthorizationCustomer {
    // Identification type id, decimal digits.
    std::optional<QString> idTypeIdentification;
    std::optional<QString> name;
    std::optional<QString> lastName;
    // Identification number.
    std::optional<QString> cdIdentification;
    std::optional<QString> plate;
    std::optional<QString> daysPaymentTerm;

    static AuthorizationCustomer fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const AuthorizationCustomer&) const = default;
};
