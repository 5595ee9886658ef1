/*
 * Builds the JSON body that authorizes a dispense, treating its optional values in two ways.
 * Company and station keep their keys and become null when unset, while the client line's ids and
 * extras disappear from the body.
 */
#include "model/request/authorize_pump_request.h"

#include "resources/json_io.h"

namespace {

void writeInteger(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

} // namespace

Json AuthorizePumpRequest::toJson() const {
    Json json = Json::object();
    writeInteger(json, "idCompany", idCompany);
    writeInteger(json, "idOperationCenter", idOperationCenter);
    // The JSON library does not know QString, so texts are converted to UTF-8 standard strings
    // first.
    json["pump"] = pump.toStdString();
    json["idProduct"] = idProduct;
    json["idPriceList"] = idPriceList;
    json["idGasAuthType"] = idGasAuthType;
    json["idWorkingDay"] = idWorkingDay;
    json["idSchedule"] = idSchedule;
    json["idScheduleEnc"] = idScheduleEnc;
    JsonIo::writeTextIfPresent(json, "idClientLimit", idClientLimit);
    JsonIo::writeTextIfPresent(json, "idPersonCustomer", idPersonCustomer);
    JsonIo::writeTextIfPresent(json, "idVehicle", idVehicle);
    json["typeTransaction"] = typeTransaction.toStdString();
    json["quantity"] = quantity;
    json["amount"] = amount;
    json["unitPrice"] = unitPrice.toStdString();
    json["origin"] = origin.toStdString();
    json["authorizationHash"] = authorizationHash.toStdString();
    json["needInvoice"] = needInvoice;
    json["needCoupons"] = needCoupons;
    // Tests for presence, not content, so an empty list that is present still writes its key.
    if (extras)
        json["extras"] = JsonIo::writeList(*extras);
    return json;
}
