/*
 * Maps a Work to and from a JSON object, one snake_case key per member. Both directions go through
 * the JsonIo text helpers, and the key names are repeated in each, so a renamed or added field
 * must be changed in both methods.
 */
#include "model/work.h"

#include "resources/json_io.h"

Work Work::fromJson(const Json& json) {
    // Runs before the first field is read, so the reads below can count on an object.
    JsonIo::requireObject(json, "work");
    Work work;
    work.idCompany = JsonIo::readText(json, "id_company");
    work.idOperationCenter = JsonIo::readText(json, "id_operation_center");
    work.idSalesPoint = JsonIo::readText(json, "id_sales_point");
    work.idWorkingDay = JsonIo::readText(json, "id_working_day");
    work.idSchedule = JsonIo::readText(json, "id_schedule");
    work.idScheduleEnc = JsonIo::readText(json, "id_schedule_enc");
    work.descriptionSchedule = JsonIo::readText(json, "description_schedule");
    work.startDate = JsonIo::readText(json, "start_date");
    work.endDate = JsonIo::readText(json, "end_date");
    work.idUser = JsonIo::readText(json, "id_user");
    work.status = JsonIo::readText(json, "status");
    work.idScheduleCurrent = JsonIo::readText(json, "id_schedule_current");
    work.idScheduleCurrentEnc = JsonIo::readText(json, "id_schedule_current_enc");
    return work;
}

Json Work::toJson() const {
    // Starts as an object because a default-constructed Json is null. The type is nlohmann's
    // ordered variant, so keys keep the order of the calls below.
    Json json = Json::object();
    JsonIo::writeText(json, "id_company", idCompany);
    JsonIo::writeText(json, "id_operation_center", idOperationCenter);
    JsonIo::writeText(json, "id_sales_point", idSalesPoint);
    JsonIo::writeText(json, "id_working_day", idWorkingDay);
    JsonIo::writeText(json, "id_schedule", idSchedule);
    JsonIo::writeText(json, "id_schedule_enc", idScheduleEnc);
    JsonIo::writeText(json, "description_schedule", descriptionSchedule);
    JsonIo::writeText(json, "start_date", startDate);
    JsonIo::writeText(json, "end_date", endDate);
    JsonIo::writeText(json, "id_user", idUser);
    JsonIo::writeText(json, "status", status);
    JsonIo::writeText(json, "id_schedule_current", idScheduleCurrent);
    JsonIo::writeText(json, "id_schedule_current_enc", idScheduleCurrentEnc);
    return json;
}
