/*
 * Converts a finished dispense between JSON and its struct, and hashes it for Qt's hashed
 * containers. A single table pairs each JSON key with a pointer to the member that holds it, and
 * both conversions loop over that table, so they can't drift apart. Adding a field means adding
 * the member, a table row and one to the asserted count.
 */
#include "model/transaction.h"

#include "resources/json_io.h"

#include <QHash>
#include <iterator>
#include <utility>

namespace {

using Field = std::optional<QString> Transaction::*;

// The keys in the station's order; the reader and the writer both walk this one table.
constexpr std::pair<const char*, Field> kFields[] = {
    {"id_gas_authorization", &Transaction::idGasAuthorization},
    {"authorization_hash", &Transaction::authorizationHash},
    {"pump", &Transaction::pump},
    {"id_user", &Transaction::idUser},
    {"id_person", &Transaction::idPerson},
    {"id_gas_auth_type", &Transaction::idGasAuthType},
    {"id_working_day", &Transaction::idWorkingDay},
    {"person_name", &Transaction::personName},
    {"created_at", &Transaction::createdAt},
    {"id_product", &Transaction::idProduct},
    {"product_name", &Transaction::productName},
    {"product_code", &Transaction::productCode},
    {"id_economic_activity", &Transaction::idEconomicActivity},
    {"final_unit_price", &Transaction::finalUnitPrice},
    {"final_amount", &Transaction::finalAmount},
    {"final_quantity", &Transaction::finalQuantity},
    {"nozzle", &Transaction::nozzle},
    {"final_pump_date", &Transaction::finalPumpDate},
    {"final_pump_time", &Transaction::finalPumpTime},
    {"customer_id_person", &Transaction::customerIdPerson},
    {"customer_name", &Transaction::customerName},
    {"customer_id_type_identification", &Transaction::customerIdTypeIdentification},
    {"customer_cd_identification", &Transaction::customerCdIdentification},
    {"can_create_invoice", &Transaction::canCreateInvoice},
    {"status", &Transaction::status},
    {"updated_by", &Transaction::updatedBy},
    {"updated_at", &Transaction::updatedAt},
    {"cd_transaction", &Transaction::cdTransaction},
    {"cd_transaction_hacienda", &Transaction::cdTransactionHacienda},
};
// Stops the build when a row is added or dropped without updating the count. It can't notice a
// struct member that has no row, nor a key paired with the wrong member.
static_assert(std::size(kFields) == 29);

} // namespace

Transaction Transaction::fromJson(const Json& json) {
    JsonIo::requireObject(json, "transaction");
    Transaction transaction;
    // The member pointer selects the target: for the row "pump", this assigns transaction.pump.
    for (const auto& [key, field] : kFields)
        transaction.*field = JsonIo::readText(json, key);
    return transaction;
}

Json Transaction::toJson() const {
    Json json = Json::object();
    // Table order becomes key order, because the ordered JSON type keeps insertion order.
    for (const auto& [key, field] : kFields)
        JsonIo::writeText(json, key, this->*field);
    return json;
}

// Hashing has_value() as well as the text separates an absent hash from an empty one, which
// equality also treats as different. Two dispenses without a hash are equal and hash alike, so a
// set keeps only one of them.
size_t qHash(const Transaction& transaction, size_t seed) {
    return qHashMulti(seed, transaction.authorizationHash.has_value(),
                      transaction.authorizationHash.value_or(QString()));
}
