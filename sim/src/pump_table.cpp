/*
 * Keeps the stations, each with its company and an array of pump records that all carry the full
 * key set of record_keys::pump. A station must be added before its pumps can be set. replace and
 * update build the new records aside and pass them through normalise before storing them, so a
 * refused change leaves the station as it was and puts the reason in *problem. Pump numbers stay
 * unique within a station.
 */
#include "pump_table.h"

#include "record_keys.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// hasReaderType demands integers for these keys and text for the others, the pump number "fp"
// included.
bool isIntegerKey(std::string_view key) {
    return key == "id" || key == "idOperationCenter" || key == "idCompany";
}

bool isKnownKey(const std::string& key) {
    return std::find(record_keys::pump.begin(), record_keys::pump.end(), key) !=
           record_keys::pump.end();
}

// Null, or the type the terminal's reader demands for that key.
bool hasReaderType(const std::string& key, const Json& value) {
    if (value.is_null())
        return true;
    if (!isIntegerKey(key))
        return value.is_string();
    // The reader takes signed 64-bit integers only.
    return value.is_number_integer() &&
           (!value.is_number_unsigned() ||
            value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
}

// An id that is not a whole decimal number, such as "A1", gives nullopt, and fillIdentity then
// leaves the matching key null.
std::optional<qint64> number(const QString& id) {
    bool ok = false;
    const qint64 value = id.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Needs a record that has passed normalise: at and get throw when "fp" is missing or not text.
QString fpOf(const Json& pump) {
    return QString::fromStdString(pump.at("fp").get<std::string>());
}

} // namespace

std::optional<Json> PumpTable::normalise(const Json& pump, QString* problem) {
    if (!pump.is_object()) {
        *problem = QStringLiteral("una bomba debe ser un objeto");
        return std::nullopt;
    }
    for (auto it = pump.begin(); it != pump.end(); ++it) {
        if (!isKnownKey(it.key())) {
            *problem = QStringLiteral("clave de bomba desconocida \"%1\"")
                           .arg(QString::fromStdString(it.key()));
            return std::nullopt;
        }
        if (!hasReaderType(it.key(), it.value())) {
            *problem = QStringLiteral("\"%1\" de una bomba tiene un tipo inválido")
                           .arg(QString::fromStdString(it.key()));
            return std::nullopt;
        }
    }
    const auto fp = pump.find("fp");
    // "fp" needs a check of its own because hasReaderType lets null and empty text through.
    if (fp == pump.end() || !fp->is_string() || fp->get<std::string>().empty()) {
        *problem = QStringLiteral("una bomba necesita su número \"fp\"");
        return std::nullopt;
    }
    Json record = Json::object();
    // Rebuilding from the key list gives every record the same keys in the same order, with null
    // for those left out: {"fp": "3"} comes back with all the other keys null.
    for (const std::string_view key : record_keys::pump) {
        const std::string name(key);
        record[name] = pump.value(name, Json());
    }
    return record;
}

void PumpTable::addStation(const QString& operationCenterId, const QString& companyId) {
    // Adding a known station again changes nothing, so its first company id and its pumps stay.
    if (!find(operationCenterId))
        stations_.push_back({operationCenterId, companyId});
}

bool PumpTable::hasStation(const QString& operationCenterId) const {
    return find(operationCenterId) != nullptr;
}

QStringList PumpTable::stations() const {
    QStringList ids;
    for (const Station& station : stations_)
        ids << station.id;
    return ids;
}

QString PumpTable::companyOf(const QString& operationCenterId) const {
    const Station* station = find(operationCenterId);
    return station ? station->companyId : QString();
}

Json PumpTable::pumps(const QString& operationCenterId) const {
    const Station* station = find(operationCenterId);
    // The caller gets a copy: changing it does not touch the table, and later updates do not show
    // in it.
    return station ? station->pumps : Json::array();
}

int PumpTable::pumpCount(const QString& operationCenterId) const {
    const Station* station = find(operationCenterId);
    return station ? int(station->pumps.size()) : 0;
}

bool PumpTable::replace(const QString& operationCenterId, const Json& list, QString* problem) {
    Station* station = find(operationCenterId);
    if (!station) {
        *problem = QStringLiteral("la estación %1 no existe").arg(operationCenterId);
        return false;
    }
    if (!list.is_array()) {
        *problem = QStringLiteral("las bombas deben ser una lista");
        return false;
    }
    Json pumps = Json::array();
    QSet<QString> numbers;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::optional<Json> pump = normalise(list[i], problem);
        if (!pump)
            return false;
        const QString fp = fpOf(*pump);
        if (numbers.contains(fp)) {
            *problem = QStringLiteral("la bomba %1 está repetida").arg(fp);
            return false;
        }
        numbers.insert(fp);
        // The position in the list, not "fp", feeds the generated id, so reordering a list without
        // ids gives its pumps other ids.
        fillIdentity(*station, *pump, i);
        pumps.push_back(std::move(*pump));
    }
    station->pumps = std::move(pumps);
    return true;
}

