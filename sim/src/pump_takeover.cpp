/*
 * Decides whether an attendant may take, continue or invoice a pump, and builds the terminal's
 * answer. The public calls first resolve the pump through findPump, then check the shift, then
 * split on the pump's situation: held pumps go to answerHeld, reserved ones to answerReserved, and
 * the answers carrying dispense data are built by dispenseReply. A dispense lives in two places,
 * the pump's record in the pump table and its ledger entry, and a take-over has to move both.
 * Outcome tells the caller what changed besides the reply.
 */
#include "pump_takeover.h"

#include "credit_line_book.h"
#include "money.h"
#include "pump_catalogue.h"
#include "pump_state.h"
#include "pump_table.h"
#include "seed_reader.h"
#include "sim_state.h"
#include "working_day_ledger.h"

using Json = nlohmann::ordered_json;
using Entry = AuthorizationLedger::Entry;

namespace {

// ordered_json keeps insertion order, so status and msg come first in each reply built on this.
Json envelope(const char* status, const QString& msg) {
    Json reply = Json::object();
    reply["status"] = status;
    reply["msg"] = msg.toStdString();
    return reply;
}

// "₡24,857.50" for a pump's amount text, or the text as it is when it is not an amount.
QString shownAmount(const QString& amount) {
    const std::optional<qint64> cents = money::parseCents(amount);
    return cents ? money::colones(*cents) : amount;
}

} // namespace

// Only a reference is kept, so the state must outlive this object.
PumpTakeover::PumpTakeover(SimState& state) : state_(state) {}

// Without a first name "Operador" stands in, so a user with neither name is still shown as
// something. A take-over writes this text as the pump's personName and isOwn compares against it,
// so both must keep using the same format.
QString PumpTakeover::fullName(const Json& user) {
    const QString name = seed::text(user, "name");
    const QString lastName = seed::text(user, "last_name");
    const QString first = name.isEmpty() ? QStringLiteral("Operador") : name;
    return lastName.isEmpty() ? first : first + QLatin1Char(' ') + lastName;
}

// The result is a copy: later updates to the pump table do not show in it, and changing it does
// not change the station. Callers that update a pump must fetch it again.
std::optional<Json> PumpTakeover::pumpOf(const SimState& state, const QString& operationCenterId,
                                         const QString& fp) {
    for (const Json& pump : state.pumps().pumps(operationCenterId)) {
        if (pump_state::text(pump, "fp") == fp)
            return pump;
    }
    return std::nullopt;
}

// The day is looked up by the attendant's tag. Callers test the result with isNull, so permission
// has to be returned as a null string, not as an empty literal.
QString PumpTakeover::shiftRefusal(const SimState& state, const Attendant& attendant,
                                   const QString& operationCenterId, bool currentShift) {
    const WorkingDayLedger::Day* day = state.workingDays().openDayOf(attendant.tag);
    if (!day)
        return QStringLiteral("No tiene un turno abierto; abra su turno para continuar");
    // Without currentShift any open day will do, whichever shift it was opened in.
    if (!currentShift)
        return {};
    const QString current =
        seed::text(state.attendants().currentSchedule(operationCenterId), "id_schedule");
    if (seed::text(day->record, "id_schedule") != current)
        return QStringLiteral("Su turno abierto no es el turno actual de la estación; "
                              "ciérrelo para continuar");
    return {};
}

