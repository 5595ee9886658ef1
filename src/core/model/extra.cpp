/*
 * Builds the three kinds of extra information, each with its fixed id and key, and maps them to
 * and from JSON through JsonIo.
 */
#include "model/extra.h"

#include "resources/json_io.h"

// The value is taken as given, so an empty text yields a present but empty value rather than an
// absent one.
Extra Extra::plate(const QString& value) {
    return Extra{kPlateKind, QStringLiteral("PLACA"), value};
}

Extra Extra::kilometres(const QString& value) {
    return Extra{kKilometresKind, QStringLiteral("KM"), value};
}

Extra Extra::remarks(const QString& value) {
    return Extra{kRemarksKind, QStringLiteral("OBSERVACIONES"), value};
}

Extra Extra::fromJson(const Json& json) {
    JsonIo::requireObject(json, "extra");
    Extra extra;
    extra.idExtraInformation = JsonIo::readText(json, "idExtraInformation");
    extra.key = JsonIo::readText(json, "key");
    extra.value = JsonIo::readText(json, "value");
    return extra;
}

Json Extra::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "idExtraInformation", idExtraInformation);
    JsonIo::writeText(json, "key", key);
    JsonIo::writeText(json, "value", value);
    return json;
}
