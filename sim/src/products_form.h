#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// The body of the pump products call (ProductsRequest): five keys, all integers; the company,
// the station and the business group are null when the terminal has none stored. What the values
// mean is for the endpoint to judge.
struct ProductsForm {
    std::optional<qint64> company;
    std::optional<qint64> operationCenter;
    qint64 priceList = 0; // 0: the tag login had no station
    std::optional<qint64> businessGroup;
    qint64 pump = 0;

    // nullopt when a key is missing or holds another JSON type.
    static std::optional<ProductsForm> read(const QByteArray& bytes);
};
