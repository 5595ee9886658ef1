/*
 * Reads an amendment result, either from one JSON object or from the sent body overlaid by the
 * reply.
 */
#include "model/response/edit_document_response.h"

#include "resources/json_io.h"

EditDocumentResponse EditDocumentResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "amendment reply");
    EditDocumentResponse response;
    response.base = BaseResponse::fromJson(json);
    response.cdTransaction = JsonIo::readText(json, "cdTransaction");
    response.plate = JsonIo::readText(json, "plate");
    response.km = JsonIo::readText(json, "km");
    response.observation = JsonIo::readText(json, "observation");
    return response;
}

EditDocumentResponse EditDocumentResponse::fromReply(const Json& sentBody, const Json& reply) {
    // A copy, so the caller's body stays unchanged while keys are overwritten.
    Json merged = JsonIo::requireObject(sentBody, "amendment body");
    const Json& overlay = JsonIo::requireObject(reply, "amendment reply");
    // Sent km "100" and reply km "120" give "120"; a null in the reply also replaces the sent
    // value.
    for (auto it = overlay.begin(); it != overlay.end(); ++it)
        merged[it.key()] = it.value();
    return fromJson(merged);
}
