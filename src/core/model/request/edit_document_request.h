#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

// Body of the amendment of an issued document's informative fields.
struct EditDocumentRequest {
    QString km;
    QString observation;
    QString plate;

    // What the edit dialog sends for what was typed: kilometres trimmed, observations and
    // plate trimmed and upper-cased.
    static EditDocumentRequest fromForm(const QString& plate, const QString& km,
                                        const QString& observations);

    // "km", "observation", "plate", in this order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const EditDocumentRequest&) const = default;
};
