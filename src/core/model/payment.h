#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// How a sales document is paid: the chosen payment method and the whole amount, no change.
struct Payment {
    // The method's cd_payment_method.
    std::optional<QString> cdReference;
    std::optional<QString> idPaymentMethod;
    std::optional<QString> idPaymentMethodCompany;
    double paymentAmount = 0.0;
    double totalChange = 0.0;

    // The texts (null when absent), then the two amounts as JSON numbers (12 is written 12.0).
    nlohmann::ordered_json toJson() const;

    bool operator==(const Payment&) const = default;
};
