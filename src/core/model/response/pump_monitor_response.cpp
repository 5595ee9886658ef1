/*
 * Reads the pump monitor reply, taking the envelope and the "monitor" list from the same top-level
 * JSON.
 */
#include "model/response/pump_monitor_response.h"

#include "resources/json_io.h"

PumpMonitorResponse PumpMonitorResponse::fromJson(const Json& json) {
    PumpMonitorResponse response;
    response.base = BaseResponse::fromJson(json);
    response.monitor = JsonIo::readList<Pump>(json, "monitor");
    return response;
}
