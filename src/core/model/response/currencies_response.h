#pragma once

#include "model/currency.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The envelope and the "currencies" list (absent, not empty, when the server leaves it out).
struct CurrenciesResponse {
    BaseResponse base;
    std::optional<QList<Currency>> currencies;

    static CurrenciesResponse fromJson(const nlohmann::ordered_json& json);
};
