#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The body of the shop search (FindProductRequest), read strictly: exactly its nine keys, the
// company, business group and station null or integers (null when the terminal has none
// stored), the search text as text and every other value an integer. What the values mean is for
// the endpoint to judge.
struct FindProductForm {
    std::optional<qint64> company;
    std::optional<qint64> businessGroup;
    std::optional<qint64> operationCenter;
    qint64 findFilter = 0;
    QString value;
    qint64 rowsOffSet = 0;
    qint64 rowsPerPage = 0;
    qint64 priceList = 0;
    qint64 wareHouse = 0;

    // nullopt when the body does not have that shape; *problem then names the first mistake in
    // Spanish, e.g. falta "idWareHouse".
    static std::optional<FindProductForm> read(const QByteArray& bytes, QString* problem);
};
