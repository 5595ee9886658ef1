#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The life of one station's forecourt for demonstrations. On every step the dispenses the demo
// knows move on one stage (authorized -> pumping, with amount and volume growing -> finished)
// and, while fewer than a third of the pumps carry a dispense of the demo's own, one more idle
// pump is authorized for someone. The demo's own dispenses are released (idle again) a couple of
// steps after they finish; dispenses it follows for the terminal stay finished, waiting for
// their document.
//
// Pumps the demo knows nothing about (seeded in the middle of a dispense, blocked, offline, ...)
// are left exactly as they are, so a station can keep fixed scenarios beside its live traffic. A
// pump changed behind the demo's back (another authorization on it) is forgotten.
class ForecourtDemo {
public:
    using Json = nlohmann::ordered_json;

    // Where a followed dispense stops.
    struct Limit {
        double litres = 0;
        // For a limit by amount: the exact amount shown when it stops (the pump cuts there).
        std::optional<double> amount;
    };

    // Where the ids of the demo's own authorizations come from (by default a counter from
    // 90001), so they can share the station's numbering.
    void setIdSource(std::function<QString()> nextId);
    // The idle pumps the demo may start dispenses on by itself; empty: any idle pump.
    void setTraffic(const QStringList& pumpNumbers);
    // Carries on the dispense authorizationId just authorized on pump fp (by the terminal): it
    // goes pumping at the next step and finishes at its limit.
    void follow(const QString& fp, const QString& authorizationId, const Limit& limit);
    // The terminal took the dispense at pump fp for billing: if it is one of the demo's own, it
    // is no longer released but stays finished, like the terminal's.
    void keep(const QString& fp);

    // Advances the station's pumps (a JSON array, changed in place) by one step; people are the
    // User records who take pumps. Returns the numbers of the pumps that changed.
    QStringList advance(Json& pumps, const Json& people);
    // Forgets the dispenses in progress; the traffic stays.
    void reset();

private:
    struct Dispense {
        QString authorizationId;
        double targetLitres = 0;
        std::optional<double> exactAmount;
        bool followed = false; // the terminal's: it stays finished
        int finishedSteps = 0;
    };

    bool advancePump(Json& pump);
    void authorize(Json& pump, const Json& person);
    // One step of fuel; the first step of a dispense never finishes it.
    void pour(Json& pump, Dispense& dispense, bool first = false);
    static void release(Json& pump);
    // Starts one idle pump, not among those just changed, when the forecourt is quiet enough;
    // the number of the pump started, or empty.
    QString startOne(Json& pumps, const Json& people, const QStringList& changed);

    QHash<QString, Dispense> dispenses_; // by pump number
    std::function<QString()> nextId_;
    QStringList traffic_;
    unsigned nextCandidate_ = 0;
    int nextAuthorization_ = 90001; // also the serial that varies targets and people
    int nextKind_ = 0;
};
