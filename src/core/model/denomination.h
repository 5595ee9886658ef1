#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One cash denomination of the station's currency, and how many pieces of it were counted.
struct Denomination {
    std::optional<QString> idDenomination;
    std::optional<QString> codeCurrency;
    std::optional<QString> nameCurrency;
    std::optional<QString> codeSymbol;
    std::optional<QString> cdDenomination;
    std::optional<QString> dsDenominations;
    // The face value of one piece, as decimal text.
    std::optional<QString> amountDenominations;
    // Pieces counted; absent or null in a reply reads as 0.
    qint64 quantity = 0;

    // A quantity that is not an integer (or does not fit one) fails the whole reply.
    static Denomination fromJson(const nlohmann::ordered_json& json);
    // Only the keys that hold a value; the quantity always.
    nlohmann::ordered_json toJson() const;

    // The face value as a number; 0 when the server sent none or no number.
    double faceValue() const;

    bool operator==(const Denomination&) const = default;
};
