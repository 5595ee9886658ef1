#pragma once

#include "model/payment_method.h"
#include "model/response/base_response.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the payment-method catalogue: the envelope and the methods in server order (absent,
// not empty, when the server leaves them out).
struct PaymentMethodsResponse {
    BaseResponse base;
    std::optional<QList<PaymentMethod>> paymentMethods;

    static PaymentMethodsResponse fromJson(const nlohmann::ordered_json& json);
};
