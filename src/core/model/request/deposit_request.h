#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of a new deposit. Every value travels as text; the API client sets the station from the
// stored record (null when none is stored).
struct DepositRequest {
    std::optional<QString> idOperationCenter;
    std::optional<QString> idPaymentMethod;
    std::optional<QString> idPaymentMethodCompany;
    // The observations as typed.
    std::optional<QString> obMovementCash;
    // The amount as typed.
    std::optional<QString> amount;
    std::optional<QString> reference = QString();
    std::optional<QString> idCurrency;

    // Every key in the server's order, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const DepositRequest&) const = default;
};
