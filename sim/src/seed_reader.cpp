/*
 * Turns parsed seed JSON into checked values, and formats amounts and times as text. Failures are
 * thrown as Problem with a Spanish message built from the caller's place name and the key. The
 * array and object helpers fetch one section each, the required ones through member, and shapeAll
 * runs shape over a list to give records a fixed set and order of keys. Nothing is stored between
 * calls.
 */
#include "seed_reader.h"

#include <QDateTime>

#include <algorithm>

namespace seed {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string decimal(double value) {
    return QString::number(value, 'f', 2).toStdString();
}

std::string now() {
    return QDateTime::currentDateTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

QString text(const Json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? qs(found->get<std::string>()) : QString();
}

// The result is a reference into object, so it lives only as long as the seed does. A value that
// is not an object has no members, so it too is reported as lacking the key.
const Json& member(const Json& object, const char* key, const QString& where) {
    const auto found = object.find(key);
    if (found == object.end())
        throw Problem{QStringLiteral("%1: falta \"%2\"").arg(where, QLatin1String(key))};
    return *found;
}

const Json& array(const Json& seed, const char* key) {
    const Json& value = member(seed, key, QStringLiteral("semilla"));
    if (!value.is_array())
        throw Problem{QStringLiteral("\"%1\" debe ser una lista").arg(QLatin1String(key))};
    return value;
}

const Json* optionalArray(const Json& seed, const char* key) {
    // Only a missing key counts as left out: a key present with null goes on to array, which
    // throws.
    if (!seed.contains(key))
        return nullptr;
    return &array(seed, key);
}

const Json* optionalObject(const Json& seed, const char* key) {
    const auto found = seed.find(key);
    if (found == seed.end())
        return nullptr;
    if (!found->is_object())
        throw Problem{QStringLiteral("\"%1\" debe ser un objeto").arg(QLatin1String(key))};
    return &*found;
}

QString requiredText(const Json& object, const char* key, const QString& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string())
        throw Problem{QStringLiteral("%1: \"%2\" debe ser texto").arg(where, QLatin1String(key))};
    return qs(value.get<std::string>());
}

Json shape(const Json& source, std::span<const std::string_view> keys, const QString& where) {
    if (!source.is_object())
        throw Problem{QStringLiteral("%1 no es un objeto").arg(where)};
    // Unknown keys are refused before any value is copied, so a misspelt key is reported instead
    // of its field silently becoming null.
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            throw Problem{QStringLiteral("%1: clave desconocida \"%2\"").arg(where, qs(it.key()))};
    }
    Json record = Json::object();
    // Walking keys rather than source sets the order, because ordered_json keeps insertion order.
    for (const std::string_view key : keys) {
        const std::string name(key);
        const auto found = source.find(name);
        if (found == source.end() || found->is_null())
            record[name] = nullptr;
        else if (found->is_string())
            record[name] = *found;
        else
            throw Problem{QStringLiteral("%1: \"%2\" debe ser texto").arg(where, qs(name))};
    }
    return record;
}

std::vector<Json> shapeAll(const Json& list, std::span<const std::string_view> keys,
                           const QString& listName) {
    std::vector<Json> records;
    // The index goes into the place name, so a mistake in the fourth record of "x" is reported at
    // "x[3]".
    for (std::size_t i = 0; i < list.size(); ++i)
        records.push_back(shape(list[i], keys, QStringLiteral("%1[%2]").arg(listName).arg(i)));
    return records;
}

} // namespace seed
