/*
 * Reads the document-type catalogue; the shape check runs first so that a non-object reply is
 * reported as a "document types reply".
 */
#include "model/response/document_types_response.h"

#include "resources/json_io.h"

DocumentTypesResponse DocumentTypesResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "document types reply");
    DocumentTypesResponse response;
    response.base = BaseResponse::fromJson(json);
    response.idenDocuments = JsonIo::readList<DocumentType>(json, "idenDocuments");
    return response;
}
