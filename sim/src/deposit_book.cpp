/*
 * Keeps each station's cash deposits in memory: seeded ones are checked and completed first, then
 * new ones are appended and existing ones erased. Both load() and add() pass the record through
 * describe() before storing it, so its currency and payment method texts are filled in whichever
 * way it came. Movement ids are unique across the whole book, not per station. load() also sets
 * the counter that add() draws from, so it has to run before the first add().
 */
#include "deposit_book.h"

#include "currency_catalogue.h"
#include "money.h"
#include "record_keys.h"
#include "sale_catalogues.h"
#include "seed_reader.h"

#include <QDateTime>
#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// Fixed width with leading zeros, which is what lets deposits() order the dates by comparing their
// text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// record[key] inserts a null when the key is absent, so an absent key and an explicit null are
// both filled. An empty text counts as a value and stays.
void fillIfNull(Json& record, const char* key, const Json& value) {
    if (record[key].is_null())
        record[key] = value;
}

} // namespace

void DepositBook::load(const Json& seed, const QHash<QString, QString>& stationCompanies,
                       const CurrencyCatalogue& currencies, const SaleCatalogues& catalogues) {
    const Json* byStation = seed::optionalObject(seed, "deposits");
    if (!byStation)
        return;
    qint64 highestId = 0;
    for (auto it = byStation->begin(); it != byStation->end(); ++it) {
        const QString station = seed::qs(it.key());
        const QString list = QStringLiteral("deposits.%1").arg(station);
        // This has to precede the payment method lookup below, which takes the station's company
        // from the same map.
        if (!stationCompanies.contains(station))
            throw seed::Problem{list + QStringLiteral(": la estación no existe")};
        if (!it->is_array())
            throw seed::Problem{list + QStringLiteral(" debe ser una lista")};
        for (std::size_t i = 0; i < it->size(); ++i) {
            const QString where = QStringLiteral("%1[%2]").arg(list).arg(i);
            Json record = seed::shape((*it)[i], record_keys::deposit, where);
            const QString id = seed::text(record, "id_movement_cash");
            // hasMovement() sees the records stored so far, from this station and the earlier
            // ones, so the second use of an id is the one refused.
            if (id.isEmpty() || hasMovement(id))
                throw seed::Problem{where + QStringLiteral(": \"id_movement_cash\" vacío o "
                                                           "repetido")};
            const std::optional<Json> currency =
                currencies.currency(seed::text(record, "id_currency"));
            if (!currency)
                throw seed::Problem{where + QStringLiteral(": la moneda no existe")};
            const std::optional<Json> method = catalogues.paymentMethod(
                stationCompanies.value(station), seed::text(record, "id_payment_method"),
                seed::text(record, "id_payment_method_company"));
            if (!method)
                throw seed::Problem{where + QStringLiteral(": el método de pago no existe en la "
                                                           "empresa de la estación")};
            if (!QDateTime::fromString(seed::text(record, "movement_date"), kDateFormat).isValid())
                throw seed::Problem{where + QStringLiteral(": \"movement_date\" debe tener la "
                                                           "forma yyyy-MM-dd HH:mm:ss")};
            // Parsed only to check it: the record keeps the amount as the seed wrote it.
            const std::optional<qint64> amount =
                money::parseCents(seed::text(record, "nm_movement_cash"));
            if (!amount || *amount <= 0)
                throw seed::Problem{where + QStringLiteral(": \"nm_movement_cash\" debe ser un "
                                                           "monto positivo")};
            describe(record, *currency, *method);
            // toLongLong() gives 0 for an id that is not a number, so such an id does not move the
            // counter. Seeded ids "7", "A3" and "12" leave highestId at 12, and the next add()
            // gets 13.
            highestId = std::max(highestId, id.toLongLong());
            byStation_[station].push_back(std::move(record));
        }
    }
    nextId_ = highestId + 1;
}

void DepositBook::describe(Json& record, const Json& currency, const Json& method) {
    fillIfNull(record, "name_currency", currency.at("name_currency"));
    fillIfNull(record, "code_symbol", currency.at("code_symbol"));
    fillIfNull(record, "ds_payment_method", method.at("ds_payment_method"));
    fillIfNull(record, "ds_payment_method_company", method.at("name"));
}

bool DepositBook::hasMovement(const QString& movementId) const {
    for (const std::vector<Json>& records : byStation_) {
        for (const Json& record : records) {
            if (seed::text(record, "id_movement_cash") == movementId)
                return true;
        }
    }
    return false;
}

Json DepositBook::deposits(const QString& operationCenterId) const {
    // value() returns a copy, empty for an unknown station, so the reordering and the moves below
    // do not touch the book.
    std::vector<Json> records = byStation_.value(operationCenterId);
    // The date's text sorts like the date itself; equal times keep the order recorded, latest
    // first.
    std::reverse(records.begin(), records.end());
    // Stable, so the reversal above decides ties. A and B at 10:00 and C at 09:00, recorded in
    // that order, reverse to C, B, A and sort to B, A, C.
    std::stable_sort(records.begin(), records.end(), [](const Json& a, const Json& b) {
        return seed::text(a, "movement_date") > seed::text(b, "movement_date");
    });
    Json list = Json::array();
    for (Json& record : records)
        list.push_back(std::move(record));
    return list;
}

QString DepositBook::add(const QString& operationCenterId, const Json& currency, const Json& method,
                         qint64 cents, const QString& observations, const QString& reference) {
    const QString id = QString::number(nextId_++);
    Json record = Json::object();
    // Every key starts as null, so what is not set below is present as null, and describe() finds
    // its four texts still to fill.
    for (const std::string_view key : record_keys::deposit)
        record[std::string(key)] = nullptr;
    record["id_movement_cash"] = id.toStdString();
    record["id_currency"] = currency.at("id_currency");
    record["movement_date"] = seed::now();
    record["id_payment_method"] = method.at("id_payment_method");
    record["id_payment_method_company"] = method.at("id_payment_method_company");
    record["cd_reference"] = reference.toStdString();
    record["ob_movement_cash"] = observations.toStdString();
    record["cd_type_movement_cash"] = "DEP";
    record["nm_movement_cash"] = money::decimal(cents);
    describe(record, currency, method);
    byStation_[operationCenterId].push_back(std::move(record));
    return id;
}

// Looks only in the given station's list, so another station's movement id yields false. nextId_
// is not lowered, so add() does not hand out a removed id again.
bool DepositBook::remove(const QString& operationCenterId, const QString& movementId) {
    const auto station = byStation_.find(operationCenterId);
    if (station == byStation_.end())
        return false;
    std::vector<Json>& records = *station;
    const auto found = std::find_if(records.begin(), records.end(), [&](const Json& record) {
        return seed::text(record, "id_movement_cash") == movementId;
    });
    if (found == records.end())
        return false;
    records.erase(found);
    return true;
}
