/*
 * Maps a printer to and from a JSON object of two camelCase keys, which must stay identical in
 * both directions to survive a round trip.
 */
#include "model/printer.h"

#include "resources/json_io.h"

Printer Printer::fromJson(const Json& json) {
    JsonIo::requireObject(json, "printer");
    Printer printer;
    printer.printerName = JsonIo::readText(json, "printerName");
    printer.printerDescription = JsonIo::readText(json, "printerDescription");
    return printer;
}

Json Printer::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "printerName", printerName);
    JsonIo::writeText(json, "printerDescription", printerDescription);
    return json;
}
