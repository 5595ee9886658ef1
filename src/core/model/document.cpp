/*
 * Converts an issued sales document between snake_case JSON and its struct. Reading fills a fresh
 * document key by key, and writing emits the same keys in the same order. No value is interpreted
 * on the way, so amounts and dates come out exactly as they were held, with no rounding or
 * reformatting.
 */
#include "model/document.h"

#include "resources/json_io.h"

Document Document::fromJson(const Json& json) {
    JsonIo::requireObject(json, "document");
    Document document;
    document.idTransaction = JsonIo::readText(json, "id_transaction");
    document.cdTransaction = JsonIo::readText(json, "cd_transaction");
    document.cdTransactionHacienda = JsonIo::readText(json, "cd_transaction_hacienda");
    document.nmIdentification = JsonIo::readText(json, "nm_identification");
    document.personNameCustomer = JsonIo::readText(json, "person_name_customer");
    // This and the name above describe the customer through person_ keys, separate from
    // nm_identification, which has its own member.
    document.personIdentificationCustomer =
        JsonIo::readText(json, "person_identification_customer");
    // A flag held as text, not as a bool, so code that tests it must compare the text; mere
    // presence does not mean it is on.
    document.isDefaultCustomer = JsonIo::readText(json, "is_default_customer");
    document.totalAmount = JsonIo::readText(json, "total_amount");
    document.totalDocument = JsonIo::readText(json, "total_document");
    document.createdAt = JsonIo::readText(json, "created_at");
    document.plate = JsonIo::readText(json, "plate");
    document.km = JsonIo::readText(json, "km");
    document.observations = JsonIo::readText(json, "observations");
    return document;
}

// Because absent values are written as null, the set of keys is the same for each document,
// whichever values it holds. The order of the calls fixes the order of the keys.
Json Document::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_transaction", idTransaction);
    JsonIo::writeText(json, "cd_transaction", cdTransaction);
    JsonIo::writeText(json, "cd_transaction_hacienda", cdTransactionHacienda);
    JsonIo::writeText(json, "nm_identification", nmIdentification);
    JsonIo::writeText(json, "person_name_customer", personNameCustomer);
    JsonIo::writeText(json, "person_identification_customer", personIdentificationCustomer);
    JsonIo::writeText(json, "is_default_customer", isDefaultCustomer);
    JsonIo::writeText(json, "total_amount", totalAmount);
    JsonIo::writeText(json, "total_document", totalDocument);
    JsonIo::writeText(json, "created_at", createdAt);
    JsonIo::writeText(json, "plate", plate);
    JsonIo::writeText(json, "km", km);
    JsonIo::writeText(json, "observations", observations);
    return json;
}
