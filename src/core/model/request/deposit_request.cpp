/*
 * Writes a deposit as a flat JSON object of texts, passing the amount on unparsed. An untouched
 * reference goes out as an empty text, since its default is present.
 */
#include "model/request/deposit_request.h"

#include "resources/json_io.h"

Json DepositRequest::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_operation_center", idOperationCenter);
    JsonIo::writeText(json, "id_payment_method", idPaymentMethod);
    JsonIo::writeText(json, "id_payment_method_company", idPaymentMethodCompany);
    JsonIo::writeText(json, "ob_movement_cash", obMovementCash);
    JsonIo::writeText(json, "amount", amount);
    JsonIo::writeText(json, "reference", reference);
    JsonIo::writeText(json, "id_currency", idCurrency);
    return json;
}
