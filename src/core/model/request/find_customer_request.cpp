/*
 * Writes the customer lookup with a fixed set of keys, so an unset id is sent as null and not left
 * out.
 */
#include "model/request/find_customer_request.h"

#include "resources/json_io.h"

namespace {

void writeInteger(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

} // namespace

// Ids travel as JSON integers, while the document number stays text and keeps any leading zeros.
Json FindCustomerRequest::toJson() const {
    Json json = Json::object();
    writeInteger(json, "idCompany", idCompany);
    writeInteger(json, "idBussinesGroup", idBussinesGroup);
    writeInteger(json, "idCountry", idCountry);
    writeInteger(json, "idTypeDocument", idTypeDocument);
    JsonIo::writeText(json, "numDocument", numDocument);
    return json;
}
