/*
 * Writes the request for a pump's fuels, with null for stored ids that are unset; the price list
 * and pump fall back to 0 instead.
 */
#include "model/request/products_request.h"

#include "resources/json_io.h"

namespace {

void writeInteger(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

} // namespace

Json ProductsRequest::toJson() const {
    Json json = Json::object();
    writeInteger(json, "idCompany", idCompany);
    writeInteger(json, "idOperationCenter", idOperationCenter);
    json["idPriceList"] = idPriceList;
    writeInteger(json, "idBussinesGroup", idBussinesGroup);
    json["pump"] = pump;
    return json;
}