// The first matching reason wins, so a pump that is both blocked and reserved is reported as
// blocked.
QString PumpTakeover::availabilityRefusal(const SimState& state, const Attendant& attendant,
                                          const QString& operationCenterId, const Json& pump) {
    const QString fp = pump_state::text(pump, "fp");
    if (pump_state::isBlocked(pump))
        return QStringLiteral("La bomba %1 está bloqueada").arg(fp);
    if (pump_state::isOffline(pump))
        return QStringLiteral("La bomba %1 no responde; revise el dispensador").arg(fp);
    if (pump_state::isHeld(pump) || !pump_state::lettersAllowAuthorizing(pump))
        return QStringLiteral("La bomba %1 no está disponible").arg(fp);
    // A reservation under the attendant's own tag is no obstacle. An owner missing from the roster
    // is shown by tag.
    const Entry* reserved = state.authorizations().reservation(operationCenterId, fp);
    if (reserved && reserved->tag != attendant.tag) {
        const AttendantRoster::Attendant* owner = state.attendants().withTag(reserved->tag);
        return QStringLiteral("La bomba %1 está reservada para %2")
            .arg(fp, owner ? fullName(owner->user) : reserved->tag);
    }
    return {};
}

// The returned value is the refusal, so nullopt means success, and only then is *pump written.
std::optional<ScriptedReply> PumpTakeover::findPump(const Attendant& attendant,
                                                    const QString& companyId,
                                                    const QString& operationCenterId,
                                                    const QString& fp, Json* pump) const {
    // A station of another company gets the same answer as one that does not exist. This test also
    // comes before the attendant's own company is compared.
    if (!state_.pumps().hasStation(operationCenterId) ||
        state_.pumps().companyOf(operationCenterId) != companyId)
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    if (attendant.companyId != companyId)
        return ScriptedReply::refusal(
            QStringLiteral("Su TAG no pertenece a la empresa de esta estación"));
    std::optional<Json> found = pumpOf(state_, operationCenterId, fp);
    if (!found)
        return ScriptedReply::refusal(
            QStringLiteral("La bomba %1 no existe en la estación").arg(fp));
    *pump = std::move(*found);
    return std::nullopt;
}

// Looks up by station, pump number and the authorization id the pump shows. Since a miss adopts an
// entry, even a validation that ends in a refusal or a "CONFIRM" can add to the ledger. The
// reference lets callers change the entry in place.
Entry& PumpTakeover::holding(const QString& operationCenterId, const Json& pump) {
    const QString fp = pump_state::text(pump, "fp");
    const QString id = pump_state::text(pump, "idGasAuthorization");
    AuthorizationLedger& ledger = state_.authorizations();
    if (Entry* entry = ledger.on(operationCenterId, fp, id))
        return *entry;
    return ledger.adopt(operationCenterId, pump, state_.attendants());
}

// The user id decides whenever the pump has one, even if the names match. Only a pump without it
// falls back to comparing names, where two attendants with the same full name both count as owner.
bool PumpTakeover::isOwn(const Attendant& attendant, const Json& pump) const {
    const QString userId = pump_state::text(pump, "idUser");
    if (!userId.isEmpty())
        return userId == seed::text(attendant.user, "id_user");
    return pump_state::text(pump, "personName").trimmed() == fullName(attendant.user);
}

// Only the exact text "1" allows it; a missing or different value means no.
bool PumpTakeover::companyAllowsTakingOver(const QString& operationCenterId) const {
    const Json company = state_.company(state_.pumps().companyOf(operationCenterId));
    return seed::text(company, "can_take_authorization") == QLatin1String("1");
}

