/*
 * Decides whether an attendant may start a dispense and, if so, puts the pump and the ledger in
 * the authorized state. authorize() runs as a chain of checks that each return early: place,
 * attendant and shift, pump, product and price, size, payment, and last the hash. Later checks
 * rely on earlier ones, so their order matters. Nothing is written until all have passed; then the
 * pump is updated, its reservation withdrawn and the entry added to the ledger. The outcome also
 * carries the limit at which the demo stops the dispense.
 */
#include "dispense_authorizer.h"

#include "authorize_form.h"
#include "credit_line_book.h"
#include "money.h"
#include "pump_catalogue.h"
#include "pump_state.h"
#include "pump_table.h"
#include "pump_takeover.h"
#include "seed_reader.h"
#include "sim_state.h"
#include "working_day_ledger.h"

#include <QRegularExpression>
#include <cmath>

using Json = nlohmann::ordered_json;
using Entry = AuthorizationLedger::Entry;

namespace {

QString kindOfLine(const QString& type) {
    return type == QLatin1String("CC") ? QStringLiteral("crédito") : QStringLiteral("prepago");
}

// Whether the company lets its attendants take this payment, and how it calls it.
bool allows(const Json& company, const QString& type) {
    // Anything other than "C" or "CC" falls through to the prepaid flag, so the type must have
    // been validated before this is called.
    const char* flag = type == QLatin1String("C")    ? "allow_cash"
                       : type == QLatin1String("CC") ? "allow_credit"
                                                     : "allow_prepaid";
    return seed::text(company, flag) == QLatin1String("1");
}

QString paymentName(const QString& type) {
    return type == QLatin1String("C")    ? QStringLiteral("de contado")
           : type == QLatin1String("CC") ? QStringLiteral("a crédito")
                                         : QStringLiteral("de prepago");
}

// Rounds down to whole cents. The small term makes up for binary fractions: 0.29 * 100 comes out
// just under 29 and would otherwise become 28 cents. 10.005 still gives 1000.
qint64 toCents(double colones) {
    return qint64(std::floor(colones * 100 + 1e-6));
}

} // namespace

DispenseAuthorizer::DispenseAuthorizer(SimState& state) : state_(state) {}

