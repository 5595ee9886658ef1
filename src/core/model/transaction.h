#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One finished dispense as the station lists it for billing. Every field is optional text;
// numbers and dates are parsed only where they are used.
struct Transaction {
    // Copied to the document line.
    std::optional<QString> idGasAuthorization;
    // The dispense's identity: selections and equality go by it.
    std::optional<QString> authorizationHash;
    std::optional<QString> pump;
    std::optional<QString> idUser;
    std::optional<QString> idPerson;
    std::optional<QString> idGasAuthType;
    std::optional<QString> idWorkingDay;
    // The attendant shown under "Despachado Por".
    std::optional<QString> personName;
    std::optional<QString> createdAt;
    // Decimal digits.
    std::optional<QString> idProduct;
    std::optional<QString> productName;
    std::optional<QString> productCode;
    std::optional<QString> idEconomicActivity;
    // Decimal numbers in text.
    std::optional<QString> finalUnitPrice;
    std::optional<QString> finalAmount;
    // Litres.
    std::optional<QString> finalQuantity;
    std::optional<QString> nozzle;
    // With finalPumpTime, read as "yyyy-MM-dd HH:mm".
    std::optional<QString> finalPumpDate;
    std::optional<QString> finalPumpTime;
    std::optional<QString> customerIdPerson;
    // Shown once the dispense has been invoiced.
    std::optional<QString> customerName;
    std::optional<QString> customerIdTypeIdentification;
    std::optional<QString> customerCdIdentification;
    // "1" while the dispense may still be invoiced.
    std::optional<QString> canCreateInvoice;
    std::optional<QString> status;
    std::optional<QString> updatedBy;
    std::optional<QString> updatedAt;
    // The document's consecutive number, once invoiced.
    std::optional<QString> cdTransaction;
    std::optional<QString> cdTransactionHacienda;

    // Every key must hold text or null; a missing key reads as absent.
    static Transaction fromJson(const nlohmann::ordered_json& json);
    // All 29 keys in the station's order, absent values as null.
    nlohmann::ordered_json toJson() const;

    // The same dispense, whatever else differs.
    bool operator==(const Transaction& other) const {
        return authorizationHash == other.authorizationHash;
    }
};

// Hashes the authorization hash only, consistent with equality.
size_t qHash(const Transaction& transaction, size_t seed = 0);
