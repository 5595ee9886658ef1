#pragma once

#include "model/pump.h"
#include "model/response/base_response.h"

#include <QList>
#include <optional>

// Reply of the pump monitor: the envelope and the station's pumps (absent when the server
// leaves them out).
struct PumpMonitorResponse {
    BaseResponse base;
    std::optional<QList<Pump>> monitor;

    static PumpMonitorResponse fromJson(const nlohmann::ordered_json& json);
};
