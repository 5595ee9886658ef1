#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One cash movement (deposit) recorded for the service station.
struct Deposit {
    std::optional<QString> idMovementCash;
    std::optional<QString> idCurrency;
    // "yyyy-MM-dd HH:mm:ss"
    std::optional<QString> movementDate;
    std::optional<QString> nameCurrency;
    std::optional<QString> codeSymbol;
    std::optional<QString> idPaymentMethod;
    std::optional<QString> dsPaymentMethod;
    std::optional<QString> idPaymentMethodCompany;
    std::optional<QString> dsPaymentMethodCompany;
    std::optional<QString> cdReference;
    std::optional<QString> obMovementCash;
    std::optional<QString> idBankAccount;
    std::optional<QString> cdTypeMovementCash;
    // The amount, shown as received.
    std::optional<QString> nmMovementCash;

    static Deposit fromJson(const nlohmann::ordered_json& json);
    // Every key, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Deposit&) const = default;
};
