/*
 * Keeps all working days, open and closed, in one list and finds them by scanning it. load() fills
 * the list from the roster and sets the next free id; after that open() appends a day,
 * setExpected() changes the cash it should hold, and close() marks it closed without removing it.
 * An attendant's current day is the first one with that tag that is not closed. assess() only
 * words a verdict: close() does not consult it, so the caller has to assess before closing.
 */
#include "working_day_ledger.h"

#include "money.h"
#include "record_keys.h"
#include "seed_reader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using Json = nlohmann::ordered_json;

namespace {

// The sign picks the word and the amount is shown without it: 95,000 cents declared against
// 100,000 expected gives -5,000, a "faltante" of 5,000 cents. Zero would read as "sobrante", so
// assess() handles equality before calling this.
QString differenceText(qint64 declaredCents, qint64 expectedCents) {
    const qint64 difference = declaredCents - expectedCents;
    return QStringLiteral("Hay un %1 de %2: declaró %3 y se esperaban %4.")
        .arg(difference < 0 ? QStringLiteral("faltante") : QStringLiteral("sobrante"),
             money::colones(difference < 0 ? -difference : difference),
             money::colones(declaredCents), money::colones(expectedCents));
}

} // namespace

void WorkingDayLedger::load(const Json& seed, const AttendantRoster& roster) {
    qint64 highestId = 0;
    for (const AttendantRoster::Attendant& attendant : roster.attendants()) {
        if (!attendant.working)
            continue;
        const QString where = QStringLiteral("attendants (TAG %1).working").arg(attendant.tag);
        Day day;
        day.id = seed::text(*attendant.working, "id_working_day");
        if (day.id.isEmpty())
            throw seed::Problem{where + QStringLiteral(": falta \"id_working_day\"")};
        // Ids must be unique, because day() and the expectedCash lookup below both stop at the
        // first match.
        if (this->day(day.id))
            throw seed::Problem{where + QStringLiteral(": el turno %1 está repetido").arg(day.id)};
        day.tag = attendant.tag;
        day.companyId = attendant.companyId;
        day.operationCenterId = attendant.operationCenterId;
        day.record = *attendant.working;
        // toLongLong gives 0 for an id that is not a number, so such an id is kept but does not
        // affect the numbering.
        highestId = std::max(highestId, day.id.toLongLong());
        days_.push_back(std::move(day));
    }
    // New ids start above the highest seeded one: after "7" and "12" the next is 13, and with no
    // seeded days it is 1.
    nextId_ = highestId + 1;

    const Json* expected = seed::optionalObject(seed, "expectedCash");
    if (!expected)
        return;
    // Runs after the days are in the list, since each key must name one of them. An unknown id or
    // an amount that is not parseable text stops the load with a Problem naming the entry.
    for (auto it = expected->begin(); it != expected->end(); ++it) {
        const QString where = QStringLiteral("expectedCash.%1").arg(seed::qs(it.key()));
        const auto found = std::find_if(days_.begin(), days_.end(),
                                        [&](const Day& d) { return d.id == seed::qs(it.key()); });
        if (found == days_.end())
            throw seed::Problem{where + QStringLiteral(": el turno no existe")};
        const std::optional<qint64> cents =
            it->is_string() ? money::parseCents(seed::qs(it->get<std::string>())) : std::nullopt;
        if (!cents)
            throw seed::Problem{where + QStringLiteral(": debe ser un monto en texto")};
        found->expectedCents = *cents;
    }
}

const WorkingDayLedger::Day* WorkingDayLedger::openDayOf(const QString& tag) const {
    const auto found = std::find_if(days_.begin(), days_.end(),
                                    [&](const Day& d) { return !d.closed && d.tag == tag; });
    return found != days_.end() ? &*found : nullptr;
}

// The cast is sound because this method is not const, so the days it reaches are not const either.
// It lets both lookups share one search.
WorkingDayLedger::Day* WorkingDayLedger::openDay(const QString& tag) {
    return const_cast<Day*>(std::as_const(*this).openDayOf(tag));
}

const WorkingDayLedger::Day* WorkingDayLedger::day(const QString& workingDayId) const {
    const auto found = std::find_if(days_.begin(), days_.end(),
                                    [&](const Day& d) { return d.id == workingDayId; });
    return found != days_.end() ? &*found : nullptr;
}

// The attendant must have no open day. The assertion checks this only in builds with assertions
// enabled, and with two open days openDayOf would keep returning the earlier one.
const WorkingDayLedger::Day& WorkingDayLedger::open(const AttendantRoster::Attendant& attendant,
                                                    const QString& scheduleId, qint64 openingCents,
                                                    const Json& count) {
    Q_ASSERT(!openDayOf(attendant.tag));
    Day day;
    day.id = QString::number(nextId_++);
    day.tag = attendant.tag;
    day.companyId = attendant.companyId;
    day.operationCenterId = attendant.operationCenterId;
    day.record = Json::object();
    // Every key of the record is present from the start, null until something sets it. The
    // assignments below replace the values without moving keys that are already there.
    for (const std::string_view key : record_keys::work)
        day.record[std::string(key)] = nullptr;
    day.record["id_working_day"] = day.id.toStdString();
    day.record["id_schedule"] = scheduleId.toStdString();
    day.record["start_date"] = seed::now();
    day.record["status"] = "1";
    day.openingCents = openingCents;
    day.openingCount = count;
    day.expectedCents = openingCents;
    days_.push_back(std::move(day));
    return days_.back();
}

// Replaces the expected cash, opening amount included, rather than adding to it. Closed days are
// out of reach, since openDay skips them.
bool WorkingDayLedger::setExpected(const QString& tag, qint64 cents) {
    Day* day = openDay(tag);
    if (!day)
        return false;
    day->expectedCents = cents;
    return true;
}

WorkingDayLedger::Assessment WorkingDayLedger::assess(const Day& day, qint64 declaredCents) {
    const qint64 difference = declaredCents - day.expectedCents;
    if (difference == 0)
        return {"SUCCESS", QStringLiteral("El monto declarado de %1 coincide con el esperado.")
                               .arg(money::colones(declaredCents))};
    const QString text = differenceText(declaredCents, day.expectedCents);
    // The limit itself still counts as tolerable: with 2,000,000 cents expected, 1,500,000
    // declared gives "CONTINUE" and 1,499,999 gives "NOCONTINUE".
    if (std::abs(difference) <= kToleranceCents)
        return {"CONTINUE", text + QStringLiteral(" ¿Desea continuar con el cierre de turno?")};
    return {"NOCONTINUE",
            text + QStringLiteral(" La diferencia supera el máximo permitido de %1; revise su "
                                  "conteo.")
                       .arg(money::colones(kToleranceCents))};
}

const WorkingDayLedger::Day* WorkingDayLedger::close(const QString& tag, qint64 declaredCents,
                                                     const Json& count) {
    Day* day = openDay(tag);
    if (!day)
        return nullptr;
    // From here openDayOf no longer finds the day, so a second close returns nullptr and the
    // attendant can open a new one, while day() still finds this one by id.
    day->closed = true;
    day->closingCents = declaredCents;
    day->closingCount = count;
    day->record["end_date"] = seed::now();
    day->record["status"] = "0";
    return day;
}
