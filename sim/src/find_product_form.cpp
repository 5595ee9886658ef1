/*
 * Turns the raw body of a shop search into a typed form, or into a Spanish message about the first
 * mistake. The whole shape is checked before any field is filled, so the filling code can take
 * each value without testing it again. The key tables drive the checks: a new key must be added
 * there as well as to the struct and to read().
 */
#include "find_product_form.h"

#include "json_body.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using Json = json_body::Json;

// These keys must be present but may be null, unlike the integers below.
constexpr std::array<std::string_view, 3> kNullableIds{"idCompany", "idBussinesGroup",
                                                       "idOperationCenter"};
constexpr std::array<std::string_view, 5> kIntegers{"findFilter", "rowsOffSet", "rowsPerPage",
                                                    "idPriceList", "idWareHouse"};

// Together with the presence tests in mistakeOf(), this makes the set of keys exact.
bool isKnown(const std::string& key) {
    return key == "value" ||
           std::find(kNullableIds.begin(), kNullableIds.end(), key) != kNullableIds.end() ||
           std::find(kIntegers.begin(), kIntegers.end(), key) != kIntegers.end();
}

QString keyText(std::string_view key) {
    return QLatin1Char('"') + QString::fromUtf8(key.data(), qsizetype(key.size())) +
           QLatin1Char('"');
}

// The first mistake of the body, or a null string.
QString mistakeOf(const Json& source) {
    // Unknown keys are reported before missing ones, so a body with a misspelt key names the
    // misspelling and not the key it left out.
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (!isKnown(it.key()))
            return QStringLiteral("clave desconocida ") + keyText(it.key());
    }
    for (const std::string_view key : kNullableIds) {
        // The lookups take a std::string or a C string, and a string_view does not promise a
        // closing zero.
        const std::string name(key);
        // Tested apart from the type, so that an absent key gets its own message and is not taken
        // for null.
        if (!source.contains(name))
            return QStringLiteral("falta ") + keyText(key);
        if (!json_body::isOptionalInteger(source, name.c_str()))
            return keyText(key) + QStringLiteral(" debe ser un número entero o null");
    }
    if (!source.contains("value"))
        return QStringLiteral("falta \"value\"");
    if (!source.at("value").is_string())
        return QStringLiteral("\"value\" debe ser texto");
    for (const std::string_view key : kIntegers) {
        const std::string name(key);
        if (!source.contains(name))
            return QStringLiteral("falta ") + keyText(key);
        if (!json_body::integer(source, name.c_str()))
            return keyText(key) + QStringLiteral(" debe ser un número entero");
    }
    return {};
}

} // namespace

// Writes *problem only on failure, so the pointer must be valid and the caller should judge by the
// result.
std::optional<FindProductForm> FindProductForm::read(const QByteArray& bytes, QString* problem) {
    const std::optional<Json> source = json_body::object(bytes);
    if (!source) {
        *problem = QStringLiteral("el cuerpo debe ser un objeto JSON");
        return std::nullopt;
    }
    const QString mistake = mistakeOf(*source);
    if (!mistake.isNull()) {
        *problem = mistake;
        return std::nullopt;
    }
    FindProductForm form;
    // For these three, an empty optional carries the body's null into the form.
    form.company = json_body::integer(*source, "idCompany");
    form.businessGroup = json_body::integer(*source, "idBussinesGroup");
    form.operationCenter = json_body::integer(*source, "idOperationCenter");
    // Dereferenced without a test, here and below, because mistakeOf() has already found an
    // integer under each of these keys.
    form.findFilter = *json_body::integer(*source, "findFilter");
    form.value = QString::fromStdString(source->at("value").get<std::string>());
    form.rowsOffSet = *json_body::integer(*source, "rowsOffSet");
    form.rowsPerPage = *json_body::integer(*source, "rowsPerPage");
    form.priceList = *json_body::integer(*source, "idPriceList");
    form.wareHouse = *json_body::integer(*source, "idWareHouse");
    return form;
}
