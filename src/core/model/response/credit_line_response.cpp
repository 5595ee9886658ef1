/*
 * Reads the credit line reply by filling the envelope and the list of lines from the same
 * top-level object.
 */
#include "model/response/credit_line_response.h"

#include "resources/json_io.h"

CreditLineResponse CreditLineResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "credit line reply");
    CreditLineResponse response;
    response.base = BaseResponse::fromJson(json);
    response.itemCreditPrepaidLine = JsonIo::readList<CreditLine>(json, "itemCreditPrepaidLine");
    return response;
}
