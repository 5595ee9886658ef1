#pragma once

#include "model/authorization_customer.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The dispense authorization that holds a pump, with the customer it was issued for.
struct Authorization {
    std::optional<QString> authorization;
    std::optional<QString> authorizationHash;
    // How the dispense is paid: "C", "CC" or "PP"; selects the payment methods offered.
    std::optional<QString> typeTransaction;
    // The credit or prepaid line that pays, when any.
    std::optional<QString> idClientLimit;
    std::optional<AuthorizationCustomer> authorizationCustomer;

    static Authorization fromJson(const nlohmann::ordered_json& json);
    // The texts always (null when absent); the customer only when present.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Authorization&) const = default;
};
