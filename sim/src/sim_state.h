#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json_fwd.hpp>

// The station's data, loaded from a seed file and kept in memory for the simulator's lifetime.
// Records are held already shaped like the terminal reads them: every value JSON text or null,
// keys in the terminal's order.
class SimState {
public:
    struct User {
        QString username;
        QString password;
        QStringList companyIds; // companies this user may sign in to
        std::shared_ptr<const nlohmann::ordered_json> record;
    };

    SimState();
    ~SimState();
    SimState(const SimState&) = delete;
    SimState& operator=(const SimState&) = delete;

    // Replaces the state with the seed file's contents; on failure keeps the previous state and
    // returns false with a reason in errorString().
    bool load(const QString& path);
    QString errorString() const;

    QString apiKey() const;

    // The port the simulator actually serves on; fills the "{port}" placeholders of addresses.
    void setServedPort(quint16 port);

    // The user with exactly these credentials, or nullptr.
    const User* authenticate(const QString& username, const QString& password) const;

    // What the user may sign in to, in seed order. Each result is a JSON array of records.
    nlohmann::ordered_json businessGroupsFor(const User& user) const;
    nlohmann::ordered_json companiesFor(const User& user) const;
    nlohmann::ordered_json operationCentersFor(const User& user) const;

    // The printers the station prints on, in seed order (a JSON array; empty when the seed
    // names none).
    nlohmann::ordered_json printers() const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
    QString error_;
    quint16 port_ = 0;
};
