#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The body of a sales document (DocumentRequest), read strictly: "Document", "Location" and
// "Operation" always, "Customer" only for an invoice; every record with exactly its own keys,
// each of its JSON type (ids and codes text, the payment term and product ids integers, amounts
// JSON numbers, line quantities and prices decimal numbers written as text), one payment, at
// least one line and a location of zeros. What the values mean (the attendant's own operation,
// totals that add up, dispenses not yet billed) is for the issuer to judge.
struct DocumentForm {
    using Json = nlohmann::ordered_json;

    struct Line {
        QString authorizationHash; // null when the line carries none (a shop product)
        QString gasAuthorization;  // idGasAuthorization; null when absent
        QString economicActivity;  // idActivityEconomic; null when sent as null
        qint64 product = 0;
        QString productCode;
        QString productName;
        double quantity = 0;
        double unitPrice = 0;
        std::optional<double> totalLine;
    };

    struct Payment {
        QString reference; // cdReference
        QString method;
        QString methodCompany;
        double amount = 0;
        double change = 0;
    };

    std::optional<Json> customer; // the Customer record as sent
    qint64 daysPaymentTerm = 0;
    QString documentDate;
    QString documentPaymentDate;
    Json extras; // null when absent
    QString conceptInv;
    QString currency;
    QString economicActivity;
    QString priceList;
    QString saleCondition;
    QString typeTransactionId; // idTypeTransaction: "1" invoice, "4" ticket
    QString observations;
    QString typeTransaction; // "C", "CC" or "PP"
    Payment payment;
    std::vector<Line> lines;

    // Operation
    QString businessGroup;
    QString company;
    QString country;
    QString operationCenter;
    QString salesAgent;
    QString salesPoint;
    QString workingDay;

    Json body; // the whole body as received

    // The value of the first extra of this kind ("1" plate, "2" km, "3" remarks), or a null
    // string.
    QString extra(const char* kind) const;

    // nullopt when the body does not have the shape above; *problem then names the first
    // mistake in Spanish, e.g. falta "Document.idCurrency".
    static std::optional<DocumentForm> read(const QByteArray& bytes, QString* problem);
};
