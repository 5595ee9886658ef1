/*
 * Loads two catalogues from the seed and answers lookups on them. load() checks and shapes the
 * entries first, document types into a hash by country and payment methods into one flat vector;
 * the const queries then filter those and return copies, so callers may change a result freely.
 * Until load() has run, lookups find nothing.
 */
#include "sale_catalogues.h"

#include "record_keys.h"
#include "seed_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// "ALL" is deliberately absent: it is a filter for queries, and a seeded method that lists it is
// rejected.
const QStringList kTransactionTypes{QStringLiteral("C"), QStringLiteral("CC"),
                                    QStringLiteral("PP")};

} // namespace

// Meant to run once per object: a country loaded again replaces its list, but methods are appended
// and would appear twice.
void SaleCatalogues::load(const Json& seed, const QStringList& companyIds) {
    if (const Json* byCountry = seed::optionalObject(seed, "documentTypes")) {
        for (auto it = byCountry->begin(); it != byCountry->end(); ++it) {
            const QString where = QStringLiteral("documentTypes.%1").arg(seed::qs(it.key()));
            if (!it->is_array())
                throw seed::Problem{where + QStringLiteral(" debe ser una lista")};
            documentTypes_.insert(seed::qs(it.key()),
                                  seed::shapeAll(*it, record_keys::documentType, where));
        }
    }
    if (const Json* list = seed::optionalArray(seed, "paymentMethods")) {
        for (std::size_t i = 0; i < list->size(); ++i)
            readMethod((*list)[i], QStringLiteral("paymentMethods[%1]").arg(i), companyIds);
    }
}

// A method is seeded flat: its record's keys plus "id_company" and the transaction "types" it
// serves.
void SaleCatalogues::readMethod(const Json& source, const QString& where,
                                const QStringList& companyIds) {
    if (!source.is_object())
        throw seed::Problem{where + QStringLiteral(" no es un objeto")};
    Method method;
    method.companyId = seed::requiredText(source, "id_company", where);
    // A mistyped company id would otherwise yield a method that no query for a real company
    // returns.
    if (!companyIds.contains(method.companyId))
        throw seed::Problem{where +
                            QStringLiteral(": la empresa %1 no existe").arg(method.companyId)};
    const Json& types = seed::member(source, "types", where);
    if (!types.is_array() || types.empty())
        throw seed::Problem{where + QStringLiteral(": \"types\" debe ser una lista no vacía")};
    for (const Json& type : types) {
        // The string test must come first, since get<std::string>() throws the library's own
        // exception on any other JSON type.
        if (!type.is_string() || !kTransactionTypes.contains(seed::qs(type.get<std::string>())))
            throw seed::Problem{where + QStringLiteral(": tipo de transacción inválido")};
        method.types << seed::qs(type.get<std::string>());
    }
    // Works on a copy because source is const and both members are still needed there.
    Json record = source;
    record.erase("id_company");
    record.erase("types");
    method.record = seed::shape(record, record_keys::paymentMethod, where);
    methods_.push_back(std::move(method));
}

Json SaleCatalogues::documentTypes(const QString& countryId) const {
    Json list = Json::array();
    // value() gives an empty vector for an unknown country, so the result is [] and not null.
    for (const Json& type : documentTypes_.value(countryId))
        list.push_back(type);
    return list;
}

std::optional<Json> SaleCatalogues::paymentMethods(const QString& companyId,
                                                   const QString& type) const {
    // A method with types C and PP is listed for "C", "PP" and "ALL" but not for "CC". A valid
    // type without methods gives an empty array, not nullopt.
    const bool all = type == QLatin1String("ALL");
    if (!all && !isTransactionType(type))
        return std::nullopt;
    Json list = Json::array();
    for (const Method& method : methods_) {
        if (method.companyId == companyId && (all || method.types.contains(type)))
            list.push_back(method.record);
    }
    return list;
}

std::optional<Json> SaleCatalogues::paymentMethod(const QString& companyId, const QString& methodId,
                                                  const QString& methodCompanyId) const {
    // All three ids must match; the first hit in seed order wins.
    const auto found = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) {
        return m.companyId == companyId && seed::text(m.record, "id_payment_method") == methodId &&
               seed::text(m.record, "id_payment_method_company") == methodCompanyId;
    });
    return found != methods_.end() ? std::optional<Json>(found->record) : std::nullopt;
}

std::optional<Json> SaleCatalogues::documentType(const QString& countryId,
                                                 const QString& typeId) const {
    for (const Json& type : documentTypes_.value(countryId)) {
        if (seed::text(type, "id_type_identification") == typeId)
            return type;
    }
    return std::nullopt;
}

bool SaleCatalogues::isTransactionType(const QString& type) {
    return kTransactionTypes.contains(type);
}
