/*
 * Keeps the authorizations of the simulated pumps and follows each from reservation or grant to
 * the finished sale. load() takes the seeded ones after checking them against the pumps, roster
 * and credit lines; add() and adopt() append later ones. observe() compares pump records with the
 * entries, moves their state along and copies the sale figures when a delivery ends. Reserved and
 * withdrawn entries are kept apart from those a pump shows: reservation() finds the former by
 * pump, on() the rest by pump and id. Withdrawn entries stay in the ledger, so their ids and
 * hashes remain taken.
 */
#include "authorization_ledger.h"

#include "attendant_roster.h"
#include "credit_line_book.h"
#include "pump_state.h"
#include "pump_table.h"
#include "seed_reader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

using Json = nlohmann::ordered_json;

namespace {

// The members load() passes to seed::shape() for an authorization; a new field read there needs
// its key here too.
constexpr std::array<std::string_view, 10> kSeedKeys{
    "id",          "operationCenter", "pump", "typeTransaction", "idClientLimit", "plate",
    "needInvoice", "needCoupons",     "hash", "reservedFor"};

// Returns a copy, so the result does not depend on how long the table's list lives.
std::optional<Json> pumpOf(const PumpTable& pumps, const QString& station, const QString& fp) {
    for (const Json& pump : pumps.pumps(station)) {
        if (seed::text(pump, "fp") == fp)
            return pump;
    }
    return std::nullopt;
}

// A flag is text, not a JSON boolean: "1" is true, "0" is false, null takes the fallback, and
// anything else, such as "yes", throws.
bool flag(const Json& record, const char* key, bool fallback, const QString& where) {
    const QString value = seed::text(record, key);
    if (value.isNull())
        return fallback;
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        throw seed::Problem{
            where + QStringLiteral(": \"%1\" debe ser \"1\" o \"0\"").arg(QLatin1String(key))};
    return value == QLatin1String("1");
}

// An empty user id means nobody. Without the early return it could match an attendant whose user
// record has no id.
const AttendantRoster::Attendant* attendantWithUser(const AttendantRoster& roster,
                                                    const QString& userId) {
    if (userId.isEmpty())
        return nullptr;
    for (const AttendantRoster::Attendant& attendant : roster.attendants()) {
        if (seed::text(attendant.user, "id_user") == userId)
            return &attendant;
    }
    return nullptr;
}

// An authorization hash in the terminal's form for an authorization that came without one:
// its creation time and eight hexadecimal digits drawn from its id.
QString derivedHash(const QString& createdAt, const QString& id) {
    // A missing or malformed creation time falls back to the current time, so the hash always has
    // a date part.
    QDateTime when = QDateTime::fromString(createdAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime::currentDateTime();
    // The digits depend on the id alone, so the same id gives the same eight each time.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("autorizacion:") + id.toUtf8(), QCryptographicHash::Sha256);
    // toHex() writes lowercase, and eight digits are the first four digest bytes, so the result
    // fits the pattern that load() requires of seeded hashes.
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
           QString::fromLatin1(digest.toHex().left(8));
}

// Anything not in progress counts as Finished, including a pump that holds no authorization, so
// load() and observe() test isHeld() as well. It never yields Reserved or Withdrawn, which exist
// only in the ledger.
AuthorizationLedger::State stateOf(const Json& pump) {
    if (!pump_state::isInProgress(pump))
        return AuthorizationLedger::State::Finished;
    return pump_state::text(pump, "pstat") == QLatin1String("p")
               ? AuthorizationLedger::State::Pumping
               : AuthorizationLedger::State::Authorized;
}

} // namespace

// Entries are appended one at a time after their checks, so the duplicate tests for id, hash and
// reservation compare a record with the ones before it. The first problem stops the load by
// throwing.
void AuthorizationLedger::load(const Json& seed, const PumpTable& pumps,
                               const AttendantRoster& roster, const CreditLineBook& lines) {
    qint64 highest = 0;
    const Json* list = seed::optionalArray(seed, "authorizations");
    // The list test is in the loop condition, so a seed without authorizations runs no iteration
    // and still reaches the update of nextId_.
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const QString where = QStringLiteral("authorizations[%1]").arg(i);
        const Json record = seed::shape((*list)[i], kSeedKeys, where);
        Entry entry;
        entry.seeded = true;
        entry.id = seed::text(record, "id");
        entry.operationCenterId = seed::text(record, "operationCenter");
        entry.pump = seed::text(record, "pump");
        entry.typeTransaction = seed::text(record, "typeTransaction");
        entry.clientLimitId = seed::text(record, "idClientLimit");
        entry.plate = seed::text(record, "plate");
        entry.hash = seed::text(record, "hash");
        // The fallbacks differ: when the seed leaves them out, an invoice is wanted and coupons
        // are not.
        entry.needInvoice = flag(record, "needInvoice", true, where);
        entry.needCoupons = flag(record, "needCoupons", false, where);
        if (entry.id.isEmpty() || find(entry.id))
            throw seed::Problem{where + QStringLiteral(": \"id\" vacío o repetido")};
        static const QRegularExpression hashForm(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"));
        // The pattern also rejects an empty hash, so a seeded entry always has one; derivedHash()
        // is for adopted pumps.
        if (!hashForm.match(entry.hash).hasMatch() || isHashUsed(entry.hash))
            throw seed::Problem{where + QStringLiteral(": \"hash\" debe tener la forma "
                                                       "yyyyMMdd-HHmmss-xxxxxxxx y no repetirse")};
        if (!pumps.hasStation(entry.operationCenterId))
            throw seed::Problem{where + QStringLiteral(": la estación no existe")};
        const std::optional<Json> pump = pumpOf(pumps, entry.operationCenterId, entry.pump);
        if (!pump)
            throw seed::Problem{where + QStringLiteral(": la bomba no existe")};
        const QString company = pumps.companyOf(entry.operationCenterId);

        // "C" is a cash sale and must not name a credit line. "CC" and "PP" must name one of the
        // same kind that belongs to the station's company.
        if (entry.typeTransaction == QLatin1String("C")) {
            if (!entry.clientLimitId.isNull())
                throw seed::Problem{where + QStringLiteral(": una venta de contado no lleva "
                                                           "\"idClientLimit\"")};
        } else if (entry.typeTransaction == QLatin1String("CC") ||
                   entry.typeTransaction == QLatin1String("PP")) {
            const CreditLineBook::Line* line = lines.line(entry.clientLimitId);
            if (!line || line->kind != entry.typeTransaction || line->companyId() != company)
                throw seed::Problem{where + QStringLiteral(": la línea \"%1\" no existe para "
                                                           "ese tipo y esa empresa")
                                                .arg(entry.clientLimitId)};
        } else {
            throw seed::Problem{where + QStringLiteral(": \"typeTransaction\" debe ser \"C\", "
                                                       "\"CC\" o \"PP\"")};
        }

        const QString reservedFor = seed::text(record, "reservedFor");
        // reservedFor decides which of two checks applies: a reservation needs a free pump, while
        // any other entry must already be showing on its pump.
        if (!reservedFor.isNull()) {
            const AttendantRoster::Attendant* attendant = roster.withTag(reservedFor);
            if (!attendant || attendant->companyId != company)
                throw seed::Problem{where + QStringLiteral(": \"reservedFor\" debe ser el TAG de "
                                                           "un pistero de la empresa")};
            // Keeps at most one open reservation per pump among the seeded entries, which is why
            // reservation() can return the first match.
            if (pump_state::isHeld(*pump) || reservation(entry.operationCenterId, entry.pump))
                throw seed::Problem{where + QStringLiteral(": una reserva necesita una bomba "
                                                           "libre y sin otra reserva")};
            entry.tag = reservedFor;
            entry.state = State::Reserved;
        } else {
            // Pump and entry must agree on the id because observe() later finds the entry by the
            // id the pump reports.
            if (!pump_state::isHeld(*pump) ||
                pump_state::text(*pump, "idGasAuthorization") != entry.id)
                throw seed::Problem{where + QStringLiteral(": la bomba %1 no muestra la "
                                                           "autorización %2")
                                                .arg(entry.pump, entry.id)};
            const AttendantRoster::Attendant* holder =
                attendantWithUser(roster, pump_state::text(*pump, "idUser"));
            // A pump whose user matches no attendant is accepted; the entry then has a null tag.
            entry.tag = holder ? holder->tag : QString();
            entry.state = stateOf(*pump);
            entry.productId = pump_state::text(*pump, "idProduct");
            entry.createdAt = pump_state::text(*pump, "createdAt");
            // A sale already over at load is recorded here, because observe() records only a
            // change to Finished and would not see one.
            if (entry.state == State::Finished)
                recordFinish(entry, *pump);
        }
        // toLongLong() gives 0 for an id that is not a number, so such ids do not move the
        // counter. Ids "41", "A7" and "12" give a highest of 41, and new ids start at 42 unless
        // nextId_ was already higher.
        highest = std::max(highest, entry.id.toLongLong());
        entries_.push_back(std::move(entry));
    }
    nextId_ = std::max<qint64>(nextId_, highest + 1);
}

const AuthorizationLedger::Entry* AuthorizationLedger::find(const QString& id) const {
    // The cast only reuses the search below, which changes nothing, and the result is const again
    // on return.
    return const_cast<AuthorizationLedger*>(this)->find(id);
}

AuthorizationLedger::Entry* AuthorizationLedger::find(const QString& id) {
    if (id.isEmpty())
        return nullptr;
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return found != entries_.end() ? &*found : nullptr;
}

// Finds the entry a pump is showing, by station, pump and id together. Reserved and withdrawn
// entries are skipped, so a pump record cannot bring a withdrawn reservation back to life.
AuthorizationLedger::Entry* AuthorizationLedger::on(const QString& operationCenterId,
                                                    const QString& fp, const QString& id) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.state != State::Reserved && e.state != State::Withdrawn && e.id == id &&
               e.operationCenterId == operationCenterId && e.pump == fp;
    });
    return found != entries_.end() ? &*found : nullptr;
}

