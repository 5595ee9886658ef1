#pragma once

#include "model/product.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the product lists (a pump's fuels, the shop catalogue): the envelope and the
// products in server order (absent, not empty, when the server leaves them out).
struct ProductsResponse {
    BaseResponse base;
    std::optional<QList<Product>> products;

    static ProductsResponse fromJson(const nlohmann::ordered_json& json);
};
