/*
 * Runs a sale form through a chain of checks and, when none objects, books the document and
 * settles what it sold. Each check returns a null string to pass or a Spanish message to stop, and
 * the first message ends the chain. The writes to the shared SimState wait until the whole chain
 * has passed. Two checks also hand results forward: the totals in cents go into the document's
 * list record, and the ledger entries found for the lines are later marked as billed and used to
 * free their pumps.
 */
#include "document_issuer.h"

#include "currency_catalogue.h"
#include "document_form.h"
#include "money.h"
#include "pump_state.h"
#include "pump_table.h"
#include "sale_catalogues.h"
#include "seed_reader.h"
#include "shop_catalogue.h"
#include "shop_sale.h"
#include "sim_state.h"
#include "working_day_ledger.h"

#include <QRegularExpression>
#include <cmath>

using Json = nlohmann::ordered_json;
using Entry = AuthorizationLedger::Entry;

namespace {

// No sale comes near a trillion colones: a total above it is a typing or encoding mistake.
constexpr double kMaxColones = 1e12;

// Type codes as the form sends them. The document book takes two-digit codes instead, "01" and
// "04", which issue() sets on the draft.
const QString kInvoice = QStringLiteral("1");
const QString kTicket = QStringLiteral("4");

QString textOf(const Json& record, const char* key) {
    return seed::text(record, key);
}

// Rounds instead of truncating, because a decimal amount is seldom exact in binary: 0.29 * 100
// comes to slightly less than 29, and a plain cast would give 28 cents.
qint64 cents(double colones) {
    return std::llround(colones * 100);
}

// The dispense a line bills, named by its authorization id or else by its hash.
QString dispenseName(const DocumentForm::Line& line) {
    return line.gasAuthorization.isEmpty() ? line.authorizationHash : line.gasAuthorization;
}

} // namespace

// Keeps a reference, so the state must outlive the issuer.
DocumentIssuer::DocumentIssuer(SimState& state) : state_(state) {}

// Tests use isNull(), not isEmpty(): a null string means "no objection", and every later check is
// skipped once a message is set. A new check belongs before the early return, since everything
// after it writes.
DocumentIssuer::Outcome DocumentIssuer::issue(const Attendant& attendant,
                                              const DocumentForm& form) {
    const Json company = state_.company(attendant.companyId);
    QString refusal = operationRefusal(attendant, company, form);
    if (refusal.isNull())
        refusal = documentRefusal(attendant, form);
    if (refusal.isNull())
        refusal = customerRefusal(company, form);
    if (refusal.isNull())
        refusal = paymentRefusal(attendant, form);
    // Totals are taken before the authorizations are looked up, so a line with an unknown product
    // is refused for its product first.
    Totals totals;
    if (refusal.isNull())
        totals = totalsOf(company, form, &refusal);
    // Points at the ledger's own entries, not copies, because billedBy is written through these
    // pointers once the document has an id.
    QList<Entry*> dispenses;
    if (refusal.isNull())
        refusal = dispensesRefusal(attendant, form, &dispenses);
    ShopSale sale(state_.shop(),
                  textOf(state_.attendants().salePoint(attendant.salePointId), "id_ware_house"));
    if (refusal.isNull())
        refusal = sale.refusal(form);
    if (!refusal.isNull())
        return {ScriptedReply::refusal(refusal)};

    // The presence of a customer alone decides the kind of document; documentRefusal() has already
    // made sure that the form's type code agrees.
    const bool invoice = form.customer.has_value();
    DocumentBook::Draft draft;
    draft.typeCode = invoice ? QStringLiteral("01") : QStringLiteral("04");
    draft.workingDayId = form.workingDay;
    draft.operationCenterId = attendant.operationCenterId;
    draft.companyId = attendant.companyId;
    draft.salePointId = attendant.salePointId;
    draft.issuerIdentification = textOf(company, "nm_identification_company");
    draft.item = listItem(form, totals);
    draft.request = form.body;
    for (const Entry* dispense : dispenses)
        draft.authorizationIds << dispense->id;
    // The draft is moved from here on. The id, number and key used below come from the document
    // that the book returns.
    const DocumentBook::Document& document = state_.documents().issue(std::move(draft));
    sale.deliver(form);

    QStringList changed;
    // Marking has to follow the booking, since billedBy holds the new document's id. It is also
    // what makes a second attempt to bill the same dispense fail in dispensesRefusal().
    for (Entry* dispense : dispenses) {
        dispense->billedBy = document.id;
        // release() stands first so that it runs for every dispense. With the operands swapped, a
        // second pump of a station already listed would stay occupied.
        if (release(*dispense) && !changed.contains(dispense->operationCenterId))
            changed << dispense->operationCenterId;
    }
    Json reply = Json::object();
    reply["status"] = "SUCCESS";
    reply["msg"] = invoice ? "Factura electrónica emitida correctamente"
                           : "Tiquete electrónico emitido correctamente";
    reply["idTransaction"] = document.id.toStdString();
    reply["cdHacienda"] = document.number.toStdString();
    reply["conHacienda"] = document.key.toStdString();
    Outcome outcome(ScriptedReply::object(reply));
    // Refers to the document held by the book, not to a copy; on a refusal it stays null.
    outcome.issued = &document;
    outcome.changedStations = changed;
    return outcome;
}

