#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The body of the dispense authorization (AuthorizePumpRequest), read strictly: ids and the
// kind are integers (the company and the station may be null), the line's three ids are text
// and present only when the terminal has a line, quantity and amount are numbers, the flags
// booleans and "extras" a list of Extra records. What the values mean (the pump's product, an
// allowed payment, a line with balance) is for the endpoint to judge.
struct AuthorizeForm {
    using Json = nlohmann::ordered_json;

    std::optional<qint64> company;
    std::optional<qint64> operationCenter;
    QString pump;
    qint64 product = 0;
    qint64 priceList = 0;
    qint64 kind = 0; // idGasAuthType
    qint64 workingDay = 0;
    qint64 schedule = 0;
    qint64 scheduleEnc = 0;
    std::optional<QString> clientLimit;
    std::optional<QString> personCustomer;
    std::optional<QString> vehicle;
    QString typeTransaction;
    double quantity = 0;
    double amount = 0;
    QString unitPrice;
    QString origin;
    QString hash;
    bool needInvoice = false;
    bool needCoupons = false;
    Json extras; // null when absent
    Json body;   // the whole body as received

    // The value of the first extra of this kind ("1" plate, "2" km, "3" remarks), or a null
    // string.
    QString extra(const char* kind) const;

    // nullopt when the body does not have the shape above.
    static std::optional<AuthorizeForm> read(const QByteArray& bytes);
};
