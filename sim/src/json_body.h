#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Strict reading of request bodies: a member of the wrong JSON type counts as missing, so an
// endpoint refuses it instead of guessing what the client meant.
namespace json_body {

using Json = nlohmann::ordered_json;

// The parsed body when it is a JSON object; nullopt for anything else (not JSON, invalid
// UTF-8, an array, ...).
std::optional<Json> object(const QByteArray& bytes);

// The text member key; *ok becomes false when it is missing or not text.
std::string text(const Json& object, const char* key, bool* ok);
// The text member key, or nullopt when it is missing or not text.
std::optional<std::string> optionalText(const Json& object, const char* key);
// The integer member key, or nullopt when it is missing or not an integer that fits in qint64.
std::optional<qint64> integer(const Json& object, const char* key);
// Missing, null or an integer, as clients write ids they may not have.
bool isOptionalInteger(const Json& object, const char* key);
// Missing, or an integer: a key a client writes only when it has a value.
bool isAbsentOrInteger(const Json& object, const char* key);

} // namespace json_body
