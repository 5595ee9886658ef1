#pragma once

#include "model/extra.h"

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A client's credit or prepaid line, attached to a vehicle and found by its plate. The line
// dialog adds the extras the attendant entered before handing the line to the calculator.
struct CreditLine {
    // Sent as "idClientLimit" when authorizing.
    std::optional<QString> idClientLimit;
    std::optional<QString> idBusinessGroup;
    std::optional<QString> idCompany;
    // Sent as "idVehicle".
    std::optional<QString> idVehicle;
    // The client's person record, sent as "idPersonCustomer".
    std::optional<QString> idPerson;
    std::optional<QString> plate;
    std::optional<QString> clientName;
    std::optional<QString> description;
    std::optional<QString> typeCreditDescription;
    std::optional<QString> idModel;
    std::optional<QString> modelName;
    std::optional<QString> idBrand;
    std::optional<QString> brandName;
    std::optional<QString> year;
    // Decimal numbers in text.
    std::optional<QString> amountLimit;
    std::optional<QString> availableBalance;
    // Days of credit or prepayment.
    std::optional<QString> paymentDeadline;
    // "1" active; anything else inactive.
    std::optional<QString> status;
    std::optional<QList<Extra>> extras;

    static CreditLine fromJson(const nlohmann::ordered_json& json);
    // Every text key (absent values as null), then "extras" only when present.
    nlohmann::ordered_json toJson() const;

    bool isActive() const { return status == QStringLiteral("1"); }
    // The plate the attendant confirmed (the first plate extra), else the line's own plate.
    std::optional<QString> shownPlate() const;

    bool operator==(const CreditLine&) const = default;
};
