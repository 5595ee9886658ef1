/*
 * Moves a product between JSON and a struct of optional texts, and derives from those texts the
 * few values that need a number. The stock comes from the current-period quantity, and the display
 * colours come from the product id through one lookup in the unnamed namespace. That lookup serves
 * both the getters that fall back to amber and fuelColor, which returns nothing instead, so a fuel
 * has the same normal shade in each. Hashing uses the id alone, in step with the equality in the
 * header.
 */
#include "model/product.h"

#include "resources/json_io.h"
#include "resources/utils.h"

#include <QHash>

namespace {

// Both shades are 0xAARRGGBB: 0xFFEEAD20, for example, is alpha FF (opaque), red EE, green AD and
// blue 20.
struct Shades {
    quint32 normal;
    quint32 selected;
};

// The four fuels' shades; a malformed id is treated like any product outside them.
std::optional<Shades> fuelShadesOf(const std::optional<QString>& idProduct) {
    bool ok = false;
    // toLongLong sets ok to false for text that is not a whole decimal number or does not fit in
    // 64 bits. Without an id the call is skipped and ok keeps its initial false, so both
    // situations look the same below.
    const qint64 number = idProduct ? idProduct->toLongLong(&ok, 10) : 0;
    // 0 matches no case, so it stands for "not a fuel". "3" parses to 3 and gets the third pair,
    // while "3a" fails to parse, becomes 0 and ends in the default, where "5" also lands.
    switch (ok ? number : 0) {
    case 1:
        return Shades{0xFF066AF6, 0xFF0B47A6};
    case 2:
        return Shades{0xFFF50F09, 0xFF96100C};
    case 3:
        return Shades{0xFF10BB0C, 0xFF0D750B};
    case 4:
        return Shades{0xFF1D2886, 0xFF141B5B};
    default:
        return std::nullopt;
    }
}

// Adds the amber fallback, so getColor and getSelectedColor have a colour to return for any id,
// even an absent one.
Shades shadesOf(const std::optional<QString>& idProduct) {
    constexpr Shades amber{0xFFEEAD20, 0xFF9F7318}; // the application's own colour
    return fuelShadesOf(idProduct).value_or(amber);
}

} // namespace

// No number or flag is interpreted here; that waits until a method such as stock() or
// hasDecimalQuantity() needs it. A new serialised field needs a line here and one in toJson with
// the same key.
Product Product::fromJson(const Json& json) {
    JsonIo::requireObject(json, "product");
    Product product;
    product.idBusinessGroup = JsonIo::readText(json, "id_business_group");
    product.idOperationCenter = JsonIo::readText(json, "id_operation_center");
    product.idWarehouse = JsonIo::readText(json, "id_warehouse");
    product.idProduct = JsonIo::readText(json, "id_product");
    product.idExistence = JsonIo::readText(json, "id_existence");
    product.productCode = JsonIo::readText(json, "product_code");
    product.physicalCode = JsonIo::readText(json, "physical_code");
    product.productName = JsonIo::readText(json, "product_name");
    product.alternateProductName = JsonIo::readText(json, "alternate_product_name");
    product.isQuantityDecimal = JsonIo::readText(json, "is_quantity_decimal");
    product.isOpenPrice = JsonIo::readText(json, "is_open_price");
    product.inventoryType = JsonIo::readText(json, "inventory_type");
    product.purchaseDate = JsonIo::readText(json, "purchase_date");
    product.idEconomicActivity = JsonIo::readText(json, "id_economic_activity");
    product.idBrand = JsonIo::readText(json, "id_brand");
    product.brandName = JsonIo::readText(json, "brand_name");
    product.idModel = JsonIo::readText(json, "id_model");
    product.modelName = JsonIo::readText(json, "model_name");
    product.idUnitMeasurement = JsonIo::readText(json, "id_unit_measurement");
    product.codeSymbol = JsonIo::readText(json, "code_symbol");
    product.idCurrency = JsonIo::readText(json, "id_currency");
    product.nameCurrency = JsonIo::readText(json, "name_currency");
    product.description = JsonIo::readText(json, "description");
    product.unitMeasurementCode = JsonIo::readText(json, "unit_measurement_code");
    product.cdTypeProduct = JsonIo::readText(json, "cd_type_product");
    product.dsTypeProduct = JsonIo::readText(json, "ds_type_product");
    product.productThirdCode = JsonIo::readText(json, "product_third_code");
    product.isSalesPos = JsonIo::readText(json, "is_sales_pos");
    product.idTypeProduct = JsonIo::readText(json, "id_type_product");
    product.isAffectingInventory = JsonIo::readText(json, "is_affecting_inventory");
    product.idPriceList = JsonIo::readText(json, "id_price_list");
    product.idListPriceDetail = JsonIo::readText(json, "id_list_price_detail");
    product.startDate = JsonIo::readText(json, "start_date");
    product.unitPrice = JsonIo::readText(json, "unit_price");
    product.unitCost = JsonIo::readText(json, "unit_cost");
    product.amountReserved = JsonIo::readText(json, "amount_reserved");
    product.quantityCurrentPeriod = JsonIo::readText(json, "quantity_current_period");
    product.isCompositeProduct = JsonIo::readText(json, "is_composite_product");
    product.itIsTaxes = JsonIo::readText(json, "it_is_taxes");
    product.idTax = JsonIo::readText(json, "id_tax");
    product.cdTax = JsonIo::readText(json, "cd_tax");
    product.dsTax = JsonIo::readText(json, "ds_tax");
    product.idTaxDetail = JsonIo::readText(json, "id_tax_detail");
    product.cdTaxDetail = JsonIo::readText(json, "cd_tax_detail");
    product.porcentTax = JsonIo::readText(json, "porcent_tax");
    product.taxDetail = JsonIo::readText(json, "tax_detail");
    product.backgroundColor = JsonIo::readText(json, "background_color");
    product.hasTaxes = JsonIo::readText(json, "has_taxes");
    return product;
}

