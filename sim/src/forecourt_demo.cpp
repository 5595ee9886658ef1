/*
 * Plays the traffic of a forecourt by editing the pumps' JSON records one step at a time. The
 * visible state lives in those records, while a hash keyed by pump number remembers which
 * dispenses are being driven, where they stop and whether they are released afterwards. Each step
 * moves the known dispenses on, forgets those whose pump is gone and then starts at most one new
 * dispense. A record that no longer matches its hash entry wins: the entry is dropped and the pump
 * left alone.
 */
#include "forecourt_demo.h"

#include "seed_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// How the demo's authorizations rotate: by amount, by litres, full tank.
constexpr const char* kKinds[] = {"2", "3", "1"};
// Counted from the step after the finish: the first such step changes nothing, the second releases
// the pump.
constexpr int kFinishedSteps = 2;

bool has(const Json& pump, const char* tstat, const char* pstat) {
    return seed::text(pump, "tstat") == QLatin1String(tstat) &&
           seed::text(pump, "pstat") == QLatin1String(pstat);
}

// The three stages of a dispense, in order: authorized, pumping and finished.
bool isBusy(const Json& pump) {
    return has(pump, "A", "i") || has(pump, "A", "p") || has(pump, "C", "i");
}

// A missing status does not count as idle, hence the separate null test, and neither does a pump
// that still shows a person.
bool isIdle(const Json& pump) {
    return has(pump, "I", "i") && seed::text(pump, "status") != QLatin1String("0") &&
           !seed::text(pump, "status").isNull() &&
           seed::text(pump, "personName").trimmed().isEmpty();
}

double number(const Json& pump, const char* key) {
    return seed::text(pump, key).toDouble();
}

double pricePerLitre(const Json& pump) {
    const double ppu = number(pump, "ppu");
    // The fallback also keeps targetLitres() from dividing by zero when the pump has no usable
    // price.
    return ppu > 0 ? ppu : 800;
}

// What a full tank, an amount or a number of litres comes to, in litres.
double targetLitres(const Json& pump, int serial) {
    const QString kind = seed::text(pump, "idGasAuthType");
    if (kind == QLatin1String("1"))
        return 38 + serial % 4 * 3.5;
    if (kind == QLatin1String("3"))
        return 20 + serial % 3 * 5;
    const double amount = 10000 + serial % 4 * 5000;
    return amount / pricePerLitre(pump);
}

} // namespace

void ForecourtDemo::setIdSource(std::function<QString()> nextId) {
    nextId_ = std::move(nextId);
}

void ForecourtDemo::setTraffic(const QStringList& pumpNumbers) {
    traffic_ = pumpNumbers;
}

// Replaces whatever was remembered for the pump. The pump's record must show this authorization by
// the next step, or advancePump() drops the entry.
void ForecourtDemo::follow(const QString& fp, const QString& authorizationId, const Limit& limit) {
    Dispense dispense;
    dispense.authorizationId = authorizationId;
    dispense.targetLitres = limit.litres;
    dispense.exactAmount = limit.amount;
    dispense.followed = true;
    dispenses_.insert(fp, dispense);
}

// Besides stopping the release, this takes the dispense out of the count in startOne(), so the
// demo may start another one. A pump without an entry is ignored.
void ForecourtDemo::keep(const QString& fp) {
    const auto found = dispenses_.find(fp);
    if (found != dispenses_.end())
        found->followed = true;
}

QStringList ForecourtDemo::advance(Json& pumps, const Json& people) {
    QStringList changed;
    if (!pumps.is_array())
        return changed;
    QStringList present;
    for (Json& pump : pumps) {
        present << seed::text(pump, "fp");
        if (advancePump(pump))
            changed << seed::text(pump, "fp");
    }
    // Runs before startOne(), so dispenses on vanished pumps do not use up its quota.
    for (auto it = dispenses_.begin(); it != dispenses_.end();)
        it = present.contains(it.key()) ? std::next(it) : dispenses_.erase(it);
    const QString started = startOne(pumps, people, changed);
    if (!started.isEmpty())
        changed << started;
    return changed;
}

// The counters and the id source stay too, so numbering carries on and ids from the counter are
// not handed out twice.
void ForecourtDemo::reset() {
    dispenses_.clear();
}