DispenseAuthorizer::Outcome DispenseAuthorizer::authorize(const Attendant& attendant,
                                                          const QString& fp,
                                                          const AuthorizeForm& form) {
    // Builds an outcome with only a reply: granted stays null, which marks it as not authorized.
    const auto refuse = [](const QString& msg) { return Outcome{ScriptedReply::refusal(msg)}; };

    // Where.
    if (form.pump != fp)
        return refuse(QStringLiteral("La bomba del cuerpo (%1) no coincide con la de la ruta (%2)")
                          .arg(form.pump, fp));
    if (!form.operationCenter)
        return {ScriptedReply::envelope(
            QStringLiteral("ERROR"), QStringLiteral("Debe indicar la estación de servicio"), 400)};
    const QString station = QString::number(*form.operationCenter);
    if (!state_.pumps().hasStation(station))
        return refuse(QStringLiteral("Estación de servicio no encontrada"));
    const QString companyId = state_.pumps().companyOf(station);
    // The company is optional in the form and is compared only when sent; the station's own
    // company is what the later checks use.
    if (form.company && QString::number(*form.company) != companyId)
        return refuse(QStringLiteral("La empresa no corresponde a la estación de servicio"));
    if (attendant.companyId != companyId)
        return refuse(QStringLiteral("Su TAG no pertenece a la empresa de esta estación"));
    const std::optional<Json> pump = PumpTakeover::pumpOf(state_, station, fp);
    if (!pump)
        return refuse(QStringLiteral("La bomba %1 no existe en la estación").arg(fp));

    // Who, in which working day.
    const QString shift = PumpTakeover::shiftRefusal(state_, attendant, station, true);
    // A null string means there is no objection, here and for the pump's availability below.
    if (!shift.isNull())
        return refuse(shift);
    const WorkingDayLedger::Day* day = state_.workingDays().openDayOf(attendant.tag);
    const Json work = state_.attendants().workingDay(attendant, day->record);
    // day is dereferenced without a check, so shiftRefusal() has to have turned away an attendant
    // with no open day before this point.
    if (QString::number(form.workingDay) != day->id)
        return refuse(QStringLiteral("El turno %1 no es su turno abierto (%2)")
                          .arg(QString::number(form.workingDay), day->id));
    // The schedule is compared with the record built from the open day, so a form filled in for
    // another shift is refused even if it names the right day.
    if (QString::number(form.schedule) != seed::text(work, "id_schedule") ||
        QString::number(form.scheduleEnc) != seed::text(work, "id_schedule_enc"))
        return refuse(QStringLiteral("El horario indicado no es el de su turno abierto"));

    // The pump.
    const QString unavailable =
        PumpTakeover::availabilityRefusal(state_, attendant, station, *pump);
    if (!unavailable.isNull())
        return refuse(unavailable);

    // What, at which price.
    if (form.kind < 1 || form.kind > 3)
        return refuse(QStringLiteral("Tipo de autorización inválido"));
    const QString productId = QString::number(form.product);
    if (!state_.pumpCatalogue().sells(station, *pump, productId))
        return refuse(QStringLiteral("La bomba %1 no despacha el producto %2").arg(fp, productId));
    // Price list 0 stands for the station's own list. The resolved id, not the 0, is what goes
    // into the ledger entry.
    const QString priceList = form.priceList == 0
                                  ? seed::text(state_.operationCenter(station), "id_price_list")
                                  : QString::number(form.priceList);
    if (!state_.pumpCatalogue().hasPriceList(priceList))
        return refuse(QStringLiteral("Lista de precios %1 no encontrada").arg(priceList));
    const std::optional<Json> product = state_.pumpCatalogue().product(productId, priceList);
    if (!product)
        return refuse(QStringLiteral("El producto %1 no tiene precio en la lista %2")
                          .arg(productId, priceList));
    const QString price = seed::text(*product, "unit_price");
    const std::optional<qint64> priceCents = money::parseCents(price);
    const std::optional<qint64> sentCents = money::parseCents(form.unitPrice);
    // A positive price is also needed further down, where amounts are divided by it to get litres.
    if (!priceCents || *priceCents <= 0)
        return refuse(QStringLiteral("El producto %1 no tiene precio").arg(productId));
    // Compared in cents rather than as text, so only the value has to agree. A form filled in
    // before a price change is refused here.
    if (!sentCents || *sentCents != *priceCents)
        return refuse(QStringLiteral("El precio de %1 es %2; vuelva a tomar la bomba")
                          .arg(seed::text(*product, "product_name"), money::colones(*priceCents)));

    // How much.
    const double unitPrice = double(*priceCents) / 100;
    qint64 limitCents = 0; // 0: a full tank
    if (form.kind == 2) {
        if (form.amount <= 0)
            return refuse(QStringLiteral("El monto debe ser mayor que cero"));
        // The bound is tested on the double, before conversion, because a huge value would not fit
        // a qint64. One cent over the maximum stands for all such amounts and is refused below;
        // exactly 5,000,000.00 goes through.
        limitCents = form.amount * 100 > double(kMaxAmountCents) ? kMaxAmountCents + 1
                                                                 : toCents(form.amount);
        // A positive amount under one cent, such as 0.004, rounds down to 0, which would otherwise
        // read as a full tank.
        if (limitCents <= 0)
            return refuse(QStringLiteral("El monto debe ser mayor que cero"));
    } else if (form.kind == 3) {
        if (form.quantity <= 0)
            return refuse(QStringLiteral("La cantidad de litros debe ser mayor que cero"));
        // Litres are priced rounding up, so the limit checked against the balance does not fall
        // short of the cost: 0.333 litres at 750.55 is 249.93315, counted as 24994 cents. The
        // small term keeps an exact product from gaining a cent.
        const double amount = form.quantity * unitPrice;
        limitCents = amount * 100 > double(kMaxAmountCents)
                         ? kMaxAmountCents + 1
                         : qint64(std::ceil(amount * 100 - 1e-6));
    } else if (form.amount > 0 || form.quantity > 0) {
        return refuse(QStringLiteral("Un tanque lleno no lleva monto ni litros"));
    }
    if (limitCents > kMaxAmountCents)
        return refuse(QStringLiteral("El monto supera el máximo de un despacho (%1)")
                          .arg(money::colones(kMaxAmountCents)));

    // How it is paid.
    const QString type = form.typeTransaction;
    // Must come before allows() and paymentName(), which take any unknown type for prepaid.
    if (type != QLatin1String("C") && type != QLatin1String("CC") && type != QLatin1String("PP"))
        return refuse(QStringLiteral("Tipo de pago inválido"));
    if (!allows(state_.company(companyId), type))
        return refuse(QStringLiteral("La empresa no permite ventas %1").arg(paymentName(type)));
    // Stays null for a cash sale; the code below uses that to tell whether a balance bounds the
    // dispense.
    const CreditLineBook::Line* line = nullptr;
    if (type == QLatin1String("C")) {
        if (form.clientLimit || form.personCustomer || form.vehicle)
            return refuse(QStringLiteral("Una venta de contado no lleva línea de crédito ni de "
                                         "prepago"));
    } else {
        if (!form.clientLimit || form.clientLimit->isEmpty())
            return refuse(QStringLiteral("Debe indicar la línea de %1").arg(kindOfLine(type)));
        line = state_.creditLines().line(*form.clientLimit);
        // A line of the other kind or of another company gets the same answer as one that does not
        // exist.
        if (!line || line->kind != type || line->companyId() != companyId)
            return refuse(QStringLiteral("Línea de %1 %2 no encontrada")
                              .arg(kindOfLine(type), *form.clientLimit));
        if (!line->isActive())
            return refuse(QStringLiteral("La línea %1 está inactiva").arg(line->id()));
        // The customer and the vehicle may be left out, but when sent they must be those of the
        // line.
        if (form.personCustomer && *form.personCustomer != seed::text(line->record, "id_person"))
            return refuse(
                QStringLiteral("El cliente no corresponde a la línea %1").arg(line->id()));
        if (form.vehicle && *form.vehicle != seed::text(line->record, "id_vehicle"))
            return refuse(
                QStringLiteral("El vehículo no corresponde a la línea %1").arg(line->id()));
        // Needed apart from the next check: a full tank has limitCents 0, which would pass against
        // an empty balance.
        if (line->balanceCents <= 0)
            return refuse(QStringLiteral("La línea %1 no tiene saldo disponible").arg(line->id()));
        // Spending the whole balance is allowed: with 10000 cents left, a limit of 10000 passes
        // and 10001 is refused.
        if (limitCents > line->balanceCents)
            return refuse(QStringLiteral("El monto supera el saldo disponible de la línea (%1)")
                              .arg(money::colones(line->balanceCents)));
    }

    // Once.
    static const QRegularExpression hashForm(QStringLiteral("^\\d{8}-\\d{6}-[0-9A-Fa-f]{8}$"));
    if (!hashForm.match(form.hash).hasMatch())
        return refuse(QStringLiteral("Hash de autorización inválido"));
    // A refused request never reaches ledger.add() below, so refusing does not itself record the
    // hash.
    if (state_.authorizations().isHashUsed(form.hash))
        return refuse(QStringLiteral("Esta autorización ya fue registrada"));

    // Granted.
    AuthorizationLedger& ledger = state_.authorizations();
    // Filled in before the pump is touched because the pump's changes carry the entry's id and
    // creation time.
    Entry entry;
    entry.id = ledger.nextId();
    entry.hash = form.hash;
    entry.operationCenterId = station;
    entry.pump = fp;
    entry.tag = attendant.tag;
    entry.typeTransaction = type;
    entry.clientLimitId = line ? line->id() : QString();
    entry.plate = form.extra("1");
    entry.needInvoice = form.needInvoice;
    entry.needCoupons = form.needCoupons;
    entry.state = AuthorizationLedger::State::Authorized;
    entry.productId = productId;
    entry.priceListId = priceList;
    // The text as the form sent it, while the pump's "ppu" gets the catalogue's text; the two were
    // found equal in cents above.
    entry.unitPrice = form.unitPrice;
    entry.kind = int(form.kind);
    entry.amount = form.amount;
    entry.quantity = form.quantity;
    entry.personCustomerId = form.personCustomer.value_or(QString());
    entry.vehicleId = form.vehicle.value_or(QString());
    entry.workingDayId = day->id;
    entry.origin = form.origin;
    entry.createdAt = QString::fromStdString(seed::now());
    entry.extras = form.extras;
    entry.body = form.body;

    // The nulls clear the amount, volume and end time the pump may still show from its previous
    // dispense. The person is the attendant, not the customer.
    const Json changes{{"idUser", attendant.user.value("id_user", Json())},
                       {"idPerson", attendant.user.value("id_person", Json())},
                       {"idGasAuthorization", entry.id.toStdString()},
                       {"personName", PumpTakeover::fullName(attendant.user).toStdString()},
                       {"createdAt", entry.createdAt.toStdString()},
                       {"idProduct", productId.toStdString()},
                       {"productName", product->value("product_name", Json())},
                       {"amount", nullptr},
                       {"volume", nullptr},
                       {"endTime", nullptr},
                       {"idGasAuthType", std::to_string(form.kind)},
                       {"tstat", "A"},
                       {"pstat", "i"},
                       {"ppu", price.toStdString()}};
    QString problem;
    // The first step that changes state. If it fails, the reservation is still in place and no
    // entry has been recorded.
    if (!state_.pumps().update(station, fp, changes, &problem))
        return {ScriptedReply::serverError(problem)};
    ledger.withdrawReservation(station, fp);

    Outcome outcome{ScriptedReply::envelope(
        QStringLiteral("SUCCESS"),
        QStringLiteral("Bomba %1 autorizada (autorización %2)").arg(fp, entry.id))};
    outcome.operationCenterId = station;
    if (form.kind == 2) {
        // Both limits describe the same point: 10,000.00 at 750.00 a litre gives about 13.33
        // litres.
        outcome.limit.amount = double(limitCents) / 100;
        outcome.limit.litres = double(limitCents) / 100 / unitPrice;
    } else if (form.kind == 3) {
        outcome.limit.litres = form.quantity;
    } else {
        // A full tank: somewhere between 28 and 42 litres, no more than the line can pay.
        outcome.limit.litres = 28 + entry.id.toLongLong() % 5 * 3.5;
        // Without this a full tank could cost more than the line holds. With 15,000.00 left at
        // 750.00, those 35 litres would cost 26,250.00, so the dispense stops at 15,000.00 and 20
        // litres.
        if (line && outcome.limit.litres * unitPrice > double(line->balanceCents) / 100) {
            outcome.limit.amount = double(line->balanceCents) / 100;
            outcome.limit.litres = *outcome.limit.amount / unitPrice;
        }
    }
    // Comes last because it moves the entry away, and the reply and the full tank size above still
    // read its id. granted points at the entry the ledger holds, not at the local one.
    outcome.granted = &ledger.add(std::move(entry));
    return outcome;
}
