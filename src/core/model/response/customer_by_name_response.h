#pragma once

#include "model/customer.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the customer search by name: the envelope and the customers found in
// "resultSearch" (absent, not empty, when the server leaves them out).
struct CustomerByNameResponse {
    BaseResponse base;
    std::optional<QList<Customer>> resultSearch;

    static CustomerByNameResponse fromJson(const nlohmann::ordered_json& json);
};
