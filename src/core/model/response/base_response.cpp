/*
 * Reads and writes the envelope that the reply types embed as their base. They pass it their whole
 * JSON object, because the envelope's keys sit beside the payload's.
 */
#include "model/response/base_response.h"

#include "resources/json_io.h"

BaseResponse BaseResponse::fromJson(const Json& json) {
    BaseResponse response;
    response.status = JsonIo::readText(json, "status");
    response.msg = JsonIo::readText(json, "msg");
    response.errors = JsonIo::readTextList(json, "errors");
    response.recordsTotal = JsonIo::readText(json, "recordsTotal");
    return response;
}

Json BaseResponse::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "status", status);
    JsonIo::writeText(json, "msg", msg);
    // Absent errors leave the key out, while a present but empty list is written as an empty
    // array.
    if (errors) {
        Json list = Json::array();
        for (const QString& error : *errors)
            list.push_back(error.toStdString());
        json["errors"] = std::move(list);
    }
    JsonIo::writeText(json, "recordsTotal", recordsTotal);
    return json;
}
