#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <vector>

class CurrencyCatalogue;
class SaleCatalogues;

// The cash deposits (cash movements) recorded at each station. Read from the seed's optional
// "deposits", which maps a station's id to its Deposit records; a seeded deposit may leave out
// the currency's name and symbol and the payment method's descriptions, which are taken from
// the catalogues.
class DepositBook {
public:
    using Json = nlohmann::ordered_json;

    // Throws seed::Problem. stationCompanies maps every known station to its company.
    void load(const Json& seed, const QHash<QString, QString>& stationCompanies,
              const CurrencyCatalogue& currencies, const SaleCatalogues& catalogues);

    // The station's Deposit records, newest first (a JSON array; empty when it has none).
    Json deposits(const QString& operationCenterId) const;
    // Records a deposit made now at the station, of a Currency and a PaymentMethod record;
    // returns its new id_movement_cash.
    QString add(const QString& operationCenterId, const Json& currency, const Json& method,
                qint64 cents, const QString& observations, const QString& reference);
    // False, removing nothing, when the station has no deposit with this id.
    bool remove(const QString& operationCenterId, const QString& movementId);

private:
    // Fills the currency's name and symbol and the method's descriptions where record has none.
    static void describe(Json& record, const Json& currency, const Json& method);
    bool hasMovement(const QString& movementId) const;

    QHash<QString, std::vector<Json>> byStation_; // in the order recorded
    qint64 nextId_ = 1;
};