const AuthorizationLedger::Entry* AuthorizationLedger::reservation(const QString& operationCenterId,
                                                                   const QString& fp) const {
    return const_cast<AuthorizationLedger*>(this)->reservation(operationCenterId, fp);
}

// Skips entries in any state but Reserved, so a withdrawn reservation no longer blocks the pump.
AuthorizationLedger::Entry* AuthorizationLedger::reservation(const QString& operationCenterId,
                                                             const QString& fp) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.state == State::Reserved && e.operationCenterId == operationCenterId &&
               e.pump == fp;
    });
    return found != entries_.end() ? &*found : nullptr;
}

// Searches entries in every state, so a hash stays used after its sale ends or its reservation is
// withdrawn. An empty hash never counts as used.
bool AuthorizationLedger::isHashUsed(const QString& hash) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !hash.isEmpty() && e.hash == hash; });
}

AuthorizationLedger::Entry* AuthorizationLedger::withHash(const QString& hash) {
    if (hash.isEmpty())
        return nullptr;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.hash == hash; });
    return found != entries_.end() ? &*found : nullptr;
}

// Skips ids already in the ledger: with nextId_ at 42 and "42" taken, it returns "43" and leaves
// the counter at 44. The id is used up even if the caller adds no entry.
QString AuthorizationLedger::nextId() {
    while (find(QString::number(nextId_)))
        ++nextId_;
    return QString::number(nextId_++);
}

