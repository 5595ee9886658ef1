/*
 * Reads a station from sixteen snake_case keys and writes it back under the same keys, with each
 * value held as optional text.
 */
#include "model/operation_center.h"

#include "resources/json_io.h"

// Fills a default station key by key. The key strings must match those in toJson, because a key
// changed on one side only would lose its value on a round trip.
OperationCenter OperationCenter::fromJson(const Json& json) {
    JsonIo::requireObject(json, "operation center");
    OperationCenter operationCenter;
    operationCenter.idOperationCenter = JsonIo::readText(json, "id_operation_center");
    operationCenter.idCompany = JsonIo::readText(json, "id_company");
    operationCenter.idUser = JsonIo::readText(json, "id_user");
    operationCenter.idSalesAgent = JsonIo::readText(json, "id_sales_agent");
    operationCenter.idPriceList = JsonIo::readText(json, "id_price_list");
    operationCenter.idCurrency = JsonIo::readText(json, "id_currency");
    operationCenter.codeSymbol = JsonIo::readText(json, "code_symbol");
    operationCenter.nameCurrency = JsonIo::readText(json, "name_currency");
    operationCenter.listPriceDate = JsonIo::readText(json, "list_price_date");
    operationCenter.listPriceDefault = JsonIo::readText(json, "list_price_default");
    operationCenter.cdOperationCenter = JsonIo::readText(json, "cd_operation_center");
    operationCenter.dsOperationCenter = JsonIo::readText(json, "ds_operation_center");
    // The key has a single s here and in toJson, so changing it means changing both, along with
    // whatever exchanges this JSON.
    operationCenter.dsAddres = JsonIo::readText(json, "ds_addres");
    // Coordinates stay text here, unlike in Location, which holds doubles; a caller that needs
    // numbers has to parse them.
    operationCenter.latitude = JsonIo::readText(json, "latitude");
    operationCenter.longitude = JsonIo::readText(json, "longitude");
    operationCenter.percentMinReserve = JsonIo::readText(json, "percent_min_reserve");
    return operationCenter;
}

// The result is an ordered_json, which keeps insertion order, so the order of these calls is the
// order of the keys in the output.
Json OperationCenter::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_operation_center", idOperationCenter);
    JsonIo::writeText(json, "id_company", idCompany);
    JsonIo::writeText(json, "id_user", idUser);
    JsonIo::writeText(json, "id_sales_agent", idSalesAgent);
    JsonIo::writeText(json, "id_price_list", idPriceList);
    JsonIo::writeText(json, "id_currency", idCurrency);
    JsonIo::writeText(json, "code_symbol", codeSymbol);
    JsonIo::writeText(json, "name_currency", nameCurrency);
    JsonIo::writeText(json, "list_price_date", listPriceDate);
    JsonIo::writeText(json, "list_price_default", listPriceDefault);
    JsonIo::writeText(json, "cd_operation_center", cdOperationCenter);
    JsonIo::writeText(json, "ds_operation_center", dsOperationCenter);
    JsonIo::writeText(json, "ds_addres", dsAddres);
    JsonIo::writeText(json, "latitude", latitude);
    JsonIo::writeText(json, "longitude", longitude);
    JsonIo::writeText(json, "percent_min_reserve", percentMinReserve);
    return json;
}
