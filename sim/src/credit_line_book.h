#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <nlohmann/json.hpp>

// The clients' credit ("CC") and prepaid ("PP") lines, attached to vehicles and found by plate.
// Read from the seed's optional "creditLines": each entry is a CreditLine record (the keys of
// record_keys::creditLine) plus "kind" ("CC" or "PP") and "customer", the client as an
// authorization names it ("id_type_identification", "name", "last_name", "cd_identification").
// Balances change as dispenses paid on a line finish.
class CreditLineBook {
public:
    using Json = nlohmann::ordered_json;

    struct Line {
        QString kind; // "CC" or "PP"
        Json record;  // the CreditLine record as served; "available_balance" follows the balance
        Json customer;
        qint64 balanceCents = 0;

        QString id() const;
        QString companyId() const;
        bool isActive() const; // "status" is "1"
    };

    // Throws seed::Problem. companyIds are the seed's companies.
    void load(const Json& seed, const QStringList& companyIds);

    // The CreditLine records of a kind for a plate, in seed order (a JSON array). Plates compare
    // without letter case, spaces or hyphens. A non-null companyId keeps that company's lines only.
    Json lines(const QString& plate, const QString& kind, const QString& companyId) const;
    // The line with this id, or nullptr.
    const Line* line(const QString& idClientLimit) const;
    // The AuthorizationCustomer of a dispense paid on the line: its client, the plate (the one
    // the attendant confirmed, or the line's) and the line's days of credit.
    Json authorizationCustomer(const Line& line, const QString& plate) const;
    // Takes a finished dispense from the line's available balance (which may not go below zero:
    // the rest is left unpaid). False for an unknown line.
    bool charge(const QString& idClientLimit, qint64 cents);

    static QString plateKey(const QString& plate);

private:
    Line* find(const QString& idClientLimit);

    std::deque<Line> lines_;
};
