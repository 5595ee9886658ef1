#pragma once

#include "model/denomination.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the working-day open and close calls. The page fills the sale point, the counted
// denominations and, when closing, the sales agent, the preview flag and the card amount; the
// API client sets the company and the station from the stored records before each send.
struct WorkingDayRequest {
    double longitude = 0.0;
    double latitude = 0.0;
    double accuracy = 0.0;
    qint64 idSalePoint = 0;
    std::optional<qint64> idSalesAgent;
    std::optional<qint64> idOperationCenter;
    std::optional<qint64> idCompany;
    qint64 idCurrency = 1;
    // 1 for the preview close, 0 for the final close; unset when opening.
    std::optional<int> preview;
    // The card field's text as typed ("0" when empty); closing only.
    std::optional<QString> cardAmount;
    // Only the denominations counted (quantity above 0), in list order.
    QList<Denomination> denominations;

    // The keys in the server's order; the optional ones only when set.
    nlohmann::ordered_json toJson() const;

    // An id the server sent as text, as the integer the request carries; nothing when it is
    // absent or not an integer.
    static std::optional<qint64> parseId(const std::optional<QString>& id);

    bool operator==(const WorkingDayRequest&) const = default;
};
