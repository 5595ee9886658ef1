#pragma once

#include "model/company.h"
#include "model/economic_activity.h"
#include "model/operation_center.h"
#include "model/response/base_response.h"
#include "model/sale_point.h"
#include "model/schedule.h"
#include "model/user.h"
#include "model/work.h"

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the attendant tag login: who is working, where, in which working day and shift, and
// the token the attendant's calls carry. A default value (every member absent) is the state
// before any attendant has signed in.
struct LoginTagResponse {
    BaseResponse base;
    std::optional<QString> appToken;
    std::optional<User> user;
    // Carries the feature flags and the pump listener address.
    std::optional<Company> company;
    // The first station's price list prices the dispense.
    std::optional<QList<OperationCenter>> operationCenter;
    std::optional<QList<EconomicActivity>> activityEconomic;
    // Absent when the attendant has no open working day.
    std::optional<Work> working;
    std::optional<SalePoint> salePoint;
    std::optional<Schedule> schedule;

    static LoginTagResponse fromJson(const nlohmann::ordered_json& json);

    // The price list that prices a dispense: the first station's "id_price_list" as an integer,
    // 0 when the login lists no station; nothing when that id is not an integer.
    std::optional<qint64> priceListId() const;
    // "status", "msg" (and "errors" when present), "APP-token" always, then each nested record
    // or list only when present.
    nlohmann::ordered_json toJson() const;
};
