/*
 * Reads the printer list reply, taking the envelope and "printers" from the same top-level JSON.
 */
#include "model/response/printers_response.h"

#include "resources/json_io.h"

PrintersResponse PrintersResponse::fromJson(const Json& json) {
    PrintersResponse response;
    response.base = BaseResponse::fromJson(json);
    response.printers = JsonIo::readList<Printer>(json, "printers");
    return response;
}
