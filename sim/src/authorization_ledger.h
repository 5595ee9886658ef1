#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <nlohmann/json.hpp>

class AttendantRoster;
class CreditLineBook;
class PumpTable;

// The dispense authorizations the station knows: those seeded for the demo's fixed scenarios,
// those adopted from pumps that came with one (generated forecourts, the demo's own traffic),
// and every one granted through the authorize endpoint, which form the log tests read.
//
// Read from the seed's optional "authorizations": each entry names its "id", "operationCenter"
// and "pump", how it is paid ("typeTransaction" "C", "CC" or "PP", with "idClientLimit" for a
// line and optionally the confirmed "plate"), "needInvoice" and "needCoupons" ("1" or "0"), its
// "hash", and either sits on a held pump whose "idGasAuthorization" is that id, or, with
// "reservedFor" (a tag), waits in the queue of a free pump: a reservation.
class AuthorizationLedger {
public:
    using Json = nlohmann::ordered_json;

    // Withdrawn: a reservation taken up by an authorization, or dropped.
    enum class State { Reserved, Withdrawn, Authorized, Pumping, Finished };

    struct Entry {
        QString id;   // "authorization", the pump's "idGasAuthorization"
        QString hash; // "authorization_hash"
        QString operationCenterId;
        QString pump;
        QString tag;             // the attendant who holds it; empty when it is not an attendant's
        QString typeTransaction; // "C", "CC" or "PP"
        QString clientLimitId;   // the line that pays; empty for cash
        QString plate;           // the plate confirmed with the line (extra "1"); may be empty
        bool needInvoice = true;
        bool needCoupons = false;
        State state = State::Authorized;
        bool seeded = false; // seeded or adopted, not granted through the endpoint

        // Granted through the endpoint only (empty or zero otherwise; a seeded finished dispense
        // names its working day):
        QString productId;
        QString priceListId;
        QString unitPrice;
        int kind = 0; // 1 full tank, 2 by amount, 3 by litres
        double amount = 0;
        double quantity = 0;
        QString personCustomerId;
        QString vehicleId;
        QString workingDayId;
        QString origin;
        QString createdAt;
        Json extras; // as sent; null when the request had none
        Json body;   // the request body as received; null for seeded ones

        // What the pump showed when the dispense finished; null strings before.
        QString dispensedAmount;
        QString dispensedVolume;
        QString dispensedUnitPrice; // "ppu"
        QString finishedAt;         // "endTime", else the time it was seen finished
        QString nozzle;
        QString authType; // "idGasAuthType": 1 full tank, 2 by amount, 3 by litres

        // The id_transaction of the sales document that billed the dispense; empty until then.
        QString billedBy;
    };

    // Throws seed::Problem.
    void load(const Json& seed, const PumpTable& pumps, const AttendantRoster& roster,
              const CreditLineBook& lines);

    // The first entry with this id, or nullptr.
    const Entry* find(const QString& id) const;
    Entry* find(const QString& id);
    // The authorization with this id held at the pump (not a reservation), or nullptr.
    Entry* on(const QString& operationCenterId, const QString& fp, const QString& id);
    // The reservation waiting at the pump, or nullptr.
    const Entry* reservation(const QString& operationCenterId, const QString& fp) const;
    Entry* reservation(const QString& operationCenterId, const QString& fp);
    bool isHashUsed(const QString& hash) const;
    // The first entry with this hash, or nullptr.
    Entry* withHash(const QString& hash);

    // Every entry, oldest first.
    const std::deque<Entry>& entries() const { return entries_; }

    // A new authorization id, never given before.
    QString nextId();
    // Keeps the entry and returns it. Entries are never removed, so references stay valid.
    Entry& add(Entry entry);
    // Keeps an entry for the dispense a held pump shows without one in the ledger (the demo's
    // traffic, generated forecourts): cash, with invoice, held by the attendant whose user the
    // pump names, and a hash derived from its id.
    Entry& adopt(const QString& operationCenterId, const Json& pump, const AttendantRoster& roster);
    // Copies what the finished pump shows into the entry: amount, volume, price, time, nozzle.
    static void recordFinish(Entry& entry, const Json& pump);
    // Withdraws the pump's reservation once the pump is authorized.
    void withdrawReservation(const QString& operationCenterId, const QString& fp);
    // Generated forecourts have other pumps: their reservations go.
    void dropReservations();

    // Follows the station's pumps: the authorizations they show move to authorized, pumping or
    // finished (keeping what was dispensed). Returns those that finished just now.
    QList<const Entry*> observe(const QString& operationCenterId, const Json& pumps);

    // The authorizations granted through the endpoint, oldest first.
    QList<Entry> granted() const;

    static const char* stateName(State state);

private:
    std::deque<Entry> entries_; // appended only: references stay where they point
    qint64 nextId_ = 100'001;
};
