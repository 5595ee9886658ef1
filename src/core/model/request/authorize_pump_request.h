#pragma once

#include "model/extra.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Body of the call that authorizes a dispense on a pump. The calculator fills everything but
// the company and the station, which the API client sets from the stored records just before
// sending (null when not stored). Integers, texts and numbers travel exactly as typed here.
struct AuthorizePumpRequest {
    std::optional<qint64> idCompany;
    std::optional<qint64> idOperationCenter;
    // The pump number as the server sent it (text); it also names the pump in the path.
    QString pump;
    qint64 idProduct = 0;
    qint64 idPriceList = 0;
    // 1 full tank, 2 by amount, 3 by litres.
    int idGasAuthType = 2;
    qint64 idWorkingDay = 0;
    qint64 idSchedule = 0;
    qint64 idScheduleEnc = 0;
    // The chosen client line's ids; each key is written only when present.
    std::optional<QString> idClientLimit;
    std::optional<QString> idPersonCustomer;
    std::optional<QString> idVehicle;
    // "C" cash, "CC" credit line, "PP" prepaid line.
    QString typeTransaction;
    // Litres and money; −1 and −1 ask for a full tank.
    double quantity = 0.0;
    double amount = 0.0;
    // The product's unit price as the server sent it.
    QString unitPrice;
    QString origin = QStringLiteral("windows");
    // Marks this one authorization (see Utils::getAuthorizationHash).
    QString authorizationHash;
    bool needInvoice = false;
    bool needCoupons = false;
    // The chosen line's extras; written only when present.
    std::optional<QList<Extra>> extras;

    // The keys in the server's order; the line's ids and the extras only when present.
    nlohmann::ordered_json toJson() const;

    bool operator==(const AuthorizePumpRequest&) const = default;
};
