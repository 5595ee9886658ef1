/*
 * Reads the reply to issuing a document: envelope and three text values share one top-level
 * object, so the same JSON goes to each reader.
 */
#include "model/response/document_response.h"

#include "resources/json_io.h"

DocumentResponse DocumentResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "document reply");
    DocumentResponse response;
    response.base = BaseResponse::fromJson(json);
    response.idTransaction = JsonIo::readText(json, "idTransaction");
    response.cdHacienda = JsonIo::readText(json, "cdHacienda");
    response.conHacienda = JsonIo::readText(json, "conHacienda");
    return response;
}
