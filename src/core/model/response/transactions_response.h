#pragma once

#include "model/response/base_response.h"
#include "model/transaction.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of a pump's finished dispenses: the envelope and the dispenses in server order under
// "authorization" (absent, not empty, when the server leaves them out).
struct TransactionsResponse {
    BaseResponse base;
    std::optional<QList<Transaction>> authorization;

    static TransactionsResponse fromJson(const nlohmann::ordered_json& json);
};