// The reference is to the stored entry, so changes made through it are changes to the ledger.
AuthorizationLedger::Entry& AuthorizationLedger::add(Entry entry) {
    entries_.push_back(std::move(entry));
    return entries_.back();
}

// Makes an entry for an authorization that a pump shows but the ledger lacks. It is entered as a
// cash sale with invoice, without a credit line. Marking it seeded keeps it out of granted().
AuthorizationLedger::Entry& AuthorizationLedger::adopt(const QString& operationCenterId,
                                                       const Json& pump,
                                                       const AttendantRoster& roster) {
    const QString id = pump_state::text(pump, "idGasAuthorization");
    Entry adopted;
    adopted.seeded = true;
    // Settled before derivedHash() is called, since the hash digits are drawn from the id.
    adopted.id = id.isEmpty() ? nextId() : id;
    adopted.operationCenterId = operationCenterId;
    adopted.pump = pump_state::text(pump, "fp");
    adopted.typeTransaction = QStringLiteral("C");
    adopted.needInvoice = true;
    adopted.productId = pump_state::text(pump, "idProduct");
    adopted.createdAt = pump_state::text(pump, "createdAt");
    adopted.hash = derivedHash(adopted.createdAt, adopted.id);
    if (const AttendantRoster::Attendant* holder =
            attendantWithUser(roster, pump_state::text(pump, "idUser")))
        adopted.tag = holder->tag;
    // A pump in progress starts as Authorized whether or not fuel is flowing; observe() is what
    // tells Pumping apart.
    adopted.state = pump_state::isInProgress(pump) ? State::Authorized : State::Finished;
    if (adopted.state == State::Finished)
        recordFinish(adopted, pump);
    return add(std::move(adopted));
}

