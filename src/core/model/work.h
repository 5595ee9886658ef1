/*
 * Plain value record with JSON conversion in both directions. Dates and ids are kept as text
 * exactly like the other fields, so nothing here checks or orders them.
 */
#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A working day (shift) of a sale point.
struct Work {
    std::optional<QString> idCompany;
    std::optional<QString> idOperationCenter;
    std::optional<QString> idSalesPoint;
    std::optional<QString> idWorkingDay;
    std::optional<QString> idSchedule;
    std::optional<QString> idScheduleEnc;
    std::optional<QString> descriptionSchedule;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<QString> idUser;
    std::optional<QString> status;
    std::optional<QString> idScheduleCurrent;
    std::optional<QString> idScheduleCurrentEnc;

    static Work fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Memberwise comparison of text: two spellings of the same date count as different.
    bool operator==(const Work&) const = default;
};
