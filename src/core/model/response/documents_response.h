#pragma once

#include "model/document.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One page of the documents list: the envelope and the documents (absent, not empty, when the
// server leaves them out).
struct DocumentsResponse {
    BaseResponse base;
    std::optional<QList<Document>> documents;

    static DocumentsResponse fromJson(const nlohmann::ordered_json& json);
};
