#pragma once

#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the call that loads the fuels a pump sells. The caller sets the price list and the
// pump; the API client fills the company, the station and the business group from the stored
// records just before sending (each null when that record is not stored).
struct ProductsRequest {
    std::optional<qint64> idCompany;
    std::optional<qint64> idOperationCenter;
    // The first station of the tag login's price list; 0 when the login lists no station.
    qint64 idPriceList = 0;
    std::optional<qint64> idBussinesGroup;
    // The pump number.
    qint64 pump = 0;

    // The five keys as JSON integers, in the server's order; "idBussinesGroup" is spelled as
    // the server expects.
    nlohmann::ordered_json toJson() const;

    bool operator==(const ProductsRequest&) const = default;
};
