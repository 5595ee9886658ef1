/*
 * Converts a schedule between JSON and a struct of optional texts, with the same six keys listed
 * once for reading and once for writing.
 */
#include "model/schedule.h"

#include "resources/json_io.h"

Schedule Schedule::fromJson(const Json& json) {
    JsonIo::requireObject(json, "schedule");
    Schedule schedule;
    schedule.idSchedule = JsonIo::readText(json, "id_schedule");
    schedule.cdSchedule = JsonIo::readText(json, "cd_schedule");
    schedule.descriptionSchedule = JsonIo::readText(json, "description_schedule");
    // Hours and rest minutes are kept as the text received; nothing here checks that the end
    // follows the start.
    schedule.startHour = JsonIo::readText(json, "start_hour");
    schedule.endHour = JsonIo::readText(json, "end_hour");
    schedule.restMinutes = JsonIo::readText(json, "rest_minutes");
    return schedule;
}

Json Schedule::toJson() const {
    // An explicit object, filled in the order in which the keys should appear.
    Json json = Json::object();
    JsonIo::writeText(json, "id_schedule", idSchedule);
    JsonIo::writeText(json, "cd_schedule", cdSchedule);
    JsonIo::writeText(json, "description_schedule", descriptionSchedule);
    JsonIo::writeText(json, "start_hour", startHour);
    JsonIo::writeText(json, "end_hour", endHour);
    JsonIo::writeText(json, "rest_minutes", restMinutes);
    return json;
}
