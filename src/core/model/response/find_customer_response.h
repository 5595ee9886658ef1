#pragma once

#include "model/customer.h"
#include "model/response/base_response.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the customer lookup by identification; no customer means none was found.
struct FindCustomerResponse {
    BaseResponse base;
    std::optional<Customer> customer;

    static FindCustomerResponse fromJson(const nlohmann::ordered_json& json);
};