// Builds the full answer around an entry that may be null. Without one, the authorization keys are
// still present but null, while "authorization_customer" appears only when the entry's client
// limit leads to a credit line.
ScriptedReply PumpTakeover::dispenseReply(const char* status, const QString& msg,
                                          const Entry* entry, const QString& operationCenterId,
                                          const Json& pump, bool offerInvoiceChange) const {
    Json reply = envelope(status, msg);
    // Empty texts go out as null rather than "".
    const auto text = [](const QString& value) {
        return value.isEmpty() ? Json() : Json(value.toStdString());
    };
    reply["authorization"] = entry ? text(entry->id) : Json();
    reply["authorization_hash"] = entry ? text(entry->hash) : Json();
    reply["type_transaction"] = entry ? text(entry->typeTransaction) : Json();
    reply["id_client_limit"] = entry ? text(entry->clientLimitId) : Json();
    const CreditLineBook::Line* line =
        entry ? state_.creditLines().line(entry->clientLimitId) : nullptr;
    if (line)
        reply["authorization_customer"] =
            state_.creditLines().authorizationCustomer(*line, entry->plate);

    // The authorization's own product and price list take precedence; the pump's product and the
    // station's list fill in when it names none, or when there is no entry.
    const QString productId = entry && !entry->productId.isEmpty()
                                  ? entry->productId
                                  : pump_state::text(pump, "idProduct");
    const QString priceList =
        entry && !entry->priceListId.isEmpty()
            ? entry->priceListId
            : seed::text(state_.operationCenter(operationCenterId), "id_price_list");
    // A product not found under the chosen price list is looked up again without a list, so the
    // terminal still gets the product. It is null only when both lookups fail.
    std::optional<Json> product = state_.pumpCatalogue().product(productId, priceList);
    if (!product)
        product = state_.pumpCatalogue().product(productId, QString());
    if (product)
        (*product)["id_operation_center"] = operationCenterId.toStdString();
    reply["product"] = product ? *product : Json();
    reply["pump_data"] = pump;
    reply["requiredInvoice"] = offerInvoiceChange ? "0" : "1";
    return ScriptedReply::object(reply);
}

// Runs continue's held and reserved paths with force off, so no dispense or reservation changes
// hands here.
PumpTakeover::Outcome PumpTakeover::validate(const Attendant& attendant, const QString& companyId,
                                             const QString& operationCenterId, const QString& fp) {
    Json pump;
    if (std::optional<ScriptedReply> refusal =
            findPump(attendant, companyId, operationCenterId, fp, &pump))
        return {*refusal};
    // Held pumps must branch off before availabilityRefusal, which would turn them all away as
    // unavailable, the attendant's own included.
    if (pump_state::isHeld(pump))
        return answerHeld(attendant, operationCenterId, pump, false);

    const QString shift = shiftRefusal(state_, attendant, operationCenterId, true);
    if (!shift.isNull())
        return {ScriptedReply::refusal(shift)};
    // Another attendant's reservation can lead to a "CONFIRM" only on a pump that responds and is
    // not blocked. Otherwise it falls through to availabilityRefusal, which names the block or the
    // lost connection first.
    const Entry* reserved = state_.authorizations().reservation(operationCenterId, fp);
    if (reserved && reserved->tag != attendant.tag && !pump_state::isBlocked(pump) &&
        !pump_state::isOffline(pump))
        return answerReserved(attendant, operationCenterId, pump, false);
    const QString unavailable = availabilityRefusal(state_, attendant, operationCenterId, pump);
    if (!unavailable.isNull())
        return {ScriptedReply::refusal(unavailable)};
    // Here the reservation is either absent or the attendant's own, so its keys are null or
    // theirs.
    return {dispenseReply("SUCCESS", QStringLiteral("Bomba %1 disponible").arg(fp), reserved,
                          operationCenterId, pump)};
}

// A held dispense goes before a reservation: while the pump is held, the reservation is not looked
// at.
PumpTakeover::Outcome PumpTakeover::resume(const Attendant& attendant, const QString& companyId,
                                           const QString& operationCenterId, const QString& fp,
                                           bool force) {
    Json pump;
    if (std::optional<ScriptedReply> refusal =
            findPump(attendant, companyId, operationCenterId, fp, &pump))
        return {*refusal};
    if (pump_state::isHeld(pump))
        return answerHeld(attendant, operationCenterId, pump, force);
    // Reservations need a day in the current shift, whereas answerHeld accepts any open day, so a
    // dispense can still be finished after the shift has changed.
    if (state_.authorizations().reservation(operationCenterId, fp)) {
        const QString shift = shiftRefusal(state_, attendant, operationCenterId, true);
        if (!shift.isNull())
            return {ScriptedReply::refusal(shift)};
        return answerReserved(attendant, operationCenterId, pump, force);
    }
    return {ScriptedReply::refusal(
        QStringLiteral("La bomba %1 no tiene un despacho pendiente").arg(fp))};
}

