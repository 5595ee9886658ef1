#pragma once

#include "model/economic_activity.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the economic activities registered for an identification number (absent, not
// empty, when the server leaves them out).
struct ActivitiesByCustomerResponse {
    BaseResponse base;
    std::optional<QList<EconomicActivity>> activities;

    static ActivitiesByCustomerResponse fromJson(const nlohmann::ordered_json& json);
};
