#pragma once

#include "model/deposit.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The envelope and the "deposits" list (absent, not empty, when the server leaves it out).
struct DepositsResponse {
    BaseResponse base;
    std::optional<QList<Deposit>> deposits;

    static DepositsResponse fromJson(const nlohmann::ordered_json& json);
};
