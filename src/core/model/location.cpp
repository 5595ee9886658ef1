/*
 * Writes the coordinates directly as doubles, so zero appears as 0.0.
 */
#include "model/location.h"

#include "resources/json_io.h"

Json Location::toJson() const {
    Json json = Json::object();
    json["accuracy"] = accuracy;
    json["latitude"] = latitude;
    json["longitude"] = longitude;
    return json;
}
