#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Small readers for asserting on raw JSON replies: the keys of an object in order, a text member,
// one text member of every record of a list.
namespace json_probe {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

inline Keys keysOf(const Json& object) {
    Keys keys;
    if (!object.is_object())
        return keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

template <std::size_t N>
Keys keysOf(const std::array<std::string_view, N>& keys) {
    return Keys(keys.begin(), keys.end());
}

// The text member key, or a null QString when it is absent or not text.
inline QString textOf(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

inline QStringList textsOf(const Json& list, const char* key) {
    QStringList texts;
    if (!list.is_array())
        return texts;
    for (const Json& record : list)
        texts << textOf(record, key);
    return texts;
}

inline QByteArray encode(const Json& body) {
    return QByteArray::fromStdString(body.dump());
}

} // namespace json_probe
