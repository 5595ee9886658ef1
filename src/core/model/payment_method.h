#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A way of paying offered for a transaction type.
struct PaymentMethod {
    std::optional<QString> idPaymentMethod;
    std::optional<QString> idPaymentMethodCompany;
    std::optional<QString> cdPaymentMethod;
    std::optional<QString> dsPaymentMethod;
    // Shown upper-cased on the payment buttons.
    std::optional<QString> name;

    static PaymentMethod fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // A method is identified by its id together with its company-level id, so the chosen
    // button is found again in a freshly loaded list.
    bool operator==(const PaymentMethod& other) const {
        return idPaymentMethod == other.idPaymentMethod &&
               idPaymentMethodCompany == other.idPaymentMethodCompany;
    }
};