// Checks that the form speaks for the attendant's own place of work. The expected ids come from
// the attendant, company and station records, so the form's values are only compared and not used
// to look anything up.
QString DocumentIssuer::operationRefusal(const Attendant& attendant, const Json& company,
                                         const DocumentForm& form) const {
    const Json station = state_.operationCenter(attendant.operationCenterId);
    if (form.company != attendant.companyId)
        return QStringLiteral("La empresa no corresponde al pistero");
    if (form.businessGroup != textOf(company, "id_business_group"))
        return QStringLiteral("El grupo empresarial no corresponde a la empresa");
    if (form.country != textOf(company, "id_country"))
        return QStringLiteral("El país no corresponde a la empresa");
    if (form.operationCenter != attendant.operationCenterId)
        return QStringLiteral("La estación de servicio no corresponde al pistero");
    if (form.salesAgent != textOf(station, "id_sales_agent"))
        return QStringLiteral("El agente de ventas no corresponde a la estación");
    if (form.salesPoint != attendant.salePointId)
        return QStringLiteral("El punto de venta no corresponde al pistero");
    const WorkingDayLedger::Day* day = state_.workingDays().openDayOf(attendant.tag);
    if (!day)
        return QStringLiteral("No tiene un turno abierto");
    // Having an open day is not enough: the form must name that very day, so a form filled in
    // during an earlier shift is refused after a new one opens.
    if (form.workingDay != day->id)
        return QStringLiteral("El turno %1 no es su turno abierto (%2)")
            .arg(form.workingDay, day->id);
    return {};
}

// Checks the codes that depend on one another: the transaction type fixes the sale condition, and
// the presence of a customer fixes the document type. A form with type "CC", condition "2" and no
// customer must therefore carry type "4".
QString DocumentIssuer::documentRefusal(const Attendant& attendant,
                                        const DocumentForm& form) const {
    if (!SaleCatalogues::isTransactionType(form.typeTransaction))
        return QStringLiteral("Tipo de transacción inválido");
    const bool credit = form.typeTransaction == QLatin1String("CC");
    if (form.saleCondition != (credit ? QLatin1String("2") : QLatin1String("1")))
        return QStringLiteral("La condición de venta no corresponde al tipo de transacción: "
                              "\"2\" a crédito, \"1\" de contado");
    if (form.typeTransactionId != (form.customer ? kInvoice : kTicket))
        return QStringLiteral("Un documento con cliente es una factura (tipo \"1\") y uno sin "
                              "cliente un tiquete (tipo \"4\")");
    if (!state_.currencies().currency(form.currency))
        return QStringLiteral("Moneda no encontrada");
    const Json activities = state_.attendants().activitiesOf(attendant.companyId);
    // Activities are looked up for the attendant's company, so one that belongs to another company
    // is refused even if it exists.
    const bool ownActivity = std::any_of(activities.begin(), activities.end(), [&](const Json& a) {
        return textOf(a, "id_economic_activity") == form.economicActivity;
    });
    if (!ownActivity)
        return QStringLiteral("La actividad económica %1 no es de la empresa")
            .arg(form.economicActivity);
    return {};
}

