#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A currency a deposit can be made in.
struct Currency {
    std::optional<QString> idCurrency;
    std::optional<QString> codeCurrency;
    std::optional<QString> nameCurrency;
    std::optional<QString> nmCodeCurrency;
    std::optional<QString> codeSymbol;

    static Currency fromJson(const nlohmann::ordered_json& json);
    // Every key, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Currency&) const = default;
};
