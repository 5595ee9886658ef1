#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The business group a company belongs to, as offered in the sign-in drop-down.
struct BusinessGroup {
    std::optional<QString> idBusinessGroup;
    std::optional<QString> dsBusinessGroup;
    std::optional<QString> isDefault;

    static BusinessGroup fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Matched by id only, so a stored group finds itself in a fresh list.
    bool operator==(const BusinessGroup& other) const {
        return idBusinessGroup == other.idBusinessGroup;
    }
};
