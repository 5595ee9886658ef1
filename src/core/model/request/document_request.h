#pragma once

#include "model/customer.h"
#include "model/extra.h"
#include "model/location.h"
#include "model/operation.h"
#include "model/order_item.h"
#include "model/payment.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the call that has the station issue a sales document: an electronic invoice when it
// carries a customer, an electronic ticket when it does not. Composed fresh for every attempt
// (see DocumentComposer) and never kept.
struct DocumentRequest {
    // The document itself, in the form the issue call sends (not the list item of the
    // documents page, which is ::Document).
    struct Document {
        // Days of credit of the line client; 0 for cash sales and invoices of the shop.
        qint64 daysPaymentTerm = 0;
        // Local time, "yyyy-MM-dd HH:mm:ss".
        QString documentDate;
        QString documentPaymentDate;
        // Written as an empty array when present and empty; left out only when absent.
        std::optional<QList<Extra>> extras;
        QString idConceptInv = QStringLiteral("6");
        std::optional<QString> idCurrency;
        // The issuer's economic activity.
        std::optional<QString> idEconomicActivity;
        std::optional<QString> idPriceList;
        // "2" credit, "1" cash.
        QString idSaleCondition = QStringLiteral("1");
        // "1" invoice (with a customer), "4" ticket.
        QString idTypeTransaction = QStringLiteral("4");
        QString observations;
        // Exactly one payment in practice.
        QList<Payment> payments;
        QList<OrderItem> products;
        // "C" cash, "CC" credit line, "PP" prepaid line.
        std::optional<QString> typeTransaction;

        // daysPaymentTerm (integer), documentDate, documentPaymentDate, "Extras" (when
        // present), idConceptInv, idCurrency, idEconomicActivity, idPriceList, idSaleCondition,
        // idTypeTransaction, observations, "Payments", "Products", typeTransaction; absent
        // texts as null.
        nlohmann::ordered_json toJson() const;

        bool operator==(const Document&) const = default;
    };

    std::optional<Customer> customer;
    std::optional<Document> document;
    std::optional<Location> location;
    std::optional<Operation> operation;

    // "Customer", "Document", "Location", "Operation", each only when present.
    nlohmann::ordered_json toJson() const;

    bool operator==(const DocumentRequest&) const = default;
};
