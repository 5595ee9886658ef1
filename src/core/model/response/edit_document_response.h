#pragma once

#include "model/response/base_response.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of a document amendment. The server may echo only part of what was changed, so the
// record is read from the amendment body overlaid by the reply: what the reply carries wins,
// what it lacks keeps the value that was sent.
struct EditDocumentResponse {
    BaseResponse base;
    // The amended document's number; matches the list item's cdTransaction.
    std::optional<QString> cdTransaction;
    std::optional<QString> plate;
    std::optional<QString> km;
    std::optional<QString> observation;

    static EditDocumentResponse fromJson(const nlohmann::ordered_json& json);
    // The reply's keys laid over the sent body's keys, then read. Both must be JSON objects;
    // a value of the wrong type (from either) fails the read.
    static EditDocumentResponse fromReply(const nlohmann::ordered_json& sentBody,
                                          const nlohmann::ordered_json& reply);
};
