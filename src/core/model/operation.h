#pragma once

#include "model/response/login_tag_response.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Who issues a sales document and where: company, station, sale point and working day of the
// attendant's login.
struct Operation {
    std::optional<QString> idBussinesGroup;
    std::optional<QString> idCompany;
    std::optional<QString> idCountry;
    std::optional<QString> idOperationCenter;
    std::optional<QString> idSalesAgent;
    std::optional<QString> idSalesPoint;
    std::optional<QString> idWorkingDay;

    // The ids of the login's company, its first station, its sale point and its working day;
    // each absent when the login lacks that record.
    static Operation fromLogin(const LoginTagResponse& login);

    // All seven keys as texts (null when absent); "idBussinesGroup" is spelled as the server
    // expects.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Operation&) const = default;
};
