/*
 * Reads a customer lookup reply, where "customer" is a single nested record rather than a list as
 * in the search by name.
 */
#include "model/response/find_customer_response.h"

#include "resources/json_io.h"

FindCustomerResponse FindCustomerResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "customer lookup reply");
    FindCustomerResponse response;
    response.base = BaseResponse::fromJson(json);
    response.customer = JsonIo::readRecord<Customer>(json, "customer");
    return response;
}
