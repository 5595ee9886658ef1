/*
 * Checks the seed's price lists, pump products and demo traffic against the known products and
 * pumps, then answers what a pump sells and at which price. load must run before the queries and
 * throws seed::Problem at the first bad entry; entries before it are already stored by then.
 * productIdsOf decides a pump's products for both productsOf and sells, and product lays a list's
 * price over the product's record.
 */
#include "pump_catalogue.h"

#include "money.h"
#include "pump_table.h"
#include "seed_reader.h"

#include <QSet>
#include <algorithm>
#include <array>

using Json = nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 4> kPriceKeys{"id_product", "unit_price",
                                                     "id_list_price_detail", "start_date"};

// A station the table does not know yields an empty array, hence false. Pump numbers are compared
// as texts.
bool hasPump(const PumpTable& pumps, const QString& station, const QString& fp) {
    for (const Json& pump : pumps.pumps(station)) {
        if (seed::text(pump, "fp") == fp)
            return true;
    }
    return false;
}

// A list of distinct, non-empty texts.
QStringList textList(const Json& value, const QString& where) {
    // An empty list is an error because demoTraffic returns an empty list to mean "any idle pump":
    // a station listed with no pumps would otherwise become unrestricted.
    if (!value.is_array() || value.empty())
        throw seed::Problem{where + QStringLiteral(" debe ser una lista no vacía de textos")};
    QStringList texts;
    for (const Json& item : value) {
        if (!item.is_string() || item.get<std::string>().empty())
            throw seed::Problem{where + QStringLiteral(" debe ser una lista no vacía de textos")};
        const QString text = seed::qs(item.get<std::string>());
        if (texts.contains(text))
            throw seed::Problem{where + QStringLiteral(": \"%1\" está repetido").arg(text)};
        texts << text;
    }
    return texts;
}

} // namespace

void PumpCatalogue::load(const Json& seed, const std::vector<Json>& products,
                         const PumpTable& pumps) {
    // Stored before any section is read, because known searches this member for every product id
    // checked below.
    products_ = products;
    const auto known = [&](const QString& id) {
        return std::any_of(products_.begin(), products_.end(),
                           [&](const Json& p) { return seed::text(p, "id_product") == id; });
    };

    if (const Json* lists = seed::optionalObject(seed, "priceLists")) {
        for (auto it = lists->begin(); it != lists->end(); ++it) {
            const QString list = seed::qs(it.key());
            const QString where = QStringLiteral("priceLists.%1").arg(list);
            if (list.isEmpty() || !it->is_array())
                throw seed::Problem{where + QStringLiteral(" debe ser una lista de precios")};
            // The lookup creates the list even when its array is empty, so hasPriceList recognises
            // a list that prices nothing.
            std::vector<Price>& prices = priceLists_[list];
            for (std::size_t i = 0; i < it->size(); ++i) {
                const QString place = QStringLiteral("%1[%2]").arg(where).arg(i);
                Json fields = seed::shape((*it)[i], kPriceKeys, place);
                const QString id = seed::text(fields, "id_product");
                if (!known(id))
                    throw seed::Problem{place +
                                        QStringLiteral(": el producto %1 no existe").arg(id)};
                // The cents serve only this check and are then dropped; the list keeps
                // "unit_price" as it stands in fields. "0.00" parses to 0 and is refused, while
                // "850.5" parses to 85050 and passes.
                const std::optional<qint64> cents =
                    money::parseCents(seed::text(fields, "unit_price"));
                if (!cents || *cents <= 0)
                    throw seed::Problem{place + QStringLiteral(": \"unit_price\" debe ser un "
                                                               "precio positivo")};
                if (std::any_of(prices.begin(), prices.end(),
                                [&](const Price& p) { return p.productId == id; }))
                    throw seed::Problem{place + QStringLiteral(": el producto %1 ya tiene precio "
                                                               "en esta lista")
                                                    .arg(id)};
                // The id moves to Price::productId, which leaves in fields only the keys that
                // product() is to lay over the product's record.
                fields.erase("id_product");
                prices.push_back({id, std::move(fields)});
            }
        }
    }

    if (const Json* byStation = seed::optionalObject(seed, "pumpProducts")) {
        for (auto station = byStation->begin(); station != byStation->end(); ++station) {
            const QString id = seed::qs(station.key());
            const QString where = QStringLiteral("pumpProducts.%1").arg(id);
            if (!pumps.hasStation(id))
                throw seed::Problem{where + QStringLiteral(": la estación no existe")};
            if (!station->is_object())
                throw seed::Problem{where + QStringLiteral(" debe ser un objeto")};
            for (auto pump = station->begin(); pump != station->end(); ++pump) {
                const QString fp = seed::qs(pump.key());
                const QString place = QStringLiteral("%1.%2").arg(where, fp);
                if (!hasPump(pumps, id, fp))
                    throw seed::Problem{place + QStringLiteral(": la bomba no existe")};
                const QStringList ids = textList(*pump, place);
                for (const QString& product : ids) {
                    if (!known(product))
                        throw seed::Problem{
                            place + QStringLiteral(": el producto %1 no existe").arg(product)};
                }
                // Reached only when every id of the pump is known. The order of ids is kept, as
                // productsOf returns the records in it.
                pumpProducts_[id].insert(fp, ids);
            }
        }
    }

    if (const Json* byStation = seed::optionalObject(seed, "demoTraffic")) {
        for (auto station = byStation->begin(); station != byStation->end(); ++station) {
            const QString id = seed::qs(station.key());
            const QString where = QStringLiteral("demoTraffic.%1").arg(id);
            if (!pumps.hasStation(id))
                throw seed::Problem{where + QStringLiteral(": la estación no existe")};
            const QStringList fps = textList(*station, where);
            for (const QString& fp : fps) {
                if (!hasPump(pumps, id, fp))
                    throw seed::Problem{where + QStringLiteral(": la bomba %1 no existe").arg(fp)};
            }
            traffic_.insert(id, fps);
        }
    }
}