// cartQuantity is skipped, so a product rebuilt from this JSON comes back without its cart
// quantity.
Json Product::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_business_group", idBusinessGroup);
    JsonIo::writeText(json, "id_operation_center", idOperationCenter);
    JsonIo::writeText(json, "id_warehouse", idWarehouse);
    JsonIo::writeText(json, "id_product", idProduct);
    JsonIo::writeText(json, "id_existence", idExistence);
    JsonIo::writeText(json, "product_code", productCode);
    JsonIo::writeText(json, "physical_code", physicalCode);
    JsonIo::writeText(json, "product_name", productName);
    JsonIo::writeText(json, "alternate_product_name", alternateProductName);
    JsonIo::writeText(json, "is_quantity_decimal", isQuantityDecimal);
    JsonIo::writeText(json, "is_open_price", isOpenPrice);
    JsonIo::writeText(json, "inventory_type", inventoryType);
    JsonIo::writeText(json, "purchase_date", purchaseDate);
    JsonIo::writeText(json, "id_economic_activity", idEconomicActivity);
    JsonIo::writeText(json, "id_brand", idBrand);
    JsonIo::writeText(json, "brand_name", brandName);
    JsonIo::writeText(json, "id_model", idModel);
    JsonIo::writeText(json, "model_name", modelName);
    JsonIo::writeText(json, "id_unit_measurement", idUnitMeasurement);
    JsonIo::writeText(json, "code_symbol", codeSymbol);
    JsonIo::writeText(json, "id_currency", idCurrency);
    JsonIo::writeText(json, "name_currency", nameCurrency);
    JsonIo::writeText(json, "description", description);
    JsonIo::writeText(json, "unit_measurement_code", unitMeasurementCode);
    JsonIo::writeText(json, "cd_type_product", cdTypeProduct);
    JsonIo::writeText(json, "ds_type_product", dsTypeProduct);
    JsonIo::writeText(json, "product_third_code", productThirdCode);
    JsonIo::writeText(json, "is_sales_pos", isSalesPos);
    JsonIo::writeText(json, "id_type_product", idTypeProduct);
    JsonIo::writeText(json, "is_affecting_inventory", isAffectingInventory);
    JsonIo::writeText(json, "id_price_list", idPriceList);
    JsonIo::writeText(json, "id_list_price_detail", idListPriceDetail);
    JsonIo::writeText(json, "start_date", startDate);
    JsonIo::writeText(json, "unit_price", unitPrice);
    JsonIo::writeText(json, "unit_cost", unitCost);
    JsonIo::writeText(json, "amount_reserved", amountReserved);
    JsonIo::writeText(json, "quantity_current_period", quantityCurrentPeriod);
    JsonIo::writeText(json, "is_composite_product", isCompositeProduct);
    JsonIo::writeText(json, "it_is_taxes", itIsTaxes);
    JsonIo::writeText(json, "id_tax", idTax);
    JsonIo::writeText(json, "cd_tax", cdTax);
    JsonIo::writeText(json, "ds_tax", dsTax);
    JsonIo::writeText(json, "id_tax_detail", idTaxDetail);
    JsonIo::writeText(json, "cd_tax_detail", cdTaxDetail);
    JsonIo::writeText(json, "porcent_tax", porcentTax);
    JsonIo::writeText(json, "tax_detail", taxDetail);
    JsonIo::writeText(json, "background_color", backgroundColor);
    JsonIo::writeText(json, "has_taxes", hasTaxes);
    return json;
}

double Product::stock() const {
    // An absent quantity becomes an empty text, and a text that yields no number becomes 0.0.
    // isOutOfStock tests for <= 0, so both count as out of stock.
    return Utils::parseDecimal(quantityCurrentPeriod.value_or(QString())).value_or(0.0);
}

// Id "2" gives 0xFFF50F09, and id "9" gives the amber 0xFFEEAD20.
quint32 Product::getColor() const {
    return shadesOf(idProduct).normal;
}

// Uses the same lookup as getColor so the two shades stay a pair: id "1" goes from 0xFF066AF6 to
// 0xFF0B47A6 when selected.
quint32 Product::getSelectedColor() const {
    return shadesOf(idProduct).selected;
}

// Asks fuelShadesOf directly, because the amber fallback of shadesOf would hide from the caller
// that the id is not a fuel.
std::optional<quint32> Product::fuelColor(const std::optional<QString>& idProduct) {
    if (const auto shades = fuelShadesOf(idProduct))
        return shades->normal;
    return std::nullopt;
}

// The presence flag is hashed along with the text because an absent id and an empty one compare
// unequal, yet value_or turns both into an empty text. Products with the same id but different
// prices hash alike and compare equal, so a QSet keeps just one of them. A change to operator==
// must be matched here, or equal products could be missed in hash lookups.
size_t qHash(const Product& product, size_t seed) {
    return qHashMulti(seed, product.idProduct.has_value(), product.idProduct.value_or(QString()));
}
