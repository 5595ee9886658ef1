#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class PumpTable;

// What each pump sells and at which price, and which pumps the demo drives by itself. Read from
// the seed's optional sections:
// - "priceLists": price list id -> [{"id_product", "unit_price", "id_list_price_detail",
//   "start_date"}]: the prices of another list. Every product also belongs to its own
//   "id_price_list" at its own "unit_price".
// - "pumpProducts": station id -> pump number -> [product ids]: the fuels a pump sells, in the
//   order the calculator offers them. A pump left out sells the one product it shows.
// - "demoTraffic": station id -> [pump numbers]: the only idle pumps on which the demo mode
//   starts dispenses of its own, so the station's other pumps keep the state the README
//   describes. A station left out lets the demo use any idle pump.
class PumpCatalogue {
public:
    using Json = nlohmann::ordered_json;

    // Throws seed::Problem. products are the seed's Product records; pumps holds the seeded
    // pumps of every station.
    void load(const Json& seed, const std::vector<Json>& products, const PumpTable& pumps);

    bool hasPriceList(const QString& priceListId) const;
    // The product as sold under the price list (its price, list and list line), or nullopt when
    // the product is unknown or the list does not price it. A null list: the product's own.
    std::optional<Json> product(const QString& productId, const QString& priceListId) const;
    // The Product records the pump sells under the price list, in order, naming the station;
    // products the list does not price are left out. pump is the pump's record (for the product
    // it shows).
    Json productsOf(const QString& operationCenterId, const Json& pump,
                    const QString& priceListId) const;
    // Whether the pump sells the product (under any list).
    bool sells(const QString& operationCenterId, const Json& pump, const QString& productId) const;
    // The pumps the demo may start dispenses on at the station; empty: any idle pump.
    QStringList demoTraffic(const QString& operationCenterId) const;

    // For generated forecourts, whose numbers mean other pumps: every pump then sells what it
    // shows and the demo may use any idle pump.
    void forgetPumps();

private:
    struct Price {
        QString productId;
        Json fields; // "unit_price" and the other keys the list sets
    };

    QStringList productIdsOf(const QString& operationCenterId, const Json& pump) const;

    std::vector<Json> products_;
    QHash<QString, std::vector<Price>> priceLists_;            // list -> prices
    QHash<QString, QHash<QString, QStringList>> pumpProducts_; // station -> pump -> products
    QHash<QString, QStringList> traffic_;                      // station -> pumps
};
