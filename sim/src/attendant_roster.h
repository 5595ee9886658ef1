#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The attendants who identify with NFC tags, with what a tag login tells about them: their
// sale point, their open working day and the shift that is current at their station. Read
// from the seed's "schedules", "currentSchedules", "salePoints", "economicActivities" and
// "attendants", all optional.
class AttendantRoster {
public:
    using Json = nlohmann::ordered_json;

    struct Attendant {
        QString tag;
        QString companyId;
        QString operationCenterId;
        QString salePointId;
        Json user;                   // a User record
        std::optional<Json> working; // the day open at start, as seeded; absent when none is
    };

    // Throws seed::Problem. stationCompanies maps every known station to its company.
    void load(const Json& seed, const QHash<QString, QString>& stationCompanies);

    // The attendant whose tag this is, or nullptr. Tags compare exactly.
    const Attendant* withTag(const QString& tag) const;
    const std::vector<Attendant>& attendants() const { return attendants_; }

    // The shift current at the station (a Schedule record), or null when it has none.
    Json currentSchedule(const QString& operationCenterId) const;
    // A SalePoint record, or null.
    Json salePoint(const QString& salePointId) const;
    // The warehouses ("id_ware_house") of the company's sale points, in seed order.
    QStringList warehousesOf(const QString& companyId) const;
    // The company's economic activities, in seed order (a JSON array).
    Json activitiesOf(const QString& companyId) const;
    // One of the attendant's working days as the server reports it: record (a Work record as
    // seeded or opened) with the attendant's company, station, sale point and user, the
    // schedule's description, and the coded ids of its schedule and of the station's current
    // one filled in where record leaves them null.
    Json workingDay(const Attendant& attendant, const Json& record) const;

    // The opaque form in which the server sends schedule ids: nine decimal digits, never the
    // plain id; equal ids give equal codes.
    static QString scheduleCode(const QString& scheduleId);

private:
    Json schedule(const QString& scheduleId) const;
    void readAttendant(const Json& source, const QString& where,
                       const QHash<QString, QString>& stationCompanies);

    std::vector<Json> schedules_;
    QHash<QString, QString> currentSchedules_; // station -> schedule id
    std::vector<Json> salePoints_;
    std::vector<Json> activities_;
    std::vector<Attendant> attendants_;
};
