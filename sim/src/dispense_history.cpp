/*
 * Loads the seed's already finished dispenses into the authorization ledger, so they stand beside
 * those authorized while running. load() takes one record at a time, checks it against the pumps,
 * roster, catalogue, working days and documents in sources_, and adds it to the ledger only when
 * everything agrees. Those sources must therefore be filled beforehand. The first inconsistency
 * throws a seed::Problem naming the record, and the entries added before it stay in the ledger.
 */
#include "dispense_history.h"

#include "attendant_roster.h"
#include "authorization_ledger.h"
#include "document_book.h"
#include "money.h"
#include "pump_catalogue.h"
#include "pump_state.h"
#include "pump_table.h"
#include "seed_reader.h"
#include "working_day_ledger.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <array>
#include <cmath>
#include <optional>

using Json = nlohmann::ordered_json;
using Entry = AuthorizationLedger::Entry;

namespace {

constexpr std::array<std::string_view, 13> kKeys{
    "id",     "operationCenter", "pump",       "tag",  "product",    "kind",    "volume",
    "amount", "createdAt",       "finishedAt", "hash", "workingDay", "billedBy"};

// Never returns, which is why callers go on to dereference the pointer or optional they have just
// tested.
[[noreturn]] void fail(const QString& where, const QString& why) {
    throw seed::Problem{where + QStringLiteral(": ") + why};
}

// A time as the seed writes it ("yyyy-MM-dd HH:mm:ss"), which sorts as text; a Problem when it
// is written otherwise or names no real date.
QString timeOf(const Json& record, const char* key, const QString& where) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const QString text = seed::text(record, key);
    const QRegularExpressionMatch match = form.match(text);
    const auto part = [&](int i) { return match.captured(i).toInt(); };
    // The pattern fixes the width and the date and time classes check the values: "2024-02-30
    // 10:00:00" fits the pattern but is refused.
    if (!match.hasMatch() || !QDate(part(1), part(2), part(3)).isValid() ||
        !QTime(part(4), part(5), part(6)).isValid())
        fail(where, QStringLiteral("\"%1\" debe tener la forma yyyy-MM-dd HH:mm:ss")
                        .arg(QLatin1String(key)));
    return text;
}

// Serves volumes as well as money, as both are kept in hundredths: "12.34" becomes 1234, be it
// colones or litres. Zero is refused.
qint64 centsOf(const Json& record, const char* key, const QString& where) {
    const std::optional<qint64> cents = money::parseCents(seed::text(record, key));
    if (!cents || *cents <= 0)
        fail(where, QStringLiteral("\"%1\" debe ser un número positivo con a lo sumo dos "
                                   "decimales")
                        .arg(QLatin1String(key)));
    return *cents;
}

// The result points into the array passed in, so that array has to outlive it. load() keeps the
// arrays in stationPumps and inserts nothing more there while it uses the pointer.
const Json* pumpOf(const Json& pumps, const QString& fp) {
    for (const Json& pump : pumps) {
        if (pump_state::text(pump, "fp") == fp)
            return &pump;
    }
    return nullptr;
}

} // namespace

DispenseHistory::DispenseHistory(Sources sources) : sources_(std::move(sources)) {}

