#pragma once

#include "model/printer.h"
#include "model/response/base_response.h"

#include <QList>
#include <optional>

// Reply of the printer list: the envelope and the printers in server order (absent, not empty,
// when the server leaves them out).
struct PrintersResponse {
    BaseResponse base;
    std::optional<QList<Printer>> printers;

    static PrintersResponse fromJson(const nlohmann::ordered_json& json);
};
