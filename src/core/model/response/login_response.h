#pragma once

#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/response/base_response.h"
#include "model/user.h"

#include <QList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the sign-in call: the envelope plus the user and the places they may work at.
// Each list is absent when the server leaves it out or sends null, and keeps the server's order.
struct LoginResponse {
    BaseResponse base;
    std::optional<User> user;
    std::optional<QList<BusinessGroup>> businessGroup;
    std::optional<QList<Company>> companies;
    std::optional<QList<OperationCenter>> operationCenter;

    static LoginResponse fromJson(const nlohmann::ordered_json& json);
};
