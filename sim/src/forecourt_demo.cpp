#include "forecourt_demo.h"

#include "seed_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// How the demo's authorizations rotate: by amount, by litres, full tank.
constexpr const char* kKinds[] = {"2", "3", "1"};
constexpr int kFinishedSteps = 2;

bool has(const Json& pump, const char* tstat, const char* pstat) {
    return seed::text(pump, "tstat") == QLatin1String(tstat) &&
           seed::text(pump, "pstat") == QLatin1String(pstat);
}

bool isBusy(const Json& pump) {
    return has(pump, "A", "i") || has(pump, "A", "p") || has(pump, "C", "i");
}

bool isIdle(const Json& pump) {
    return has(pump, "I", "i") && seed::text(pump, "status") != QLatin1String("0") &&
           !seed::text(pump, "status").isNull();
}

double number(const Json& pump, const char* key) {
    return seed::text(pump, key).toDouble();
}

double pricePerLitre(const Json& pump) {
    const double ppu = number(pump, "ppu");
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

QStringList ForecourtDemo::advance(Json& pumps, const Json& people) {
    QStringList changed;
    if (!pumps.is_array())
        return changed;
    for (Json& pump : pumps) {
        if (advancePump(pump))
            changed << seed::text(pump, "fp");
    }
    const QString started = startOne(pumps, people, changed);
    if (!started.isEmpty())
        changed << started;
    return changed;
}

void ForecourtDemo::reset() {
    dispenses_.clear();
}

bool ForecourtDemo::advancePump(Json& pump) {
    const QString fp = seed::text(pump, "fp");
    if (!isBusy(pump)) {
        dispenses_.remove(fp);
        return false;
    }
    Dispense& dispense = dispenses_[fp];
    if (has(pump, "A", "i")) {
        dispense.targetLitres = targetLitres(pump, nextAuthorization_);
        pump["tstat"] = "A";
        pump["pstat"] = "p";
        pour(pump, dispense);
    } else if (has(pump, "A", "p")) {
        if (dispense.targetLitres <= 0)
            dispense.targetLitres = number(pump, "volume") + 12;
        pour(pump, dispense);
    } else if (++dispense.finishedSteps >= kFinishedSteps) {
        release(pump);
        dispenses_.remove(fp);
    } else {
        return false;
    }
    return true;
}

void ForecourtDemo::pour(Json& pump, Dispense& dispense) {
    const double step = 3.5 + seed::text(pump, "fp").toInt() % 3 * 1.25;
    const double litres = std::min(number(pump, "volume") + step, dispense.targetLitres);
    pump["volume"] = seed::decimal(litres);
    pump["amount"] = seed::decimal(litres * pricePerLitre(pump));
    if (litres >= dispense.targetLitres) {
        pump["tstat"] = "C";
        pump["pstat"] = "i";
        pump["endTime"] = seed::now();
        dispense.finishedSteps = 0;
    }
}

void ForecourtDemo::authorize(Json& pump, const Json& person) {
    const QString name = seed::text(person, "name");
    const QString lastName = seed::text(person, "last_name");
    const QString fullName = name.isEmpty() ? QStringLiteral("Operador") : name;
    pump["personName"] =
        (lastName.isEmpty() ? fullName : fullName + QLatin1Char(' ') + lastName).toStdString();
    pump["idPerson"] = person.value("id_person", Json());
    pump["idUser"] = person.value("id_user", Json());
    pump["idGasAuthorization"] = std::to_string(nextAuthorization_++);
    pump["idGasAuthType"] = kKinds[nextKind_++ % int(std::size(kKinds))];
    pump["createdAt"] = seed::now();
    pump["amount"] = nullptr;
    pump["volume"] = nullptr;
    pump["endTime"] = nullptr;
    pump["tstat"] = "A";
    pump["pstat"] = "i";
}

void ForecourtDemo::release(Json& pump) {
    for (const char* key : {"idUser", "idPerson", "idGasAuthorization", "personName", "createdAt",
                            "amount", "volume", "endTime", "idGasAuthType", "transId"})
        pump[key] = nullptr;
    pump["tstat"] = "I";
    pump["pstat"] = "i";
}

QString ForecourtDemo::startOne(Json& pumps, const Json& people, const QStringList& changed) {
    const int count = int(pumps.size());
    if (count == 0)
        return {};
    const int busy = int(std::count_if(pumps.begin(), pumps.end(), isBusy));
    if (busy >= std::max(1, count / 3))
        return {};
    for (int tried = 0; tried < count; ++tried) {
        Json& pump = pumps[std::size_t(nextCandidate_++ % unsigned(count))];
        // A pump that has just been released shows as idle for at least one step.
        if (!isIdle(pump) || changed.contains(seed::text(pump, "fp")))
            continue;
        const Json none = Json::object();
        const bool anyone = people.is_array() && !people.empty();
        authorize(pump, anyone ? people[std::size_t(nextAuthorization_) % people.size()] : none);
        return seed::text(pump, "fp");
    }
    return {};
}
