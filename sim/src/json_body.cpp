/*
 * Parses a request body without exceptions and reads typed members from it, reporting a bad body
 * or member as nullopt or a false flag. integer makes the type and range check that
 * isOptionalInteger and isAbsentOrInteger rest on; those two differ only in whether an explicit
 * null passes.
 */
#include "json_body.h"

#include <cstdint>
#include <limits>

namespace json_body {

std::optional<Json> object(const QByteArray& bytes) {
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    return parsed.is_object() ? std::optional<Json>(std::move(parsed)) : std::nullopt;
}

std::string text(const Json& object, const char* key, bool* ok) {
    const std::optional<std::string> value = optionalText(object, key);
    // *ok is only ever lowered, so a caller can set it to true once and test it after several
    // reads.
    if (!value)
        *ok = false;
    return value.value_or(std::string());
}

std::optional<std::string> optionalText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<qint64> integer(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    // A value above the qint64 range, such as 9223372036854775808, is stored as unsigned and would
    // change its value in the conversion below.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return found->get<qint64>();
}

bool isOptionalInteger(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() || integer(object, key).has_value();
}

bool isAbsentOrInteger(const Json& object, const char* key) {
    return !object.contains(key) || integer(object, key).has_value();
}

} // namespace json_body
