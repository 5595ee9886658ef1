#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The pumps of every service station, each held exactly as the monitor and the live feed send
// it: every key of the terminal's pump reader, in its order, absent values as null.
class PumpTable {
public:
    using Json = nlohmann::ordered_json;

    // The pump with every reader key; nullopt with a reason when it has an unknown key, a value
    // of the wrong type (id, idOperationCenter and idCompany are integers, the rest texts) or no
    // pump number.
    static std::optional<Json> normalise(const Json& pump, QString* problem);

    // Stations keep the order they were added in; ids are the seed's texts.
    void addStation(const QString& operationCenterId, const QString& companyId);
    bool hasStation(const QString& operationCenterId) const;
    QStringList stations() const;
    QString companyOf(const QString& operationCenterId) const;

    // The station's pumps as a JSON array; empty for an unknown station.
    Json pumps(const QString& operationCenterId) const;
    int pumpCount(const QString& operationCenterId) const;

    // Replaces the station's pumps. A pump without record id, station or company gets the
    // station's. False, changing nothing, when the station is unknown, list is not an array of
    // valid pumps or two pumps share a number.
    bool replace(const QString& operationCenterId, const Json& list, QString* problem);
    // Sets the given keys of the pump numbered fp. False, changing nothing, when the station or
    // the pump is unknown or a change is not a valid pump value (the number cannot change).
    bool update(const QString& operationCenterId, const QString& fp, const Json& changes,
                QString* problem);

private:
    struct Station {
        QString id;
        QString companyId;
        Json pumps = Json::array();
    };

    Station* find(const QString& operationCenterId);
    const Station* find(const QString& operationCenterId) const;
    // Fills the record id, station and company of a pump that leaves them out.
    static void fillIdentity(const Station& station, Json& pump, std::size_t position);

    std::vector<Station> stations_;
};
