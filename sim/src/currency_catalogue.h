#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The currencies the station takes, each with the coins and notes its attendants count when a
// shift opens or closes. Read from the seed's optional "currencies": Currency records, each
// with a "denominations" list of id_denomination, cd_denomination, ds_denominations and
// amount_denominations (the face value as decimal text); the currency's code, name and symbol
// are copied into its denominations.
class CurrencyCatalogue {
public:
    using Json = nlohmann::ordered_json;

    // Throws seed::Problem.
    void load(const Json& seed);

    // Currency records in seed order (a JSON array).
    Json currencies() const;
    // A Currency record, or nullopt for an unknown currency.
    std::optional<Json> currency(const QString& currencyId) const;
    // The currency's Denomination records, uncounted (quantity 0), in seed order; nullopt for an
    // unknown currency.
    std::optional<Json> denominations(const QString& currencyId) const;
    // The face value in céntimos of one of the currency's denominations, or nullopt.
    std::optional<qint64> faceValue(const QString& currencyId, const QString& denominationId) const;

private:
    struct Entry {
        Json record;
        std::vector<Json> denominations;
        std::vector<qint64> faceValues; // céntimos, parallel to denominations
    };

    const Entry* find(const QString& currencyId) const;
    static Entry readCurrency(const Json& source, const QString& where);

    std::vector<Entry> currencies_;
};
