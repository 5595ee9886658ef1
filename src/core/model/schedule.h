/*
 * Declares the schedule record, six optional texts with conversion from and to JSON.
 */
#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The schedule of a working day.
struct Schedule {
    std::optional<QString> idSchedule;
    std::optional<QString> cdSchedule;
    std::optional<QString> descriptionSchedule;
    std::optional<QString> startHour;
    std::optional<QString> endHour;
    std::optional<QString> restMinutes;

    static Schedule fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Memberwise text comparison, so "8:00" and "08:00" count as different hours.
    bool operator==(const Schedule&) const = default;
};
