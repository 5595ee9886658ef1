/*
 * Reads the sign-in reply from one checked object: the envelope at the top level, "user" as a
 * single record, and the groups, companies and stations as lists.
 */
#include "model/response/login_response.h"

#include "resources/json_io.h"

LoginResponse LoginResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "login reply");
    LoginResponse response;
    response.base = BaseResponse::fromJson(json);
    response.user = JsonIo::readRecord<User>(json, "user");
    response.businessGroup = JsonIo::readList<BusinessGroup>(json, "businessGroup");
    response.companies = JsonIo::readList<Company>(json, "companies");
    response.operationCenter = JsonIo::readList<OperationCenter>(json, "operationCenter");
    return response;
}
