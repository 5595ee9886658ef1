/*
 * Turns a customer search reply into typed data: the object check first, then the envelope and
 * "resultSearch" from the same object.
 */
#include "model/response/customer_by_name_response.h"

#include "resources/json_io.h"

CustomerByNameResponse CustomerByNameResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "customer search reply");
    CustomerByNameResponse response;
    response.base = BaseResponse::fromJson(json);
    response.resultSearch = JsonIo::readList<Customer>(json, "resultSearch");
    return response;
}
