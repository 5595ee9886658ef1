#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

// Strict reading of a seed file. Every helper throws seed::Problem naming the place of the
// first mistake, so a typo in a seed stops the simulator with a clear reason instead of
// serving records the terminal would read differently.
namespace seed {

using Json = nlohmann::ordered_json;

struct Problem {
    QString what;
};

QString qs(const std::string& text);
// A number written the way the server writes amounts and volumes: two decimals.
std::string decimal(double value);
// The current local time as the server writes it: "yyyy-MM-dd HH:mm:ss".
std::string now();
// The text member key of record, or a null QString when it is absent, null or not text.
QString text(const Json& record, const char* key);

// The member key of object; a Problem when it is missing.
const Json& member(const Json& object, const char* key, const QString& where);
// The list key of the seed; a Problem when it is missing or not a list.
const Json& array(const Json& seed, const char* key);
// The list or object key of the seed, or nullptr when the seed leaves it out.
const Json* optionalArray(const Json& seed, const char* key);
const Json* optionalObject(const Json& seed, const char* key);

// A text member of object that must be present; a Problem otherwise.
QString requiredText(const Json& object, const char* key, const QString& where);

// Rebuilds a record with exactly the given keys, in that order; absent values become null.
// Keys outside the list and values that are not text are Problems.
Json shape(const Json& source, std::span<const std::string_view> keys, const QString& where);
std::vector<Json> shapeAll(const Json& list, std::span<const std::string_view> keys,
                           const QString& listName);

} // namespace seed
