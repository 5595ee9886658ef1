/*
 * Reads the roster part of a seed, checks that its records refer to each other correctly, and then
 * answers lookups by linear search over what was read. load() has to run first, and within it the
 * schedules and sale points come before the current schedules and attendants, which are checked
 * against them. A bad reference throws seed::Problem with the path of the record at fault. Lookups
 * return copies, except withTag(), which points into attendants_. workingDay() draws on the
 * attendant, the schedules and the station's current schedule to complete a record.
 */
#include "attendant_roster.h"

#include "record_keys.h"
#include "seed_reader.h"

#include <QCryptographicHash>
#include <QSet>
#include <QtEndian>
#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// The result points into records, so it is valid only until that vector changes. With duplicate
// ids the first record wins.
const Json* findById(const std::vector<Json>& records, const char* key, const QString& id) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const Json& record) {
        return seed::text(record, key) == id;
    });
    return found != records.end() ? &*found : nullptr;
}

// operator[] on a mutable object inserts a missing key as null, so absent and null members are
// treated alike. A null value leaves the member null, while an empty but non-null string is
// written.
void fillIfNull(Json& record, const char* key, const QString& value) {
    if (record[key].is_null() && !value.isNull())
        record[key] = value.toStdString();
}

} // namespace

// Absent lists are skipped and leave their members as they were. Attendants are appended to
// attendants_, not replaced.
void AttendantRoster::load(const Json& seed, const QHash<QString, QString>& stationCompanies) {
    if (const Json* list = seed::optionalArray(seed, "schedules"))
        schedules_ = seed::shapeAll(*list, record_keys::schedule, QStringLiteral("schedules"));
    if (const Json* list = seed::optionalArray(seed, "salePoints"))
        salePoints_ = seed::shapeAll(*list, record_keys::salePoint, QStringLiteral("salePoints"));
    if (const Json* list = seed::optionalArray(seed, "economicActivities"))
        activities_ = seed::shapeAll(*list, record_keys::economicActivity,
                                     QStringLiteral("economicActivities"));
    if (const Json* current = seed::optionalObject(seed, "currentSchedules")) {
        // Keys are station ids and values are schedule ids. Both ends are checked here, so
        // currentSchedule() can later resolve a stored id without handling a dangling one.
        for (auto it = current->begin(); it != current->end(); ++it) {
            const QString where = QStringLiteral("currentSchedules.%1").arg(seed::qs(it.key()));
            if (!stationCompanies.contains(seed::qs(it.key())))
                throw seed::Problem{where + QStringLiteral(": la estación no existe")};
            if (!it->is_string() ||
                !findById(schedules_, "id_schedule", seed::qs(it->get<std::string>())))
                throw seed::Problem{where + QStringLiteral(": el turno no existe")};
            currentSchedules_.insert(seed::qs(it.key()), seed::qs(it->get<std::string>()));
        }
    }
    if (const Json* list = seed::optionalArray(seed, "attendants")) {
        // The index goes into the error path counted from zero: the third entry is reported as
        // "attendants[2]".
        for (std::size_t i = 0; i < list->size(); ++i)
            readAttendant((*list)[i], QStringLiteral("attendants[%1]").arg(i), stationCompanies);
    }
}

// Builds the attendant in a local and appends it only after the last check, so a rejected record
// never becomes part of the roster.
void AttendantRoster::readAttendant(const Json& source, const QString& where,
                                    const QHash<QString, QString>& stationCompanies) {
    if (!source.is_object())
        throw seed::Problem{where + QStringLiteral(" no es un objeto")};
    Attendant attendant;
    attendant.tag = seed::requiredText(source, "tag", where);
    attendant.companyId = seed::requiredText(source, "company", where);
    attendant.operationCenterId = seed::requiredText(source, "operationCenter", where);
    attendant.salePointId = seed::requiredText(source, "salePoint", where);
    // Tags compare exactly, so one with surrounding spaces would never match the bare tag sent at
    // a login.
    if (attendant.tag.trimmed().isEmpty() || attendant.tag.trimmed() != attendant.tag)
        throw seed::Problem{where + QStringLiteral(": el TAG no puede estar vacío ni tener "
                                                   "espacios alrededor")};
    // Looks only at attendants read so far, so of two equal tags the later entry is the one
    // reported.
    if (withTag(attendant.tag))
        throw seed::Problem{where + QStringLiteral(": TAG repetido")};
    // value() gives a null string for an unknown station, so a station that does not exist fails
    // this comparison with a non-empty company as well.
    if (stationCompanies.value(attendant.operationCenterId) != attendant.companyId)
        throw seed::Problem{where + QStringLiteral(": la estación %1 no es de la empresa %2")
                                        .arg(attendant.operationCenterId, attendant.companyId)};
    if (!findById(salePoints_, "id_sale_point", attendant.salePointId))
        throw seed::Problem{
            where + QStringLiteral(": el punto de venta %1 no existe").arg(attendant.salePointId)};
    attendant.user = seed::shape(seed::member(source, "user", where), record_keys::user,
                                 where + QStringLiteral(".user"));
    // Without this member, working stays unset, which is different from a day holding null fields.
    if (source.contains("working")) {
        Json working = seed::shape(source.at("working"), record_keys::work,
                                   where + QStringLiteral(".working"));
        if (!findById(schedules_, "id_schedule", seed::text(working, "id_schedule")))
            throw seed::Problem{where + QStringLiteral(".working: el turno no existe")};
        attendant.working = std::move(working);
    }
    attendants_.push_back(std::move(attendant));
}

