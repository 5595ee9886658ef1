#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One issued sales document as the documents list shows it. Every value is text as the server
// sent it (amounts and dates included).
struct Document {
    // Names the document in the amendment path.
    std::optional<QString> idTransaction;
    // The document number: shown first, used to reprint and to match amendment replies.
    std::optional<QString> cdTransaction;
    std::optional<QString> cdTransactionHacienda;
    std::optional<QString> nmIdentification;
    std::optional<QString> personNameCustomer;
    std::optional<QString> personIdentificationCustomer;
    std::optional<QString> isDefaultCustomer;
    std::optional<QString> totalAmount;
    std::optional<QString> totalDocument;
    std::optional<QString> createdAt;
    std::optional<QString> plate;
    std::optional<QString> km;
    std::optional<QString> observations;

    // Snake_case keys; every value must be text or null.
    static Document fromJson(const nlohmann::ordered_json& json);
    // All thirteen keys in the order above, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Document&) const = default;
};
