/*
 * Converts a user between JSON and its struct. Twelve fields travel as text and one as a boolean,
 * and the two functions list the same 13 keys by hand, so a change to one must be made in the
 * other. The object check comes before any lookup.
 */
#include "model/user.h"

#include "resources/json_io.h"

User User::fromJson(const Json& json) {
    JsonIo::requireObject(json, "user");
    User user;
    user.idUser = JsonIo::readText(json, "id_user");
    user.idPerson = JsonIo::readText(json, "id_person");
    user.idSaleAgent = JsonIo::readText(json, "id_sale_agent");
    user.name = JsonIo::readText(json, "name");
    user.lastName = JsonIo::readText(json, "last_name");
    user.idTypeIdentification = JsonIo::readText(json, "id_type_identification");
    user.image = JsonIo::readText(json, "image");
    user.nmIdentification = JsonIo::readText(json, "nm_identification");
    user.idSecurityGroup = JsonIo::readText(json, "id_security_group");
    user.nmSecurityGroup = JsonIo::readText(json, "nm_security_group");
    // Read as text although the name suggests a flag, as is "has_pin" below; code using them must
    // compare text, not truth values.
    user.isDefault = JsonIo::readText(json, "is_default");
    user.hasPin = JsonIo::readText(json, "has_pin");
    // The only key read as a boolean, so it needs readBool here and writeBool in toJson.
    user.isLogged = JsonIo::readBool(json, "is_logged");
    return user;
}

Json User::toJson() const {
    // Begins as an empty object; the calls below fix the key order in the output.
    Json json = Json::object();
    JsonIo::writeText(json, "id_user", idUser);
    JsonIo::writeText(json, "id_person", idPerson);
    JsonIo::writeText(json, "id_sale_agent", idSaleAgent);
    JsonIo::writeText(json, "name", name);
    JsonIo::writeText(json, "last_name", lastName);
    JsonIo::writeText(json, "id_type_identification", idTypeIdentification);
    JsonIo::writeText(json, "image", image);
    JsonIo::writeText(json, "nm_identification", nmIdentification);
    JsonIo::writeText(json, "id_security_group", idSecurityGroup);
    JsonIo::writeText(json, "nm_security_group", nmSecurityGroup);
    JsonIo::writeText(json, "is_default", isDefault);
    JsonIo::writeText(json, "has_pin", hasPin);
    JsonIo::writeBool(json, "is_logged", isLogged);
    return json;
}
