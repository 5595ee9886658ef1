/*
 * Converts an identification document type between snake_case JSON and its struct, with the same
 * six keys in both directions. The values are copied as text and not checked against each other.
 */
#include "model/document_type.h"

#include "resources/json_io.h"

DocumentType DocumentType::fromJson(const Json& json) {
    JsonIo::requireObject(json, "document type");
    DocumentType type;
    type.idTypeIdentification = JsonIo::readText(json, "id_type_identification");
    type.cdTypeIdentification = JsonIo::readText(json, "cd_type_identification");
    type.nmIdentification = JsonIo::readText(json, "nm_identification");
    type.dsTypeIdentification = JsonIo::readText(json, "ds_type_identification");
    type.format = JsonIo::readText(json, "format");
    // Kept as plain text and not compiled here, so a malformed expression does not show up until
    // something builds a pattern from it.
    type.regexValid = JsonIo::readText(json, "regex_valid");
    return type;
}

Json DocumentType::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_type_identification", idTypeIdentification);
    JsonIo::writeText(json, "cd_type_identification", cdTypeIdentification);
    JsonIo::writeText(json, "nm_identification", nmIdentification);
    JsonIo::writeText(json, "ds_type_identification", dsTypeIdentification);
    JsonIo::writeText(json, "format", format);
    JsonIo::writeText(json, "regex_valid", regexValid);
    return json;
}
