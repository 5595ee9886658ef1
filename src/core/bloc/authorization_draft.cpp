/*
 * Checks the calculator's choices and turns them into the request for the pump. The two steps are
 * independent: toRequest() does not repeat the checks of refusal(), so a caller has to ask for the
 * refusal first.
 */
#include "bloc/authorization_draft.h"

#include "bloc/payment_options.h"
#include "resources/id_text.h"

std::optional<QString> AuthorizationDraft::refusal() const {
    // A full tank needs no amount. For the other kinds this comes before the line check, so a
    // draft lacking both reports the amount.
    if (limit.kind() != DispenseLimit::Kind::fullTank && limit.amount() == 0.0)
        return QStringLiteral("Por favor ingrese un monto");
    if (paymentType == PaymentOptions::kCash || line)
        return std::nullopt;
    if (paymentType == PaymentOptions::kCredit)
        return QStringLiteral("Por favor ingrese una Línea de Crédito");
    return QStringLiteral("Por favor ingrese una Línea de Prepago");
}

std::optional<AuthorizePumpRequest>
AuthorizationDraft::toRequest(const std::optional<Work>& working, std::optional<qint64> idPriceList,
                              const QString& authorizationHash) const {
    // The limit's unit price serves only as a condition here; the request carries the product's
    // own price text.
    if (!product || !working || !idPriceList || !limit.unitPrice())
        return std::nullopt;
    const std::optional<qint64> idProduct = IdText::toInteger(product->idProduct);
    const std::optional<qint64> idWorkingDay = IdText::toInteger(working->idWorkingDay);
    const std::optional<qint64> idSchedule = IdText::toInteger(working->idSchedule);
    const std::optional<qint64> idScheduleEnc = IdText::toInteger(working->idScheduleEnc);
    if (!idProduct || !idWorkingDay || !idSchedule || !idScheduleEnc)
        return std::nullopt;

    AuthorizePumpRequest request;
    request.pump = pump;
    request.idProduct = *idProduct;
    request.idPriceList = *idPriceList;
    // The enum's numeric value is what gets sent, so reordering or renumbering DispenseLimit::Kind
    // would change the request's meaning.
    request.idGasAuthType = int(limit.kind());
    request.idWorkingDay = *idWorkingDay;
    request.idSchedule = *idSchedule;
    request.idScheduleEnc = *idScheduleEnc;
    // Depends on the line alone, not on the payment type. Without a line these fields keep the
    // request's defaults.
    if (line) {
        request.idClientLimit = line->idClientLimit;
        request.idPersonCustomer = line->idPerson;
        request.idVehicle = line->idVehicle;
        request.extras = line->extras;
    }
    request.typeTransaction = paymentType;
    request.quantity = limit.quantity();
    request.amount = limit.amount();
    request.unitPrice = product->unitPrice.value_or(QString());
    request.authorizationHash = authorizationHash;
    request.needInvoice = needInvoice;
    request.needCoupons = needCoupons;
    return request;
}
