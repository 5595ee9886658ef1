/*
 * Reads typed fields out of JSON objects, writes them back, and converts between JSON and text.
 * The field readers go through find, which separates a missing key from a value, and then check
 * the type before converting. Missing and null both give nothing, while a wrong type throws
 * JsonTypeError naming the key, so a caller never receives a silently converted value.
 */
#include "resources/json_io.h"

#include <cstdint>
#include <limits>

const Json* JsonIo::find(const Json& object, const char* key) {
    if (!object.is_object())
        throw JsonTypeError("expected a JSON object");
    auto it = object.find(key);
    // The pointer refers into the object, so it must not be kept after the object is changed or
    // destroyed.
    return it == object.end() ? nullptr : &*it;
}

const Json& JsonIo::requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        throw JsonTypeError(std::string("expected an object at \"") + what + "\"");
    return value;
}

std::optional<QString> JsonIo::readText(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw JsonTypeError(std::string("expected text at \"") + key + "\"");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

QString JsonIo::readTextOrEmpty(const Json& object, const char* key) {
    return readText(object, key).value_or(QString());
}

std::optional<bool> JsonIo::readBool(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_boolean())
        throw JsonTypeError(std::string("expected a boolean at \"") + key + "\"");
    return value->get<bool>();
}

std::optional<qint64> JsonIo::readInteger(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so they are range-checked here before
    // the cast: 9223372036854775808 throws instead of turning negative.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonTypeError(std::string("integer out of range at \"") + key + "\"");
        return qint64(number);
    }
    // Negative integers pass this test; 1.0 is held as a floating-point number and is refused,
    // although its value is whole.
    if (!value->is_number_integer())
        throw JsonTypeError(std::string("expected an integer at \"") + key + "\"");
    return value->get<qint64>();
}

std::optional<QList<QString>> JsonIo::readTextList(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_array())
        throw JsonTypeError(std::string("expected a list at \"") + key + "\"");
    QList<QString> items;
    for (const Json& element : *value) {
        // A single null or non-text element fails the whole list; none is skipped.
        if (!element.is_string())
            throw JsonTypeError(std::string("expected text in the list \"") + key + "\"");
        items.append(QString::fromStdString(element.get_ref<const std::string&>()));
    }
    return items;
}

void JsonIo::writeText(Json& object, const char* key, const std::optional<QString>& value) {
    if (value)
        object[key] = value->toStdString();
    else
        object[key] = nullptr;
}

void JsonIo::writeTextIfPresent(Json& object, const char* key,
                                const std::optional<QString>& value) {
    // When the value is absent, an entry already stored under the key stays as it was.
    if (value)
        object[key] = value->toStdString();
}

void JsonIo::writeBool(Json& object, const char* key, const std::optional<bool>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

Json JsonIo::parse(const QByteArray& utf8) {
    // With exceptions off, malformed text yields a discarded value, which is turned into
    // JsonTypeError so callers handle one error type.
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        throw JsonTypeError("the text is not valid JSON");
    return value;
}

Json JsonIo::parse(const QString& text) {
    return parse(text.toUtf8());
}

QString JsonIo::dump(const Json& value) {
    // An indent of -1 gives compact, single-line output; the replace handler substitutes U+FFFD
    // for invalid UTF-8 instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
