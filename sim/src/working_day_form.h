#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The body of the open and close working-day calls, read strictly: coordinates are numbers,
// ids and flags integers, the card amount text and the count a list of denominations, each
// with its texts and an integer quantity. What the values mean (whose sale point, which
// denominations) is for the endpoint to judge.
struct WorkingDayForm {
    using Json = nlohmann::ordered_json;

    // A quantity far beyond any till is a mistake, not a count.
    static constexpr qint64 kMaxQuantity = 1'000'000'000;

    struct Counted {
        QString denominationId;
        qint64 quantity = 0;
    };

    qint64 salePoint = 0;
    std::optional<qint64> salesAgent;
    std::optional<qint64> operationCenter;
    std::optional<qint64> company;
    qint64 currency = 0;
    std::optional<qint64> preview; // 0 or 1
    std::optional<QString> cardAmount;
    std::vector<Counted> counted;
    Json denominations = Json::array(); // as sent

    // nullopt when the body does not have the shape above.
    static std::optional<WorkingDayForm> read(const QByteArray& bytes);
};
