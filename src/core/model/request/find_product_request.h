#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the shop catalogue search. The caller sets the search text, the price list and the
// warehouse; the API client fills the company, the business group and the station from the
// stored records just before sending (each stays null when that record is not stored).
struct FindProductRequest {
    std::optional<qint64> idCompany;
    std::optional<qint64> idBussinesGroup;
    std::optional<qint64> idOperationCenter;
    // Searches by name or code.
    qint64 findFilter = 3;
    // The search text as typed.
    QString value;
    qint64 rowsOffSet = 0;
    qint64 rowsPerPage = 1000;
    // The tag login's first station's price list.
    qint64 idPriceList = 0;
    // The tag login's sale point's warehouse.
    qint64 idWareHouse = 0;

    // Every key, in the server's order; the stored ids as integers or null. "idBussinesGroup"
    // is spelled as the server expects.
    nlohmann::ordered_json toJson() const;

    bool operator==(const FindProductRequest&) const = default;
};
