#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// An economic activity of a company or a customer. Code and description are always text (empty
// when the server leaves them out), and the writer omits what is absent instead of writing null.
struct EconomicActivity {
    std::optional<QString> idCompany;
    std::optional<QString> idEconomicActivity;
    std::optional<QString> isTaxedReturned;
    QString codEconomicActivity;
    QString dsEconomicActivity;

    static EconomicActivity fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const EconomicActivity&) const = default;
};
