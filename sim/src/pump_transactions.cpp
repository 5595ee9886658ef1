/*
 * Turns the ledger's finished authorizations into the transaction records of one pump. list
 * filters and sorts the entries, and record builds each one: it first sets every key to null, then
 * fills in what the entry, the roster, the catalogue and the billing document know. The helpers
 * return early when their lookup finds nothing, which leaves those nulls in place.
 */
#include "pump_transactions.h"

#include "attendant_roster.h"
#include "document_book.h"
#include "money.h"
#include "pump_catalogue.h"
#include "pump_takeover.h"
#include "record_keys.h"
#include "seed_reader.h"
#include "sim_state.h"

#include <algorithm>
#include <vector>

using Json = nlohmann::ordered_json;
using Entry = AuthorizationLedger::Entry;

namespace {

Json textOrNull(const QString& value) {
    return value.isEmpty() ? Json() : Json(value.toStdString());
}

// Amounts, volumes and prices as the server writes them ("845.00"); a text that is no amount
// goes out as it came.
Json amountText(const QString& value) {
    const std::optional<qint64> cents = money::parseCents(value);
    return cents ? Json(money::decimal(*cents)) : textOrNull(value);
}

// Equal finish times are settled by id, compared as numbers: "10" counts as newer than "9", which
// text order would reverse.
bool isNewer(const Entry* a, const Entry* b) {
    if (a->finishedAt != b->finishedAt)
        return a->finishedAt > b->finishedAt; // "yyyy-MM-dd HH:mm:ss" sorts as text
    return a->id.toLongLong() > b->id.toLongLong();
}

} // namespace

PumpTransactions::PumpTransactions(const SimState& state) : state_(state) {}

Json PumpTransactions::list(const QString& operationCenterId, const QString& fp,
                            const QString& tag) const {
    // Holds pointers, not copies, so the ledger's entries must stay in place until the records are
    // built.
    std::vector<const Entry*> found;
    for (const Entry& entry : state_.authorizations().entries()) {
        if (entry.state == AuthorizationLedger::State::Finished &&
            entry.operationCenterId == operationCenterId && entry.pump == fp &&
            (tag.isEmpty() || entry.tag == tag))
            found.push_back(&entry);
    }
    std::sort(found.begin(), found.end(), isNewer);
    Json transactions = Json::array();
    for (const Entry* entry : found)
        transactions.push_back(record(*entry));
    return transactions;
}

Json PumpTransactions::record(const Entry& entry) const {
    Json record = Json::object();
    // Must run before anything is filled in, as it would wipe values already set. It also fixes
    // the order of the keys.
    for (const std::string_view key : record_keys::transaction)
        record[std::string(key)] = nullptr;
    record["id_gas_authorization"] = textOrNull(entry.id);
    record["authorization_hash"] = textOrNull(entry.hash);
    record["pump"] = textOrNull(entry.pump);
    addAttendant(record, entry.tag);
    // A positive kind wins over authType; zero or less falls back to it.
    record["id_gas_auth_type"] =
        entry.kind > 0 ? Json(std::to_string(entry.kind)) : textOrNull(entry.authType);
    record["id_working_day"] = textOrNull(entry.workingDayId);
    record["created_at"] = textOrNull(entry.createdAt);
    addProduct(record, entry.productId);
    // The authorization's own price comes first, the dispensed one only when that is empty.
    record["final_unit_price"] =
        amountText(entry.unitPrice.isEmpty() ? entry.dispensedUnitPrice : entry.unitPrice);
    record["final_amount"] = amountText(entry.dispensedAmount);
    record["final_quantity"] = amountText(entry.dispensedVolume);
    record["nozzle"] = textOrNull(entry.nozzle);
    // The terminal reads the date, a blank and the time as "yyyy-MM-dd HH:mm".
    record["final_pump_date"] = textOrNull(entry.finishedAt.left(10));
    // From "yyyy-MM-dd HH:mm:ss", left(10) takes the date and mid(11, 5) the "HH:mm", dropping the
    // seconds. An empty finishedAt makes both null.
    record["final_pump_time"] = textOrNull(entry.finishedAt.mid(11, 5));
    // An empty billedBy means not billed yet and drives both flags: "1" and "1" before billing,
    // "0" and "2" after.
    record["can_create_invoice"] = entry.billedBy.isEmpty() ? "1" : "0";
    record["status"] = entry.billedBy.isEmpty() ? "1" : "2";
    record["updated_at"] = textOrNull(entry.finishedAt);
    // Comes last because a billing document replaces "updated_at" with its own creation time.
    addDocument(record, entry.billedBy);
    return record;
}

void PumpTransactions::addAttendant(Json& record, const QString& tag) const {
    const AttendantRoster::Attendant* attendant = state_.attendants().withTag(tag);
    if (!attendant)
        return;
    record["id_user"] = attendant->user.value("id_user", Json());
    record["id_person"] = attendant->user.value("id_person", Json());
    record["person_name"] = PumpTakeover::fullName(attendant->user).toStdString();
}

// The product id is kept even when the catalogue does not know it; only the descriptive keys stay
// null.
void PumpTransactions::addProduct(Json& record, const QString& productId) const {
    record["id_product"] = textOrNull(productId);
    const std::optional<Json> product = state_.pumpCatalogue().product(productId, QString());
    if (!product)
        return;
    for (const char* key : {"product_name", "product_code", "id_economic_activity"})
        record[key] = product->value(key, Json());
}

void PumpTransactions::addDocument(Json& record, const QString& documentId) const {
    const DocumentBook::Document* document = state_.documents().find(documentId);
    if (!document)
        return;
    record["customer_name"] = document->item.value("person_name_customer", Json());
    record["customer_cd_identification"] =
        document->item.value("person_identification_customer", Json());
    // value() throws on anything but an object, so both the request and its "Customer" are checked
    // before being read.
    const Json customer =
        document->request.is_object() ? document->request.value("Customer", Json()) : Json();
    if (customer.is_object())
        record["customer_id_type_identification"] = customer.value("idTypeIdentification", Json());
    record["updated_at"] = document->item.value("created_at", Json());
    record["cd_transaction"] = document->number.toStdString();
    record["cd_transaction_hacienda"] = document->key.toStdString();
}
