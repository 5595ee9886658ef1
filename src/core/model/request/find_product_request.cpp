/*
 * Writes the catalogue search as one flat JSON object, where the ids from stored records may be
 * null and the other values are always present.
 */
#include "model/request/find_product_request.h"

#include "resources/json_io.h"

namespace {

void writeInteger(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

} // namespace

Json FindProductRequest::toJson() const {
    Json json = Json::object();
    writeInteger(json, "idCompany", idCompany);
    writeInteger(json, "idBussinesGroup", idBussinesGroup);
    writeInteger(json, "idOperationCenter", idOperationCenter);
    json["findFilter"] = findFilter;
    json["value"] = value.toStdString();
    // With the defaults, the search asks for up to 1000 rows starting at offset 0.
    json["rowsOffSet"] = rowsOffSet;
    json["rowsPerPage"] = rowsPerPage;
    json["idPriceList"] = idPriceList;
    json["idWareHouse"] = idWareHouse;
    return json;
}