// The pump must have a reservation: it is dereferenced unchecked, and both callers have looked it
// up beforehand.
PumpTakeover::Outcome PumpTakeover::answerReserved(const Attendant& attendant,
                                                   const QString& operationCenterId,
                                                   const Json& pump, bool force) {
    const QString fp = pump_state::text(pump, "fp");
    Entry* reserved = state_.authorizations().reservation(operationCenterId, fp);
    if (reserved->tag == attendant.tag)
        return {dispenseReply("SUCCESS",
                              QStringLiteral("La bomba %1 está reservada para usted").arg(fp),
                              reserved, operationCenterId, pump)};
    const AttendantRoster::Attendant* owner = state_.attendants().withTag(reserved->tag);
    const QString ownerName = owner ? fullName(owner->user) : reserved->tag;
    // The company's permission is tested before force, so a "CONFIRM" is offered only where
    // forcing would succeed.
    if (!companyAllowsTakingOver(operationCenterId))
        return {ScriptedReply::refusal(
            QStringLiteral("La bomba %1 está reservada para %2 y la empresa no permite tomarla")
                .arg(fp, ownerName))};
    if (!force)
        return {dispenseReply(
            "CONFIRM", QStringLiteral("La bomba %1 está reservada para %2.").arg(fp, ownerName),
            reserved, operationCenterId, pump)};
    // Only the ledger entry changes hands. The pump's record stays as it was, so pumpsChanged
    // remains false.
    reserved->tag = attendant.tag;
    return {dispenseReply("SUCCESS",
                          QStringLiteral("Reserva de la bomba %1 tomada de %2").arg(fp, ownerName),
                          reserved, operationCenterId, pump)};
}

