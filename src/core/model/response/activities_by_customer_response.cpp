/*
 * Reads the activities reply in two passes over the same object: the envelope first, then the list
 * beside it.
 */
#include "model/response/activities_by_customer_response.h"

#include "resources/json_io.h"

ActivitiesByCustomerResponse ActivitiesByCustomerResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "activities reply");
    ActivitiesByCustomerResponse response;
    response.base = BaseResponse::fromJson(json);
    response.activities = JsonIo::readList<EconomicActivity>(json, "activities");
    return response;
}