// A form without a customer passes at once, as a ticket needs no identification. Otherwise the
// number must match the pattern that the company's country sets for that identification type.
QString DocumentIssuer::customerRefusal(const Json& company, const DocumentForm& form) const {
    if (!form.customer)
        return {};
    const Json& customer = *form.customer;
    const QString typeId = textOf(customer, "idTypeIdentification");
    const QString number = textOf(customer, "cdIdentification");
    if (typeId.isEmpty() || number.isEmpty())
        return QStringLiteral("El cliente debe tener tipo y número de identificación");
    if (textOf(customer, "name").trimmed().isEmpty())
        return QStringLiteral("El cliente debe tener un nombre");
    const std::optional<Json> type =
        state_.catalogues().documentType(textOf(company, "id_country"), typeId);
    if (!type)
        return QStringLiteral("Tipo de identificación %1 no encontrado").arg(typeId);
    // The group makes the anchors cover the whole pattern. Without it, a pattern such as "a|b"
    // would read as "^a" or "b$" and accept numbers that merely start or end correctly. A pattern
    // that does not compile refuses the number.
    const QRegularExpression valid(QStringLiteral("^(?:%1)$").arg(textOf(*type, "regex_valid")));
    if (!valid.isValid() || !valid.match(number).hasMatch())
        return QStringLiteral("El número de identificación %1 no es válido para %2")
            .arg(number, textOf(*type, "nm_identification"));
    return {};
}

// Finds the method among the company's first and only then asks whether the transaction type
// admits it, so the two cases get different messages.
QString DocumentIssuer::paymentRefusal(const Attendant& attendant, const DocumentForm& form) const {
    const DocumentForm::Payment& payment = form.payment;
    const std::optional<Json> method = state_.catalogues().paymentMethod(
        attendant.companyId, payment.method, payment.methodCompany);
    if (!method)
        return QStringLiteral("Método de pago no encontrado");
    const std::optional<Json> allowed =
        state_.catalogues().paymentMethods(attendant.companyId, form.typeTransaction);
    // Compares whole records, so both catalogue calls must yield the same JSON for a method to
    // count as allowed.
    if (!allowed || std::find(allowed->begin(), allowed->end(), *method) == allowed->end())
        return QStringLiteral("El método de pago %1 no se admite para el tipo de transacción %2")
            .arg(textOf(*method, "name"), form.typeTransaction);
    if (payment.reference != textOf(*method, "cd_payment_method"))
        return QStringLiteral("La referencia del pago no corresponde al método %1")
            .arg(textOf(*method, "name"));
    if (payment.amount <= 0)
        return QStringLiteral("El monto del pago debe ser mayor que cero");
    if (payment.change != 0)
        return QStringLiteral("El vuelto debe ser cero");
    return {};
}

