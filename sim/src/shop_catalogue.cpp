/*
 * Serves the generated articles as searchable Product records and keeps count of what each
 * warehouse has sold. load reads the shop's size and activities from the seed and must run before
 * the first lookup, because the articles are made once, on first use, from the size known then.
 * Lookups share that one list, and record combines an article with the outlet's values and the
 * remaining stock. take changes only the sold quantities, so later records show the lower stock.
 */
#include "shop_catalogue.h"

#include "money.h"
#include "record_keys.h"
#include "seed_reader.h"
#include "shop_assortment.h"
#include "text_match.h"

#include <algorithm>
#include <array>

using Json = nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 2> kShopKeys{"articles", "activities"};

struct TaxDetail {
    int percent;
    const char* id;
    const char* code;
    const char* text;
};

// The value-added tax rates of the articles, as the tax authority codes them.
constexpr std::array<TaxDetail, 4> kTaxDetails{{{13, "8", "08", "Tarifa general 13%"},
                                                {4, "4", "04", "Tarifa reducida 4%"},
                                                {1, "2", "02", "Tarifa reducida 1%"},
                                                {0, "1", "01", "Tarifa 0% (Exento)"}}};

// A percentage without an entry falls back to the last one, so the 0% rate has to stay at the end
// of kTaxDetails.
const TaxDetail& taxDetail(int percent) {
    const auto found = std::find_if(kTaxDetails.begin(), kTaxDetails.end(),
                                    [&](const TaxDetail& t) { return t.percent == percent; });
    return found != kTaxDetails.end() ? *found : kTaxDetails.back();
}

Json textOrNull(const QString& value) {
    return value.isEmpty() ? Json() : Json(value.toStdString());
}

// A number written with a decimal point, such as 10.0, is refused, as is any value that is not a
// number. The range is checked on 64 bits before narrowing to int, so a huge number cannot wrap
// into a valid count.
int articleCount(const Json& shop) {
    const auto found = shop.find("articles");
    if (found == shop.end())
        return 0;
    if (!found->is_number_integer() || found->get<qint64>() < 0 ||
        found->get<qint64>() > ShopAssortment::capacity())
        throw seed::Problem{QStringLiteral("shop.articles debe ser un número entero de 0 a %1")
                                .arg(ShopAssortment::capacity())};
    return int(found->get<qint64>());
}

} // namespace

// Seed mistakes throw partway through, so size_ may already be set when an activity is refused.
void ShopCatalogue::load(const Json& seed, const QHash<QString, QStringList>& companyActivities) {
    const Json* shop = seed::optionalObject(seed, "shop");
    if (!shop)
        return;
    for (auto it = shop->begin(); it != shop->end(); ++it) {
        if (std::find(kShopKeys.begin(), kShopKeys.end(), it.key()) == kShopKeys.end())
            throw seed::Problem{
                QStringLiteral("shop: clave desconocida \"%1\"").arg(seed::qs(it.key()))};
    }
    size_ = articleCount(*shop);
    const Json* activities = seed::optionalObject(*shop, "activities");
    if (!activities)
        return;
    for (auto it = activities->begin(); it != activities->end(); ++it) {
        const QString company = seed::qs(it.key());
        const QString where = QStringLiteral("shop.activities.%1").arg(company);
        if (!companyActivities.contains(company))
            throw seed::Problem{where + QStringLiteral(": la empresa no existe")};
        // A value that is not text becomes a null QString, so the membership check below refuses
        // it too, provided the company's own list holds no empty id.
        const QString activity = it->is_string() ? seed::qs(it->get<std::string>()) : QString();
        if (!companyActivities.value(company).contains(activity))
            throw seed::Problem{where + QStringLiteral(": debe ser una actividad económica de "
                                                       "la empresa")};
        activities_.insert(company, activity);
    }
}

QString ShopCatalogue::activityOf(const QString& companyId) const {
    return activities_.value(companyId);
}

// Fills the mutable members from a const method, so the first call must not overlap with another
// thread's. Afterwards the vector is left alone, which keeps the pointers returned by article and
// withCode valid while the catalogue lives.
const std::vector<ShopArticle>& ShopCatalogue::articles() const {
    if (!made_) {
        articles_ = ShopAssortment::generate(size_);
        made_ = true;
    }
    return articles_;
}

// Scans every article, even once the page is full, because total must count all matches. With skip
// 20 and limit 10, matches 20 to 29, counted from zero, become records.
ShopCatalogue::Found ShopCatalogue::find(const QString& text, const Outlet& outlet, qsizetype skip,
                                         qsizetype limit) const {
    const QString wanted = text_match::fold(text.trimmed());
    Found found;
    for (const ShopArticle& article : articles()) {
        if (!article.folded.contains(wanted))
            continue;
        // Subtracting skip, rather than adding it to limit, avoids overflow when the caller passes
        // a very large limit.
        if (found.total >= skip && found.total - skip < limit)
            found.products.push_back(record(article, outlet));
        ++found.total;
    }
    return found;
}

const ShopArticle* ShopCatalogue::article(qint64 productId) const {
    const std::vector<ShopArticle>& all = articles();
    // Ids are consecutive, so the position follows directly: 10001 is index 0. The bounds check
    // turns ids outside the shop into nullptr.
    const qint64 index = productId - ShopAssortment::kFirstId;
    return index >= 0 && index < qint64(all.size()) ? &all[std::size_t(index)] : nullptr;
}

