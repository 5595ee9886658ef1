#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One line of a sales document: a dispense, a finished pump transaction or a shop product.
// Quantities and amounts travel as decimal texts (see Utils::decimalText); the product id as a
// JSON integer.
struct OrderItem {
    // The three discount values are fixed: no discount is ever given at the terminal.
    QString amountDiscount = QStringLiteral("0.0");
    // The dispense authorization's hash; left out for shop products.
    std::optional<QString> authorizationHash;
    QString discountPercent = QStringLiteral("0.0");
    QString discountType = QStringLiteral("");
    // The product's economic activity; written even when absent (as null).
    std::optional<QString> idActivityEconomic;
    // The pump authorization; left out for shop products.
    std::optional<QString> idGasAuthorization;
    // The product's id as an integer; null when the server's id is not one.
    std::optional<qint64> idProduct;
    std::optional<QString> productCode;
    std::optional<QString> productName;
    QString quantity = QStringLiteral("0.0");
    // Left out when the line has no total of its own (priced as quantity × unit price).
    std::optional<QString> totalLine;
    QString unitPrice = QStringLiteral("0.0");
    // The product's tax percentage; serves only the invoice total and is never written.
    std::optional<QString> porcentTax;

    // amountDiscount, authorizationHash (when present), discountPercent, discountType,
    // idActivityEconomic (null when absent), idGasAuthorization (when present), idProduct,
    // productCode, productName, quantity, totalLine (when present), unitPrice.
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrderItem&) const = default;
};
