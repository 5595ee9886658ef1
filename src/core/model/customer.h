#pragma once

#include "model/customer_extra.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A customer found by identification or by name, and the customer a sales document is issued
// to. The first seven members are always written (null when absent), the rest only when present.
struct Customer {
    std::optional<QString> idTypeIdentification;
    std::optional<QString> cdTypeIdentification;
    // Name of the identification type.
    std::optional<QString> nmIdentification;
    // The identification number.
    std::optional<QString> cdIdentification;
    std::optional<QString> name;
    std::optional<QString> lastName;
    std::optional<bool> enabled;
    std::optional<QString> idGeographicalZone;
    std::optional<QString> address;
    std::optional<QString> fiscalAddress;
    std::optional<QString> comercialName;
    std::optional<QString> fiscalName;
    std::optional<QString> idGeographicalZone1;
    std::optional<QString> idGeographicalZone2;
    std::optional<QString> idGeographicalZone3;
    // Arrives as text, leaves as a JSON integer.
    std::optional<qint64> idEconomicActivity;
    std::optional<QString> codEconomicActivity;
    std::optional<QString> dsEconomicActivity;
    std::optional<QList<CustomerExtra>> customerExtras;

    // An idEconomicActivity text that is not a decimal integer fails the read like a wrong type.
    static Customer fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Every member, the extras element by element in order, so a lookup that returns the
    // customer already shown can be ignored.
    bool operator==(const Customer&) const = default;
};

size_t qHash(const Customer& customer, size_t seed = 0);
