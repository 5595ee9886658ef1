#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// An identification document type of a country, as offered in the "Tipo de Doc." drop-down.
struct DocumentType {
    // Sent as the integer idTypeDocument of a customer lookup.
    std::optional<QString> idTypeIdentification;
    std::optional<QString> cdTypeIdentification;
    // The name shown in the drop-down.
    std::optional<QString> nmIdentification;
    std::optional<QString> dsTypeIdentification;
    std::optional<QString> format;
    // Body of the expression a whole identification number of this type must match; the
    // screens add the "^" and "$" anchors.
    std::optional<QString> regexValid;

    static DocumentType fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const DocumentType&) const = default;
};
