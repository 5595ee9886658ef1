#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The customers the issuing screens look up: by identification (type and number), by name for
// the customer search, and the economic activities registered for an identification number.
// Read from the seed's optional "customers" (Customer records: "enabled" a boolean,
// "customerExtras" a list of CustomerExtra records, every other value text) and
// "customerActivities", which maps a customer's identification number to its EconomicActivity
// records.
class CustomerDirectory {
public:
    using Json = nlohmann::ordered_json;

    // Throws seed::Problem.
    void load(const Json& seed);

    // The customer with this identification type and number, or nullopt.
    std::optional<Json> find(const QString& typeId, const QString& number) const;
    // The customers whose name, last name, full name or commercial name contains name, ignoring
    // letter case and accents, in seed order (a JSON array).
    Json withName(const QString& name) const;
    // The EconomicActivity records of an identification number, in seed order (a JSON array;
    // empty for a number without any).
    Json activitiesOf(const QString& number) const;

private:
    static Json readCustomer(const Json& source, const QString& where);
    static bool isNamed(const Json& customer, const QString& name);
    bool hasNumber(const QString& number) const;

    std::vector<Json> customers_;
    QHash<QString, std::vector<Json>> activities_; // identification number -> activities
};
