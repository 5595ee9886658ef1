#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The catalogues the issuing screens look up: identification document types per country and
// payment methods per company and transaction type. Read from the seed's "documentTypes" and
// "paymentMethods", both optional. The customers are a CustomerDirectory.
class SaleCatalogues {
public:
    using Json = nlohmann::ordered_json;

    // Throws seed::Problem. companyIds are the seed's companies.
    void load(const Json& seed, const QStringList& companyIds);

    // The country's document types (a JSON array; empty for a country without any).
    Json documentTypes(const QString& countryId) const;
    // The company's payment methods for a transaction type "C", "CC" or "PP", or all of them
    // for "ALL" (a JSON array). nullopt for any other type.
    std::optional<Json> paymentMethods(const QString& companyId, const QString& type) const;
    // The company's method with this pair of ids, whatever the transaction types it serves, or
    // nullopt.
    std::optional<Json> paymentMethod(const QString& companyId, const QString& methodId,
                                      const QString& methodCompanyId) const;
    // The country's document type with this id, or nullopt.
    std::optional<Json> documentType(const QString& countryId, const QString& typeId) const;

    static bool isTransactionType(const QString& type);

private:
    struct Method {
        QString companyId;
        QStringList types;
        Json record;
    };

    void readMethod(const Json& source, const QString& where, const QStringList& companyIds);

    QHash<QString, std::vector<Json>> documentTypes_; // country -> types
    std::vector<Method> methods_;
};