bool PumpTable::update(const QString& operationCenterId, const QString& fp, const Json& changes,
                       QString* problem) {
    Station* station = find(operationCenterId);
    if (!station) {
        *problem = QStringLiteral("la estación %1 no existe").arg(operationCenterId);
        return false;
    }
    if (!changes.is_object()) {
        *problem = QStringLiteral("los cambios de una bomba deben ser un objeto");
        return false;
    }
    const auto target = std::find_if(station->pumps.begin(), station->pumps.end(),
                                     [&](const Json& pump) { return fpOf(pump) == fp; });
    if (target == station->pumps.end()) {
        *problem = QStringLiteral("la estación %1 no tiene la bomba %2").arg(operationCenterId, fp);
        return false;
    }
    // Changes go onto a copy, where a null clears a key and an unknown key is added for normalise
    // to refuse. fillIdentity does not run here, so an "id" cleared this way stays null.
    Json merged = *target;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        merged[it.key()] = it.value();
    std::optional<Json> pump = normalise(merged, problem);
    if (!pump)
        return false;
    // Repeating the same "fp" in the changes is allowed. Another number is refused, which also
    // keeps it from colliding with a different pump of the station.
    if (fpOf(*pump) != fp) {
        *problem = QStringLiteral("el número de una bomba no cambia");
        return false;
    }
    *target = std::move(*pump);
    return true;
}

PumpTable::Station* PumpTable::find(const QString& operationCenterId) {
    const auto found = std::find_if(stations_.begin(), stations_.end(),
                                    [&](const Station& s) { return s.id == operationCenterId; });
    return found != stations_.end() ? &*found : nullptr;
}

const PumpTable::Station* PumpTable::find(const QString& operationCenterId) const {
    // Casting const away is sound because the other find only searches and modifies nothing.
    return const_cast<PumpTable*>(this)->find(operationCenterId);
}

void PumpTable::fillIdentity(const Station& station, Json& pump, std::size_t position) {
    const std::optional<qint64> stationNumber = number(station.id);
    const std::optional<qint64> companyNumber = number(station.companyId);
    // Pump ids are the station's number followed by three digits, while that still fits.
    constexpr qint64 kLargestStation = std::numeric_limits<qint64>::max() / 1000 - 1;
    // An id that came with the record is kept. Station 12 gives its first pump 12 * 1000 + 0 + 1 =
    // 12001 and its 999th 12999; a further pump would reach 13000, outside the station's range, so
    // its id stays null.
    if (pump["id"].is_null() && stationNumber && *stationNumber >= 0 &&
        *stationNumber <= kLargestStation && position < 999)
        pump["id"] = *stationNumber * 1000 + qint64(position) + 1;
    if (pump["idOperationCenter"].is_null() && stationNumber)
        pump["idOperationCenter"] = *stationNumber;
    if (pump["idCompany"].is_null() && companyNumber)
        pump["idCompany"] = *companyNumber;
}
