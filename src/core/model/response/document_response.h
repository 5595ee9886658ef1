#pragma once

#include "model/response/base_response.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the issue call. conHacienda is the issued document's key, which the print
// confirmation sends to the printer.
struct DocumentResponse {
    BaseResponse base;
    std::optional<QString> idTransaction;
    std::optional<QString> cdHacienda;
    std::optional<QString> conHacienda;

    static DocumentResponse fromJson(const nlohmann::ordered_json& json);
};
