/*
 * Converts an authorization from and to JSON, with the same keys in both directions; a key renamed
 * on one side only would break the round trip. The customer is a nested record with a conversion
 * of its own.
 */
#include "model/authorization.h"

#include "resources/json_io.h"

Authorization Authorization::fromJson(const Json& json) {
    JsonIo::requireObject(json, "authorization");
    Authorization authorization;
    // This key names a text inside the record, not the record itself, although both are called
    // authorization.
    authorization.authorization = JsonIo::readText(json, "authorization");
    authorization.authorizationHash = JsonIo::readText(json, "authorization_hash");
    authorization.typeTransaction = JsonIo::readText(json, "type_transaction");
    authorization.idClientLimit = JsonIo::readText(json, "id_client_limit");
    authorization.authorizationCustomer =
        JsonIo::readRecord<AuthorizationCustomer>(json, "authorization_customer");
    return authorization;
}

Json Authorization::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "authorization", authorization);
    JsonIo::writeText(json, "authorization_hash", authorizationHash);
    JsonIo::writeText(json, "type_transaction", typeTransaction);
    JsonIo::writeText(json, "id_client_limit", idClientLimit);
    // Without a customer the object has four keys, with one it has five.
    if (authorizationCustomer)
        json["authorization_customer"] = authorizationCustomer->toJson();
    return json;
}
