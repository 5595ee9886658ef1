/*
 * Reads a deposits reply, checking for an object before the envelope and the list are taken from
 * it.
 */
#include "model/response/deposits_response.h"

#include "resources/json_io.h"

DepositsResponse DepositsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "deposits reply");
    DepositsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.deposits = JsonIo::readList<Deposit>(json, "deposits");
    return response;
}
