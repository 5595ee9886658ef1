#pragma once

#include "model/document_type.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the document-type catalogue: the envelope and the types in server order (absent,
// not empty, when the server leaves them out).
struct DocumentTypesResponse {
    BaseResponse base;
    std::optional<QList<DocumentType>> idenDocuments;

    static DocumentTypesResponse fromJson(const nlohmann::ordered_json& json);
};
