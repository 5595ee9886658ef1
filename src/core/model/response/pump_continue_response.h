#pragma once

#include "model/authorization.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/response/base_response.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the pump validation and of the pump continue calls of the take-over: the
// authorization that holds the pump (its keys sit at the top level, beside the envelope), the
// fuel and the pump itself. A default value is the state before any pump was taken over.
struct PumpContinueResponse {
    BaseResponse base;
    Authorization authorization;
    std::optional<Product> product;
    std::optional<Pump> pumpData;
    std::optional<QString> requiredInvoice;

    static PumpContinueResponse fromJson(const nlohmann::ordered_json& json);

    // Exactly "0": the server asks the attendant whether to change the pump's invoice requirement.
    bool isChangeRequiredInvoice() const { return requiredInvoice == QStringLiteral("0"); }
};
