#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

using Json = nlohmann::ordered_json;

// A reply or stored record whose values have another JSON type than the record declares.
// Thrown by the readers; the API client treats it exactly like a transport failure.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one place that knows how record fields map to JSON values.
class JsonIo {
public:
    // The value must be a JSON object; anything else throws JsonTypeError.
    static const Json& requireObject(const Json& value, const char* what);

    // Missing key or null -> nothing; a string -> its text; anything else throws.
    static std::optional<QString> readText(const Json& object, const char* key);
    // Like readText, but a missing or null value reads as the empty text.
    static QString readTextOrEmpty(const Json& object, const char* key);
    // Missing key or null -> nothing; a boolean -> its value; anything else throws.
    static std::optional<bool> readBool(const Json& object, const char* key);
    // Missing key or null -> nothing; a whole number that fits 64 bits -> its value; anything
    // else (a fraction, a text, a number beyond the range) throws.
    static std::optional<qint64> readInteger(const Json& object, const char* key);

    // Writes the text, or JSON null when absent.
    static void writeText(Json& object, const char* key, const std::optional<QString>& value);
    // Writes the text only when present.
    static void writeTextIfPresent(Json& object, const char* key,
                                   const std::optional<QString>& value);
    static void writeBool(Json& object, const char* key, const std::optional<bool>& value);

    // Missing key or null -> nothing; an object -> T::fromJson of it; anything else throws.
    template <class T>
    static std::optional<T> readRecord(const Json& object, const char* key) {
        const Json* value = find(object, key);
        if (!value || value->is_null())
            return std::nullopt;
        return T::fromJson(requireObject(*value, key));
    }

    // Missing key or null -> nothing (not an empty list); a list of objects -> every element in
    // order; anything else throws.
    template <class T>
    static std::optional<QList<T>> readList(const Json& object, const char* key) {
        const Json* value = find(object, key);
        if (!value || value->is_null())
            return std::nullopt;
        if (!value->is_array())
            throw JsonTypeError(std::string("expected a list at \"") + key + "\"");
        QList<T> items;
        items.reserve(static_cast<qsizetype>(value->size()));
        for (const Json& element : *value)
            items.append(T::fromJson(requireObject(element, key)));
        return items;
    }

    // Missing key or null -> nothing; a list of strings -> every element; anything else throws.
    static std::optional<QList<QString>> readTextList(const Json& object, const char* key);

    template <class T>
    static Json writeList(const QList<T>& items) {
        Json array = Json::array();
        for (const T& item : items)
            array.push_back(item.toJson());
        return array;
    }

    // Parses UTF-8 JSON text; malformed text throws JsonTypeError.
    static Json parse(const QByteArray& utf8);
    static Json parse(const QString& text);
    static QString dump(const Json& value);

    static const Json* find(const Json& object, const char* key);
};
