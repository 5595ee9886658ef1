#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class AttendantRoster;
class AuthorizationLedger;
class CreditLineBook;
class CurrencyCatalogue;
class CustomerDirectory;
class DepositBook;
class DocumentBook;
class PumpCatalogue;
class PumpTable;
class SaleCatalogues;
class ShopCatalogue;
class WorkingDayLedger;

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

    // The ports the simulator actually serves on. They fill the placeholders of the companies'
    // addresses: "{port}" with the HTTP port, "{stompPort}" with the live feed's.
    void setServedPorts(quint16 httpPort, quint16 stompPort);

    // The user with exactly these credentials, or nullptr.
    const User* authenticate(const QString& username, const QString& password) const;

    // What the user may sign in to, in seed order. Each result is a JSON array of records.
    nlohmann::ordered_json businessGroupsFor(const User& user) const;
    nlohmann::ordered_json companiesFor(const User& user) const;
    nlohmann::ordered_json operationCentersFor(const User& user) const;

    // The printers the station prints on, in seed order (a JSON array; empty when the seed
    // names none).
    nlohmann::ordered_json printers() const;

    // A company or station record as served (a company's addresses filled in), or null.
    nlohmann::ordered_json company(const QString& companyId) const;
    nlohmann::ordered_json operationCenter(const QString& operationCenterId) const;
    QString businessGroupOf(const QString& companyId) const;

    // The fuels and articles of the seed, as Product records in seed order.
    nlohmann::ordered_json products() const;

    PumpTable& pumps();
    const PumpTable& pumps() const;
    const AttendantRoster& attendants() const;
    const SaleCatalogues& catalogues() const;
    const CustomerDirectory& customers() const;
    const CurrencyCatalogue& currencies() const;
    WorkingDayLedger& workingDays();
    const WorkingDayLedger& workingDays() const;
    DepositBook& deposits();
    const DepositBook& deposits() const;
    PumpCatalogue& pumpCatalogue();
    const PumpCatalogue& pumpCatalogue() const;
    CreditLineBook& creditLines();
    const CreditLineBook& creditLines() const;
    AuthorizationLedger& authorizations();
    const AuthorizationLedger& authorizations() const;
    DocumentBook& documents();
    const DocumentBook& documents() const;
    ShopCatalogue& shop();
    const ShopCatalogue& shop() const;

private:
    struct Data;

    // Both throw seed::Problem.
    static void readRecords(const nlohmann::ordered_json& source, Data& data);
    static void readFeatures(const nlohmann::ordered_json& source, Data& data);
    nlohmann::ordered_json served(const nlohmann::ordered_json& company) const;

    std::unique_ptr<Data> d_;
    QString error_;
    quint16 httpPort_ = 0;
    quint16 stompPort_ = 0;
};
