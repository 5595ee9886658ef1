#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One piece of extra information that travels with a charge to a client's line and with the
// sales documents: the vehicle's plate, its kilometres or remarks.
struct Extra {
    // "1" plate, "2" kilometres, "3" remarks.
    std::optional<QString> idExtraInformation;
    // "PLACA", "KM" or "OBSERVACIONES" for the three kinds.
    std::optional<QString> key;
    std::optional<QString> value;

    static inline const QString kPlateKind = QStringLiteral("1");
    static inline const QString kKilometresKind = QStringLiteral("2");
    static inline const QString kRemarksKind = QStringLiteral("3");

    static Extra plate(const QString& value);
    static Extra kilometres(const QString& value);
    static Extra remarks(const QString& value);

    static Extra fromJson(const nlohmann::ordered_json& json);
    // The three keys always, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Extra&) const = default;
};