bool PumpCatalogue::hasPriceList(const QString& priceListId) const {
    if (priceLists_.contains(priceListId))
        return true;
    // A list also exists when some product names it as its own, even if "priceLists" has no such
    // entry. A true answer does not mean that the list prices a given product.
    return std::any_of(products_.begin(), products_.end(), [&](const Json& p) {
        return seed::text(p, "id_price_list") == priceListId;
    });
}

std::optional<Json> PumpCatalogue::product(const QString& productId,
                                           const QString& priceListId) const {
    const auto found = std::find_if(products_.begin(), products_.end(), [&](const Json& p) {
        return seed::text(p, "id_product") == productId;
    });
    if (found == products_.end())
        return std::nullopt;
    // The product's own list is tried first, so an entry for the same product under that list in
    // "priceLists" is not consulted.
    if (priceListId.isNull() || seed::text(*found, "id_price_list") == priceListId)
        return *found;
    const auto list = priceLists_.constFind(priceListId);
    if (list == priceLists_.constEnd())
        return std::nullopt;
    const auto price = std::find_if(list->begin(), list->end(),
                                    [&](const Price& p) { return p.productId == productId; });
    if (price == list->end())
        return std::nullopt;
    Json product = *found;
    product["id_price_list"] = priceListId.toStdString();
    // The overlay works on a copy, and a null leaves the product's own value in place. With a
    // product at "800.00" and list fields of "790.00" and a null "start_date", the result costs
    // "790.00" and keeps the product's start date.
    for (auto it = price->fields.begin(); it != price->fields.end(); ++it) {
        if (!it->is_null())
            product[it.key()] = *it;
    }
    return product;
}

QStringList PumpCatalogue::productIdsOf(const QString& operationCenterId, const Json& pump) const {
    const QString fp = seed::text(pump, "fp");
    const auto station = pumpProducts_.constFind(operationCenterId);
    // A configured list replaces the shown product and is not merged with it: a pump showing "1"
    // but configured with ["2", "3"] sells only those two. Without a configured list or a shown
    // product the pump sells nothing.
    if (station != pumpProducts_.constEnd() && station->contains(fp))
        return station->value(fp);
    const QString shown = seed::text(pump, "idProduct");
    return shown.isEmpty() ? QStringList() : QStringList{shown};
}

Json PumpCatalogue::productsOf(const QString& operationCenterId, const Json& pump,
                               const QString& priceListId) const {
    Json list = Json::array();
    for (const QString& id : productIdsOf(operationCenterId, pump)) {
        // For ids ["1", "2", "3"] under a list that prices only "1" and "3", the result holds
        // those two records in that order. The station id is written to the copy, so products_
        // stays as it was.
        if (std::optional<Json> product = this->product(id, priceListId)) {
            (*product)["id_operation_center"] = operationCenterId.toStdString();
            list.push_back(std::move(*product));
        }
    }
    return list;
}

bool PumpCatalogue::sells(const QString& operationCenterId, const Json& pump,
                          const QString& productId) const {
    // Prices play no part here, so this can be true for a product that productsOf leaves out under
    // some list.
    return productIdsOf(operationCenterId, pump).contains(productId);
}

QStringList PumpCatalogue::demoTraffic(const QString& operationCenterId) const {
    return traffic_.value(operationCenterId);
}

void PumpCatalogue::forgetPumps() {
    // Products and price lists stay, since they are not tied to pump numbers. With these two maps
    // empty, productIdsOf falls back to each pump's "idProduct" and demoTraffic returns an empty
    // list.
    pumpProducts_.clear();
    traffic_.clear();
}
