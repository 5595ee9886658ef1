#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The body of a new deposit: seven keys, every value text, only the station's id may be null.
// What the values mean (a known currency, a positive amount) is for the endpoint to judge.
struct DepositForm {
    std::optional<QString> operationCenter;
    QString paymentMethod;
    QString paymentMethodCompany;
    QString observations;
    QString amount;
    QString reference;
    QString currency;

    // nullopt when a key is missing or holds another JSON type.
    static std::optional<DepositForm> read(const QByteArray& bytes);
};