// The pointer stays valid until attendants_ next grows or is replaced, so callers should not keep
// it across load().
const AttendantRoster::Attendant* AttendantRoster::withTag(const QString& tag) const {
    const auto found = std::find_if(attendants_.begin(), attendants_.end(),
                                    [&](const Attendant& a) { return a.tag == tag; });
    return found != attendants_.end() ? &*found : nullptr;
}

Json AttendantRoster::schedule(const QString& scheduleId) const {
    const Json* found = findById(schedules_, "id_schedule", scheduleId);
    return found ? *found : Json();
}

Json AttendantRoster::currentSchedule(const QString& operationCenterId) const {
    const auto found = currentSchedules_.constFind(operationCenterId);
    return found != currentSchedules_.constEnd() ? schedule(*found) : Json();
}

Json AttendantRoster::salePoint(const QString& salePointId) const {
    const Json* found = findById(salePoints_, "id_sale_point", salePointId);
    return found ? *found : Json();
}

// Blank warehouses are skipped and repeats dropped at their first appearance: sale points with
// warehouses 7, 3, 7 give 7, 3.
QStringList AttendantRoster::warehousesOf(const QString& companyId) const {
    QStringList warehouses;
    for (const Json& point : salePoints_) {
        const QString warehouse = seed::text(point, "id_ware_house");
        if (seed::text(point, "id_company") == companyId && !warehouse.isEmpty() &&
            !warehouses.contains(warehouse))
            warehouses << warehouse;
    }
    return warehouses;
}

Json AttendantRoster::activitiesOf(const QString& companyId) const {
    Json list = Json::array();
    for (const Json& activity : activities_) {
        if (seed::text(activity, "id_company") == companyId)
            list.push_back(activity);
    }
    return list;
}

// Works on a copy and fills only null fields, so a value already in record wins over the
// attendant's own. That lets a day keep, for example, a sale point other than the attendant's
// usual one.
Json AttendantRoster::workingDay(const Attendant& attendant, const Json& record) const {
    Json day = record;
    const QString scheduleId = seed::text(day, "id_schedule");
    fillIfNull(day, "id_company", attendant.companyId);
    fillIfNull(day, "id_operation_center", attendant.operationCenterId);
    fillIfNull(day, "id_sales_point", attendant.salePointId);
    fillIfNull(day, "id_user", seed::text(attendant.user, "id_user"));
    fillIfNull(day, "description_schedule",
               seed::text(schedule(scheduleId), "description_schedule"));
    fillIfNull(day, "id_schedule_enc", scheduleCode(scheduleId));
    const QString currentId =
        seed::text(currentSchedule(attendant.operationCenterId), "id_schedule");
    // The guard matters because scheduleCode() returns nine digits even for a null id; without it,
    // a station with no current shift would report a made-up code.
    if (!currentId.isNull()) {
        fillIfNull(day, "id_schedule_current", currentId);
        fillIfNull(day, "id_schedule_current_enc", scheduleCode(currentId));
    }
    return day;
}

QString AttendantRoster::scheduleCode(const QString& scheduleId) {
    // Nine decimal digits: the terminal sends the code back as an integer ("idScheduleEnc" of an
    // authorization), and no shift id of a seed is that long.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("turno:") + scheduleId.toUtf8(), QCryptographicHash::Sha256);
    // The first four digest bytes are read as big-endian, so the code is the same on every host.
    // The remainder is 0 to 899999999, which puts the sum between 100000000 and 999999999: a word
    // of 4294967295 leaves 694967295 and gives 794967295.
    const quint32 word = qFromBigEndian<quint32>(digest.constData());
    return QString::number(100'000'000 + word % 900'000'000);
}
