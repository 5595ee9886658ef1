#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the customer lookup by identification. The caller sets the country, the document
// type and the number; the API client fills the company and the business group from the
// stored records just before sending (each stays null when that record is not stored).
struct FindCustomerRequest {
    std::optional<qint64> idCompany;
    std::optional<qint64> idBussinesGroup;
    std::optional<qint64> idCountry;
    // The chosen document type's id_type_identification.
    std::optional<qint64> idTypeDocument;
    std::optional<QString> numDocument;

    // Every key, absent values as null; "idBussinesGroup" is spelled as the server expects.
    nlohmann::ordered_json toJson() const;
};
