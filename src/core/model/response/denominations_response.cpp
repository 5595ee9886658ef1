/*
 * Reads a denominations reply; the misspelled key "denominatios" must stay, since a corrected
 * spelling would find nothing and leave the list absent.
 */
#include "model/response/denominations_response.h"

#include "resources/json_io.h"

DenominationsResponse DenominationsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "denominations reply");
    DenominationsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.denominations = JsonIo::readList<Denomination>(json, "denominatios");
    return response;
}
