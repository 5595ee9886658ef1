#pragma once

#include "model/product.h"
#include "model/response/products_response.h"
#include "resources/json_io.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <tuple>

// The product lists' reply read the ordinary way, as the API client reads every other reply: the
// text parsed into a JSON object, then ProductsResponse::fromJson. This is the reading the
// product decoder promises to reproduce exactly.
inline ProductsResponse readProductsWithRecords(const QString& text) {
    const Json json = JsonIo::parse(text);
    if (!json.is_object())
        throw JsonTypeError("the reply is not a JSON object");
    return ProductsResponse::fromJson(json);
}

// What a reader makes of a reply: the records, or nothing when it refuses the reply with the
// error the callers handle. Any other exception goes through.
template <class Read>
std::optional<ProductsResponse> productsOutcome(Read read) {
    try {
        return read();
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

// Every field of a product (its own == compares the id only).
inline auto productFields(const Product& p) {
    return std::tie(p.idBusinessGroup, p.idOperationCenter, p.idWarehouse, p.idProduct,
                    p.idExistence, p.productCode, p.physicalCode, p.productName,
                    p.alternateProductName, p.isQuantityDecimal, p.isOpenPrice, p.inventoryType,
                    p.purchaseDate, p.idEconomicActivity, p.idBrand, p.brandName, p.idModel,
                    p.modelName, p.idUnitMeasurement, p.codeSymbol, p.idCurrency, p.nameCurrency,
                    p.description, p.unitMeasurementCode, p.cdTypeProduct, p.dsTypeProduct,
                    p.productThirdCode, p.isSalesPos, p.idTypeProduct, p.isAffectingInventory,
                    p.idPriceList, p.idListPriceDetail, p.startDate, p.unitPrice, p.unitCost,
                    p.amountReserved, p.quantityCurrentPeriod, p.isCompositeProduct, p.itIsTaxes,
                    p.idTax, p.cdTax, p.dsTax, p.idTaxDetail, p.cdTaxDetail, p.porcentTax,
                    p.taxDetail, p.backgroundColor, p.hasTaxes, p.cartQuantity);
}

inline bool sameProducts(const std::optional<QList<Product>>& a,
                         const std::optional<QList<Product>>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::equal(a->begin(), a->end(), b->begin(), b->end(),
                            [](const Product& x, const Product& y) {
                                return productFields(x) == productFields(y);
                            });
}

// The same envelope and the same products, field by field; or both refused.
inline bool sameOutcome(const std::optional<ProductsResponse>& a,
                        const std::optional<ProductsResponse>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->base == b->base && sameProducts(a->products, b->products));
}
