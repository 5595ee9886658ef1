#pragma once

#include "model/denomination.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The envelope and the denominations, under the key "denominatios" as the server spells it
// (absent, not empty, when the server leaves them out).
struct DenominationsResponse {
    BaseResponse base;
    std::optional<QList<Denomination>> denominations;

    static DenominationsResponse fromJson(const nlohmann::ordered_json& json);
};