// Adds the lines in colones and rounds once at the end: two lines of 0.004 give 1 cent, where
// rounding each line would give 0. On any refusal *refusal is set and the returned totals must not
// be used. With prices before tax, 10 units at 100 and 13 % tax give a sale of 1000 and a document
// of 1130.
DocumentIssuer::Totals DocumentIssuer::totalsOf(const Json& company, const DocumentForm& form,
                                                QString* refusal) const {
    const bool taxIncluded = textOf(company, "id_tax_manage") == QLatin1String("1");
    double sale = 0;
    double document = 0;
    for (const DocumentForm::Line& line : form.lines) {
        // Looked up even for a line that brings its own total, so that an unknown product is
        // refused in either case.
        const std::optional<double> taxPercent = taxOf(line.product);
        if (!taxPercent) {
            *refusal = QStringLiteral("Producto %1 no encontrado").arg(line.product);
            return {};
        }
        // A given line total is taken as final: it goes into both sums, and no tax is added to it.
        if (line.totalLine) {
            sale += *line.totalLine;
            document += *line.totalLine;
            continue;
        }
        const double value = line.quantity * line.unitPrice;
        const double tax = taxIncluded ? 0 : *taxPercent;
        sale += value;
        document += tax > 0 ? value + tax / 100 * value : value;
    }
    // Written as "not within the limit" so that NaN, for which every comparison is false, is
    // refused too. It must precede cents(): at the limit the result is 1e14, well within qint64,
    // whereas rounding a value beyond the integer range has no defined result.
    if (!(document <= kMaxColones) || !(form.payment.amount <= kMaxColones)) {
        *refusal = QStringLiteral("El monto del documento supera el máximo permitido");
        return {};
    }
    // Payment and total are compared as whole cents, so tiny floating-point differences between
    // them do not cause a refusal.
    const Totals totals{cents(sale), cents(document)};
    if (totals.documentCents != cents(form.payment.amount))
        *refusal = QStringLiteral("El monto del pago (%1) no coincide con el total de las líneas "
                                  "(%2)")
                       .arg(money::colones(cents(form.payment.amount)),
                            money::colones(totals.documentCents));
    return totals;
}

// Collects one ledger entry for each line that bills fuel. Entries are appended only after passing
// every test, but a refusal on a later line leaves the earlier ones in the list, so the caller
// must look at the result first.
QString DocumentIssuer::dispensesRefusal(const Attendant& attendant, const DocumentForm& form,
                                         QList<Entry*>* dispenses) const {
    AuthorizationLedger& ledger = state_.authorizations();
    for (const DocumentForm::Line& line : form.lines) {
        if (line.gasAuthorization.isEmpty() && line.authorizationHash.isEmpty())
            continue; // a shop product
        const QString name = dispenseName(line);
        // The authorization id wins when a line has both names; the hash is then checked against
        // the entry found, so the two cannot point to different dispenses.
        Entry* entry = line.gasAuthorization.isEmpty() ? ledger.withHash(line.authorizationHash)
                                                       : ledger.find(line.gasAuthorization);
        if (!entry)
            return QStringLiteral("La autorización %1 no existe").arg(name);
        if (!line.authorizationHash.isEmpty() && entry->hash != line.authorizationHash)
            return QStringLiteral("El hash %1 no corresponde a la autorización %2")
                .arg(line.authorizationHash, entry->id);
        if (entry->operationCenterId != attendant.operationCenterId)
            return QStringLiteral("La autorización %1 no es de esta estación").arg(entry->id);
        if (entry->state != AuthorizationLedger::State::Finished)
            return QStringLiteral("El despacho de la autorización %1 aún no termina")
                .arg(entry->id);
        if (!entry->billedBy.isEmpty()) {
            const DocumentBook::Document* billed = state_.documents().find(entry->billedBy);
            // Shows the document's number when the book still finds it, otherwise the stored id.
            return QStringLiteral("La autorización %1 ya fue facturada en el documento %2")
                .arg(entry->id, billed ? billed->number : entry->billedBy);
        }
        // Compares entries rather than names, which also catches a dispense named by id on one
        // line and by hash on another.
        if (dispenses->contains(entry))
            return QStringLiteral("La autorización %1 aparece dos veces en el documento")
                .arg(entry->id);
        const QString mismatch = dispenseMismatch(*entry, line);
        if (!mismatch.isNull())
            return mismatch;
        dispenses->append(entry);
    }
    return {};
}

// Searches the fuels first and then the shop articles, so a fuel wins if both use the same id. A
// fuel whose tax text is not a number counts as 0 %.
std::optional<double> DocumentIssuer::taxOf(qint64 productId) const {
    const QString id = QString::number(productId);
    for (const Json& product : state_.products()) {
        if (textOf(product, "id_product") == id)
            return textOf(product, "porcent_tax").toDouble();
    }
    if (const ShopArticle* article = state_.shop().article(productId))
        return article->taxPercent;
    return std::nullopt;
}