// Copies the figures into the entry, so they survive whatever the pump shows next. A pump without
// an end time gets the current time.
void AuthorizationLedger::recordFinish(Entry& entry, const Json& pump) {
    entry.dispensedAmount = pump_state::text(pump, "amount");
    entry.dispensedVolume = pump_state::text(pump, "volume");
    entry.dispensedUnitPrice = pump_state::text(pump, "ppu");
    const QString endTime = pump_state::text(pump, "endTime");
    entry.finishedAt = endTime.isEmpty() ? QString::fromStdString(seed::now()) : endTime;
    entry.nozzle = pump_state::text(pump, "nozzle");
    entry.authType = pump_state::text(pump, "idGasAuthType");
}

// Does nothing when the pump has no reservation. The entry is marked, not erased, so its id cannot
// be handed out again by nextId().
void AuthorizationLedger::withdrawReservation(const QString& operationCenterId, const QString& fp) {
    if (Entry* reserved = reservation(operationCenterId, fp))
        reserved->state = State::Withdrawn;
}

void AuthorizationLedger::dropReservations() {
    for (Entry& entry : entries_) {
        if (entry.state == State::Reserved)
            entry.state = State::Withdrawn;
    }
}

// Brings entries up to date with a station's pump records and returns those that finished in this
// call. The pointers lead to the ledger's own entries, not to copies.
QList<const AuthorizationLedger::Entry*>
AuthorizationLedger::observe(const QString& operationCenterId, const Json& pumps) {
    QList<const Entry*> finished;
    for (const Json& pump : pumps) {
        Entry* entry = on(operationCenterId, pump_state::text(pump, "fp"),
                          pump_state::text(pump, "idGasAuthorization"));
        // A pump that is free or shows an unknown authorization is passed over, so an entry keeps
        // its last state after the pump has let go of it.
        if (!entry || !pump_state::isHeld(pump))
            continue;
        const State now = stateOf(pump);
        // Compares with the state before this call, so a finish is reported once: a pump seen as
        // pumping and then finished twice is returned by the second call and not by the third.
        if (now == State::Finished && entry->state != State::Finished) {
            recordFinish(*entry, pump);
            finished << entry;
        }
        // Must come after the comparison above, which needs the old state.
        entry->state = now;
    }
    return finished;
}

// Returns copies in the order they were added, leaving out entries marked seeded, as load() and
// adopt() do. Reservations and withdrawn entries are included if they were not seeded.
QList<AuthorizationLedger::Entry> AuthorizationLedger::granted() const {
    QList<Entry> list;
    for (const Entry& entry : entries_) {
        if (!entry.seeded)
            list << entry;
    }
    return list;
}

const char* AuthorizationLedger::stateName(State state) {
    // There is no default case, so a compiler can warn when a State is added without a name. The
    // empty string after the switch covers values outside the enumeration.
    switch (state) {
    case State::Reserved:
        return "reservada";
    case State::Withdrawn:
        return "retirada";
    case State::Authorized:
        return "autorizada";
    case State::Pumping:
        return "despachando";
    case State::Finished:
        return "terminada";
    }
    return "";
}
