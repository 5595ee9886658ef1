#pragma once

#include "model/credit_line.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the credit-line and prepaid-line searches: the envelope and the lines of the plate
// (absent, not empty, when the server leaves them out).
struct CreditLineResponse {
    BaseResponse base;
    std::optional<QList<CreditLine>> itemCreditPrepaidLine;

    static CreditLineResponse fromJson(const nlohmann::ordered_json& json);
};