void DispenseHistory::load(const Json& seed, AuthorizationLedger& ledger) const {
    const Json* list = seed::optionalArray(seed, "finishedDispenses");
    QHash<QString, Json> stationPumps; // read once per station, not once per dispense
    // A seed without the list gives a null pointer, and the loop does not run.
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const QString where = QStringLiteral("finishedDispenses[%1]").arg(i);
        const Json record = seed::shape((*list)[i], kKeys, where);
        Entry entry;
        entry.seeded = true;
        entry.state = AuthorizationLedger::State::Finished;
        // The record has no key for the payment type, so every seeded dispense counts as a cash
        // sale.
        entry.typeTransaction = QStringLiteral("C");
        entry.id = seed::text(record, "id");
        entry.hash = seed::text(record, "hash");
        // Each entry enters the ledger before the next record is read, so this and the hash check
        // also catch repeats within the list itself.
        if (entry.id.isEmpty() || ledger.find(entry.id))
            fail(where, QStringLiteral("\"id\" vacío o repetido"));
        static const QRegularExpression hashForm(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"));
        // Only lower-case hexadecimal digits pass here, while DispenseAuthorizer accepts both
        // cases.
        if (!hashForm.match(entry.hash).hasMatch() || ledger.isHashUsed(entry.hash))
            fail(where, QStringLiteral("\"hash\" debe tener la forma yyyyMMdd-HHmmss-xxxxxxxx y "
                                       "no repetirse"));

        entry.operationCenterId = seed::text(record, "operationCenter");
        entry.pump = seed::text(record, "pump");
        auto station = stationPumps.find(entry.operationCenterId);
        if (station == stationPumps.end())
            station = stationPumps.insert(entry.operationCenterId,
                                          sources_.pumps.pumps(entry.operationCenterId));
        const Json* pump = pumpOf(*station, entry.pump);
        if (!pump)
            fail(where, QStringLiteral("la bomba %1 no existe en la estación %2")
                            .arg(entry.pump, entry.operationCenterId));
        // Not part of the seeded record: it is taken from the pump's own state.
        entry.nozzle = pump_state::text(*pump, "nozzle");

        entry.tag = seed::text(record, "tag");
        const AttendantRoster::Attendant* attendant = sources_.attendants.withTag(entry.tag);
        if (!attendant || attendant->operationCenterId != entry.operationCenterId)
            fail(where, QStringLiteral("\"tag\" debe ser el de un pistero de la estación"));

        entry.productId = seed::text(record, "product");
        // The seed does not choose a price list; the dispense is priced by the one mapped to its
        // station.
        entry.priceListId = sources_.priceLists.value(entry.operationCenterId);
        const std::optional<Json> product =
            sources_.catalogue.product(entry.productId, entry.priceListId);
        if (!product || !sources_.catalogue.sells(entry.operationCenterId, *pump, entry.productId))
            fail(where, QStringLiteral("la bomba %1 no vende el producto %2")
                            .arg(entry.pump, entry.productId));
        // A price that cannot be parsed becomes 0. The amount check below then refuses the record,
        // since its tolerance is 0 as well and the amount is at least one cent.
        const qint64 priceCents = money::parseCents(seed::text(*product, "unit_price")).value_or(0);
        entry.dispensedUnitPrice = QString::fromStdString(money::decimal(priceCents));

        entry.authType = seed::text(record, "kind");
        if (entry.authType != QLatin1String("1") && entry.authType != QLatin1String("2") &&
            entry.authType != QLatin1String("3"))
            fail(where, QStringLiteral("\"kind\" debe ser \"1\", \"2\" o \"3\""));
        // Worked through at 750.00 a litre: a volume of 13.33 comes to 999750 cents, with a
        // tolerance of 375. An amount of 10,000.00 is 250 cents away and passes; 10,004.00 is 650
        // away and is refused.
        const qint64 volume = centsOf(record, "volume", where);
        const qint64 amount = centsOf(record, "amount", where);
        // A pump stops a dispense by amount at the amount, with the volume it shows rounded to
        // the hundredth of a litre: the two agree within half a hundredth at the list price.
        if (std::abs(double(amount) - double(volume) * double(priceCents) / 100) >
            double(priceCents) / 200)
            fail(where, QStringLiteral("\"amount\" debe ser el volumen al precio de la lista "
                                       "(%1)")
                            .arg(money::colones(priceCents)));
        entry.dispensedVolume = QString::fromStdString(money::decimal(volume));
        entry.dispensedAmount = QString::fromStdString(money::decimal(amount));

        entry.createdAt = timeOf(record, "createdAt", where);
        entry.finishedAt = timeOf(record, "finishedAt", where);
        // Plain text comparison, valid because timeOf() has fixed the form of both. Equal times
        // are accepted.
        if (entry.finishedAt < entry.createdAt)
            fail(where, QStringLiteral("\"finishedAt\" no puede ser anterior a \"createdAt\""));

        entry.workingDayId = seed::text(record, "workingDay");
        const WorkingDayLedger::Day* day = sources_.workingDays.day(entry.workingDayId);
        // The shift has to belong to the same attendant, but its dates are not compared with those
        // of the dispense.
        if (!day || day->tag != entry.tag)
            fail(where, QStringLiteral("\"workingDay\" debe ser un turno del pistero"));

        entry.billedBy = seed::text(record, "billedBy");
        // Null means no document bills this dispense. Any other value must be the id of a document
        // issued at the same station.
        if (!entry.billedBy.isNull()) {
            const DocumentBook::Document* document = sources_.documents.find(entry.billedBy);
            if (!document || document->operationCenterId != entry.operationCenterId)
                fail(where, QStringLiteral("\"billedBy\" debe ser un documento de la estación"));
        }
        // Reached only once every check has passed, so a refused record leaves no partial entry
        // behind.
        ledger.add(std::move(entry));
    }
}
