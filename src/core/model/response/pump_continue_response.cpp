/*
 * Reads the pump take-over reply. The whole object goes to both the envelope and the
 * authorization, whose keys lie side by side, while product and pump are nested records.
 */
#include "model/response/pump_continue_response.h"

#include "resources/json_io.h"

PumpContinueResponse PumpContinueResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "pump continue reply");
    PumpContinueResponse response;
    response.base = BaseResponse::fromJson(json);
    response.authorization = Authorization::fromJson(json);
    response.product = JsonIo::readRecord<Product>(json, "product");
    response.pumpData = JsonIo::readRecord<Pump>(json, "pump_data");
    response.requiredInvoice = JsonIo::readText(json, "requiredInvoice");
    return response;
}