// Takes the pump by value because a take-over replaces it with the updated record before replying.
PumpTakeover::Outcome PumpTakeover::answerHeld(const Attendant& attendant,
                                               const QString& operationCenterId, Json pump,
                                               bool force) {
    const QString shift = shiftRefusal(state_, attendant, operationCenterId, false);
    if (!shift.isNull())
        return {ScriptedReply::refusal(shift)};
    const QString fp = pump_state::text(pump, "fp");
    // Read before the update below overwrites personName; the messages need the previous holder.
    const QString holder = pump_state::text(pump, "personName").trimmed();
    Entry& entry = holding(operationCenterId, pump);
    const bool running = pump_state::isInProgress(pump);

    if (!isOwn(attendant, pump)) {
        // Force does not help here: someone else's dispense cannot be taken while fuel is still
        // running.
        if (running)
            return {ScriptedReply::refusal(
                QStringLiteral("La bomba %1 tiene un despacho en curso de %2; espere a que termine")
                    .arg(fp, holder))};
        if (!companyAllowsTakingOver(operationCenterId))
            return {ScriptedReply::refusal(
                QStringLiteral("La bomba %1 tiene un despacho de %2 y la empresa no permite "
                               "tomarlo")
                    .arg(fp, holder))};
        if (!force)
            return {
                dispenseReply("CONFIRM",
                              QStringLiteral("La bomba %1 tiene un despacho de %2 por %3.")
                                  .arg(fp, holder, shownAmount(pump_state::text(pump, "amount"))),
                              &entry, operationCenterId, pump)};
        // Each inner pair starts with a text, so the initializer list becomes an object with three
        // keys. Ids missing from the user are set to null, which replaces the previous holder's
        // ids instead of leaving them on the pump.
        const Json changes{{"personName", fullName(attendant.user).toStdString()},
                           {"idPerson", attendant.user.value("id_person", Json())},
                           {"idUser", attendant.user.value("id_user", Json())}};
        QString problem;
        // The pump goes first: if its update fails, the ledger entry still belongs to the previous
        // holder and the two stay in agreement.
        if (!state_.pumps().update(operationCenterId, fp, changes, &problem))
            return {ScriptedReply::serverError(problem)};
        entry.tag = attendant.tag;
        // Fetched again so that "pump_data" shows the new holder. The dereference relies on the
        // update having just found this pump.
        pump = *pumpOf(state_, operationCenterId, fp);
        Outcome taken(
            dispenseReply("SUCCESS",
                          QStringLiteral("Despacho de la bomba %1 tomado de %2").arg(fp, holder),
                          &entry, operationCenterId, pump),
            true);
        // The dispense is finished, as running ones were refused above, so it goes straight to
        // billing. The pump's holder changed too, hence the true passed for pumpsChanged.
        taken.claimed = true;
        return taken;
    }
    // Must precede the plain running answer. Only this one passes offerInvoiceChange, which makes
    // "requiredInvoice" "0"; requireInvoice sets needInvoice, and the next call then gets the
    // plain answer.
    if (running && !entry.needInvoice)
        return {dispenseReply("NOCONTINUE",
                              QStringLiteral("El despacho de la bomba %1 aún no termina y se "
                                             "autorizó sin factura electrónica.")
                                  .arg(fp),
                              &entry, operationCenterId, pump, true)};
    if (running)
        return {dispenseReply("NOCONTINUE",
                              QStringLiteral("El despacho de la bomba %1 aún no termina").arg(fp),
                              &entry, operationCenterId, pump)};
    Outcome ready(dispenseReply(
        "SUCCESS", QStringLiteral("Despacho de la bomba %1 listo para facturar").arg(fp), &entry,
        operationCenterId, pump));
    // The attendant's own finished dispense is claimed as well, but no pump value changed.
    ready.claimed = true;
    return ready;
}

// Applies only to the attendant's own dispense while it is running. Each test relies on the one
// before: held, then own, then in progress.
PumpTakeover::Outcome PumpTakeover::requireInvoice(const Attendant& attendant,
                                                   const QString& companyId,
                                                   const QString& operationCenterId,
                                                   const QString& fp) {
    Json pump;
    if (std::optional<ScriptedReply> refusal =
            findPump(attendant, companyId, operationCenterId, fp, &pump))
        return {*refusal};
    const QString shift = shiftRefusal(state_, attendant, operationCenterId, false);
    if (!shift.isNull())
        return {ScriptedReply::refusal(shift)};
    if (!pump_state::isHeld(pump))
        return {ScriptedReply::refusal(
            QStringLiteral("La bomba %1 no tiene una autorización activa").arg(fp))};
    if (!isOwn(attendant, pump))
        return {
            ScriptedReply::refusal(QStringLiteral("La autorización de la bomba %1 es de %2")
                                       .arg(fp, pump_state::text(pump, "personName").trimmed()))};
    if (!pump_state::isInProgress(pump))
        return {ScriptedReply::refusal(
            QStringLiteral("El despacho de la bomba %1 ya terminó; la factura se elige al "
                           "facturarlo")
                .arg(fp))};
    Entry& entry = holding(operationCenterId, pump);
    // Asking again is a success that changes nothing, so the terminal may repeat the request.
    if (entry.needInvoice)
        return {ScriptedReply::envelope(
            QStringLiteral("SUCCESS"),
            QStringLiteral("La autorización %1 ya requería factura electrónica").arg(entry.id))};
    // The flag lives in the ledger entry alone, so there are no pump values to publish.
    entry.needInvoice = true;
    return {ScriptedReply::envelope(
        QStringLiteral("SUCCESS"),
        QStringLiteral("La autorización %1 de la bomba %2 ahora requiere factura electrónica")
            .arg(entry.id, fp))};
}
