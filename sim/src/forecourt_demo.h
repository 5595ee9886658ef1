#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// The life of a forecourt for demonstrations: on every step, taken pumps move on one stage
// (authorized -> pumping, with amount and volume growing -> finished -> idle again) and, while
// fewer than a third of the pumps are busy, one more idle pump is authorized for someone.
// Pumps in any other state (blocked, offline, ...) are left alone. A pump changed behind the
// demo's back is simply taken as it is at the next step.
class ForecourtDemo {
public:
    using Json = nlohmann::ordered_json;

    // Advances the station's pumps (a JSON array, changed in place) by one step; people are the
    // User records who take pumps. Returns the numbers of the pumps that changed.
    QStringList advance(Json& pumps, const Json& people);
    // Forgets the dispenses in progress (for another station).
    void reset();

private:
    struct Dispense {
        double targetLitres = 0;
        int finishedSteps = 0;
    };

    bool advancePump(Json& pump);
    void authorize(Json& pump, const Json& person);
    void pour(Json& pump, Dispense& dispense);
    static void release(Json& pump);
    // Starts one idle pump, not among those just changed, when the forecourt is quiet enough;
    // the number of the pump started, or empty.
    QString startOne(Json& pumps, const Json& people, const QStringList& changed);

    QHash<QString, Dispense> dispenses_; // by pump number
    unsigned nextCandidate_ = 0;
    int nextAuthorization_ = 90001;
    int nextKind_ = 0;
};
