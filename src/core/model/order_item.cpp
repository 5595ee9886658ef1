/*
 * Writes a document line as JSON, leaving some absent values out entirely and writing others as
 * null.
 */
#include "model/order_item.h"

#include "resources/json_io.h"

Json OrderItem::toJson() const {
    Json json = Json::object();
    json["amountDiscount"] = amountDiscount.toStdString();
    JsonIo::writeTextIfPresent(json, "authorizationHash", authorizationHash);
    json["discountPercent"] = discountPercent.toStdString();
    json["discountType"] = discountType.toStdString();
    JsonIo::writeText(json, "idActivityEconomic", idActivityEconomic);
    JsonIo::writeTextIfPresent(json, "idGasAuthorization", idGasAuthorization);
    // The id goes out as a JSON integer, so it bypasses the text helpers: 7 is written as 7, not
    // "7". An absent id keeps its key, with null.
    if (idProduct)
        json["idProduct"] = *idProduct;
    else
        json["idProduct"] = nullptr;
    JsonIo::writeText(json, "productCode", productCode);
    JsonIo::writeText(json, "productName", productName);
    json["quantity"] = quantity.toStdString();
    JsonIo::writeTextIfPresent(json, "totalLine", totalLine);
    json["unitPrice"] = unitPrice.toStdString();
    return json;
}
