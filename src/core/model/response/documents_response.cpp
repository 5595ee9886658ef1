/*
 * Reads one page of documents, with the envelope and the list side by side in the same checked
 * object.
 */
#include "model/response/documents_response.h"

#include "resources/json_io.h"

DocumentsResponse DocumentsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "documents reply");
    DocumentsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.documents = JsonIo::readList<Document>(json, "documents");
    return response;
}