// Compares only what the ledger knows: an entry without a product skips the product test, and one
// whose amount cannot be parsed skips the amount test.
QString DocumentIssuer::dispenseMismatch(const Entry& dispense, const DocumentForm::Line& line) {
    if (!dispense.productId.isEmpty() && dispense.productId != QString::number(line.product))
        return QStringLiteral("La autorización %1 despachó el producto %2, no el %3")
            .arg(dispense.id, dispense.productId)
            .arg(line.product);
    const std::optional<qint64> dispensed = money::parseCents(dispense.dispensedAmount);
    // Takes the line total or quantity × unit price, with no tax added: 20 litres at 800.25 give
    // 1600500 cents, which must equal the dispensed amount exactly.
    const qint64 billed = cents(line.totalLine.value_or(line.quantity * line.unitPrice));
    if (dispensed && billed != *dispensed)
        return QStringLiteral("La línea de la autorización %1 (%2) no corresponde a lo "
                              "despachado (%3)")
            .arg(dispense.id, money::colones(billed), money::colones(*dispensed));
    return {};
}

// Builds the record under which the document is listed. Both kinds of document fill the same keys,
// with JSON null where there is no value.
Json DocumentIssuer::listItem(const DocumentForm& form, const Totals& totals) {
    // Only a null string becomes JSON null; an empty one stays an empty text.
    const auto textOrNull = [](const QString& value) {
        return value.isNull() ? Json() : Json(value.toStdString());
    };
    Json item = Json::object();
    if (form.customer) {
        const Json& customer = *form.customer;
        // simplified() also drops the space left over when there is no last name.
        const QString name =
            (textOf(customer, "name") + QLatin1Char(' ') + textOf(customer, "lastName"))
                .simplified();
        item["nm_identification"] = textOrNull(textOf(customer, "nmIdentification"));
        item["person_name_customer"] = name.toStdString();
        item["person_identification_customer"] = textOrNull(textOf(customer, "cdIdentification"));
        item["is_default_customer"] = "0";
    } else {
        // A ticket is issued to the station's walk-in customer, who has no identification.
        item["nm_identification"] = nullptr;
        item["person_name_customer"] = "Cliente Contado";
        item["person_identification_customer"] = nullptr;
        item["is_default_customer"] = "1";
    }
    item["total_amount"] = money::decimal(totals.saleCents);
    item["total_document"] = money::decimal(totals.documentCents);
    // The extras are addressed by number: "1" holds the plate, "2" the kilometres and "3" the
    // remarks.
    item["plate"] = textOrNull(form.extra("1"));
    item["km"] = textOrNull(form.extra("2"));
    const QString remarks = form.extra("3");
    // The remarks replace the form's observations whenever they are present, even if empty.
    item["observations"] = (remarks.isNull() ? form.observations : remarks).toStdString();
    return item;
}

// Returns the pump to idle only while it still shows this dispense. By the time of billing it may
// carry another authorization, and clearing it then would wipe out someone else's dispense.
bool DocumentIssuer::release(const Entry& dispense) {
    const Json pumps = state_.pumps().pumps(dispense.operationCenterId);
    const auto pump = std::find_if(pumps.begin(), pumps.end(), [&](const Json& p) {
        return pump_state::text(p, "fp") == dispense.pump;
    });
    // The end test comes first because the others dereference the iterator.
    if (pump == pumps.end() || pump_state::text(*pump, "idGasAuthorization") != dispense.id ||
        !pump_state::isHeld(*pump) || pump_state::isInProgress(*pump))
        return false;
    // Holds just the keys to change. The nulls clear the person, the authorization and the
    // readings, and "I" with "i" marks the pump idle.
    Json changes = Json::object();
    for (const char* key : {"idUser", "idPerson", "idGasAuthorization", "personName", "createdAt",
                            "amount", "volume", "endTime", "idGasAuthType", "transId"})
        changes[key] = nullptr;
    changes["tstat"] = "I";
    changes["pstat"] = "i";
    QString problem;
    return state_.pumps().update(dispense.operationCenterId, dispense.pump, changes, &problem);
}