const ShopArticle* ShopCatalogue::withCode(const QString& code) const {
    const std::vector<ShopArticle>& all = articles();
    // A linear search with an exact, case-sensitive comparison, unlike find.
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const ShopArticle& a) { return a.code == code; });
    return found != all.end() ? &*found : nullptr;
}

qint64 ShopCatalogue::stock(const QString& warehouseId, const ShopArticle& article) const {
    // value() gives zero for a warehouse or article with no sales yet and adds no entry, so an
    // unknown warehouse shows the full starting stock.
    return std::max<qint64>(0, article.stockAtStart - sold_.value(warehouseId).value(article.id));
}

void ShopCatalogue::take(const QString& warehouseId, const ShopArticle& article,
                         qint64 hundredths) {
    qint64& sold = sold_[warehouseId][article.id];
    // Keeps sold between 0 and the starting stock: with 1200 at the start and 1000 sold, taking
    // 500 more records 1200, not 1500. A negative quantity counts as zero, so this cannot return
    // goods to stock.
    sold = std::min(article.stockAtStart, sold + std::max<qint64>(0, hundredths));
}

Json ShopCatalogue::record(const ShopArticle& article, const Outlet& outlet) const {
    const TaxDetail& tax = taxDetail(article.taxPercent);
    const QString id = QString::number(article.id);
    const Json yes = article.taxPercent > 0 ? "1" : "0";
    const bool branded = !article.brand.isEmpty();
    // Written in the Product record's key order, straight to the end of the object: a search
    // answers hundreds of these, and every keyed assignment would look the key up first.
    Json product = Json::object();
    Json::object_t& fields = product.get_ref<Json::object_t&>();
    fields.reserve(record_keys::product.size());
    // emplace_back neither looks for duplicates nor sorts, so the sequence of put calls below is
    // the record's key order. The assertion compares each key with record_keys::product but runs
    // only in builds with Q_ASSERT enabled; a field added here needs its key at the same position
    // there.
    const auto put = [&](std::string_view key, Json value) {
        Q_ASSERT(key == record_keys::product[fields.size()]);
        fields.emplace_back(std::string(key), std::move(value));
    };
    put("id_business_group", textOrNull(outlet.businessGroupId));
    put("id_operation_center", textOrNull(outlet.operationCenterId));
    put("id_warehouse", textOrNull(outlet.warehouseId));
    put("id_product", id.toStdString());
    // Warehouse id followed by product id, so the same article has a different existence id in
    // each warehouse.
    put("id_existence", (outlet.warehouseId + id).toStdString());
    put("product_code", article.code.toStdString());
    put("physical_code", article.barcode.toStdString());
    put("product_name", article.name.toStdString());
    put("alternate_product_name", nullptr);
    put("is_quantity_decimal", article.decimal ? "1" : "0");
    put("is_open_price", "0");
    put("inventory_type", "1");
    // The day runs from 10 to 28, so it has two digits and exists in February: id 10001 gives 10 +
    // 7, "2024-02-17".
    put("purchase_date", "2024-02-" + std::to_string(10 + article.id % 19));
    put("id_economic_activity", textOrNull(outlet.economicActivityId));
    put("id_brand", branded ? Json(std::to_string(article.brandId)) : Json());
    put("brand_name", branded ? Json(article.brand.toStdString()) : Json());
    put("id_model", nullptr);
    put("model_name", nullptr);
    put("id_unit_measurement", std::to_string(article.unitId));
    put("code_symbol", textOrNull(outlet.currencySymbol));
    put("id_currency", textOrNull(outlet.currencyId));
    put("name_currency", textOrNull(outlet.currencyName));
    put("description", (article.categoryName + QStringLiteral(": ") + article.name).toStdString());
    put("unit_measurement_code", article.unitCode.toStdString());
    put("cd_type_product", article.categoryCode.toStdString());
    put("ds_type_product", article.categoryName.toStdString());
    put("product_third_code", nullptr);
    put("is_sales_pos", "1");
    put("id_type_product", std::to_string(article.categoryId));
    put("is_affecting_inventory", "1");
    put("id_price_list", textOrNull(outlet.priceListId));
    // Without a price list there is no detail id either; the product id alone would look like a
    // real one.
    put("id_list_price_detail",
        outlet.priceListId.isEmpty() ? Json() : Json((outlet.priceListId + id).toStdString()));
    put("start_date", "2024-02-15");
    put("unit_price", money::decimal(article.priceCents));
    put("unit_cost", money::decimal(article.costCents));
    put("amount_reserved", "0.00");
    // Quantities in hundredths have the same scale as céntimos, so the money formatter serves for
    // both.
    put("quantity_current_period", money::decimal(stock(outlet.warehouseId, article)));
    put("is_composite_product", "0");
    put("it_is_taxes", yes);
    put("id_tax", "1");
    put("cd_tax", "01");
    put("ds_tax", "Impuesto al Valor Agregado");
    put("id_tax_detail", tax.id);
    put("cd_tax_detail", tax.code);
    // Multiplied by 100 to reach the scale the formatter takes: 13 percent is passed as 1300.
    put("porcent_tax", money::decimal(article.taxPercent * 100));
    put("tax_detail", tax.text);
    put("background_color", nullptr);
    put("has_taxes", yes);
    return product;
}