// Returns true only when the record was changed; a finished dispense that is still waiting reports
// nothing.
bool ForecourtDemo::advancePump(Json& pump) {
    const QString fp = seed::text(pump, "fp");
    const auto found = dispenses_.find(fp);
    if (found == dispenses_.end())
        return false;
    if (!isBusy(pump) || seed::text(pump, "idGasAuthorization") != found->authorizationId) {
        dispenses_.erase(found);
        return false;
    }
    Dispense& dispense = *found;
    if (has(pump, "A", "i")) {
        pump["tstat"] = "A";
        pump["pstat"] = "p";
        pour(pump, dispense, /*first=*/true);
    } else if (has(pump, "A", "p")) {
        pour(pump, dispense);
    } else if (!dispense.followed && ++dispense.finishedSteps >= kFinishedSteps) {
        release(pump);
        dispenses_.erase(found);
    } else {
        return false;
    }
    return true;
}

// The pump's number sets its speed: pump 5 adds 6 litres a step, so a target of 18.75 shows 6, 12,
// 18 and then 18.75. Progress is read back from the record's volume, except on the first step,
// when it is still null.
void ForecourtDemo::pour(Json& pump, Dispense& dispense, bool first) {
    const double step = 3.5 + seed::text(pump, "fp").toInt() % 3 * 1.25;
    // Even a small dispense shows pumping once before it finishes.
    const double litres = first ? std::min(step, dispense.targetLitres / 2)
                                : std::min(number(pump, "volume") + step, dispense.targetLitres);
    const bool done = litres >= dispense.targetLitres;
    pump["volume"] = seed::decimal(litres);
    // On the last step a limit by amount shows the amount asked for, since litres times price need
    // not give it back exactly.
    pump["amount"] = seed::decimal(done && dispense.exactAmount ? *dispense.exactAmount
                                                                : litres * pricePerLitre(pump));
    if (done) {
        pump["tstat"] = "C";
        pump["pstat"] = "i";
        pump["endTime"] = seed::now();
        dispense.finishedSteps = 0;
    }
}

// The person may be an empty object but not another JSON type; missing fields then become null and
// the name "Operador".
void ForecourtDemo::authorize(Json& pump, const Json& person) {
    const QString name = seed::text(person, "name");
    const QString lastName = seed::text(person, "last_name");
    const QString fullName = name.isEmpty() ? QStringLiteral("Operador") : name;
    pump["personName"] =
        (lastName.isEmpty() ? fullName : fullName + QLatin1Char(' ') + lastName).toStdString();
    pump["idPerson"] = person.value("id_person", Json());
    pump["idUser"] = person.value("id_user", Json());
    // The counter advances even when ids come from outside, because it also varies targets and
    // people.
    const QString id = nextId_ ? nextId_() : QString::number(nextAuthorization_);
    pump["idGasAuthorization"] = id.toStdString();
    pump["idGasAuthType"] = kKinds[nextKind_++ % int(std::size(kKinds))];
    pump["createdAt"] = seed::now();
    pump["amount"] = nullptr;
    pump["volume"] = nullptr;
    pump["endTime"] = nullptr;
    pump["tstat"] = "A";
    pump["pstat"] = "i";
    Dispense dispense;
    dispense.authorizationId = id;
    // Must come after idGasAuthType is set, as the target depends on it.
    dispense.targetLitres = targetLitres(pump, nextAuthorization_);
    dispenses_.insert(seed::text(pump, "fp"), dispense);
    ++nextAuthorization_;
}

void ForecourtDemo::release(Json& pump) {
    for (const char* key : {"idUser", "idPerson", "idGasAuthorization", "personName", "createdAt",
                            "amount", "volume", "endTime", "idGasAuthType", "transId"})
        pump[key] = nullptr;
    pump["tstat"] = "I";
    pump["pstat"] = "i";
}

// At most a third of the pumps, but at least one, carry the demo's own dispenses: 8 pumps allow 2,
// and 2 pumps allow 1.
QString ForecourtDemo::startOne(Json& pumps, const Json& people, const QStringList& changed) {
    const int count = int(pumps.size());
    if (count == 0)
        return {};
    const int busy = int(std::count_if(dispenses_.begin(), dispenses_.end(),
                                       [](const Dispense& d) { return !d.followed; }));
    if (busy >= std::max(1, count / 3))
        return {};
    for (int tried = 0; tried < count; ++tried) {
        // The position is kept between calls, so the search resumes after the last pump tried and
        // the traffic moves around. Being unsigned, it can wrap without harm to the index.
        Json& pump = pumps[std::size_t(nextCandidate_++ % unsigned(count))];
        const QString fp = seed::text(pump, "fp");
        // A pump that has just been released shows as idle for at least one step.
        if (!isIdle(pump) || changed.contains(fp) || dispenses_.contains(fp) ||
            (!traffic_.isEmpty() && !traffic_.contains(fp)))
            continue;
        const Json none = Json::object();
        const bool anyone = people.is_array() && !people.empty();
        authorize(pump, anyone ? people[std::size_t(nextAuthorization_) % people.size()] : none);
        return fp;
    }
    return {};
}
