/*
 * Converts the customer of an authorization from and to JSON, as six texts under the same keys in
 * both directions. Nothing is parsed or checked for its content here.
 */
#include "model/authorization_customer.h"

#include "resources/json_io.h"

AuthorizationCustomer AuthorizationCustomer::fromJson(const Json& json) {
    JsonIo::requireObject(json, "authorization customer");
    AuthorizationCustomer customer;
    customer.idTypeIdentification = JsonIo::readText(json, "id_type_identification");
    customer.name = JsonIo::readText(json, "name");
    customer.lastName = JsonIo::readText(json, "last_name");
    customer.cdIdentification = JsonIo::readText(json, "cd_identification");
    customer.plate = JsonIo::readText(json, "plate");
    // Stays text like the ids; code that calculates with the days must convert them and allow for
    // an absent value.
    customer.daysPaymentTerm = JsonIo::readText(json, "days_payment_term");
    return customer;
}

Json AuthorizationCustomer::toJson() const {
    // The JSON type keeps insertion order, so the order of the calls below is the order of the
    // keys.
    Json json = Json::object();
    JsonIo::writeText(json, "id_type_identification", idTypeIdentification);
    JsonIo::writeText(json, "name", name);
    JsonIo::writeText(json, "last_name", lastName);
    JsonIo::writeText(json, "cd_identification", cdIdentification);
    JsonIo::writeText(json, "plate", plate);
    JsonIo::writeText(json, "days_payment_term", daysPaymentTerm);
    return json;
}
