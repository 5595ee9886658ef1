/*
 * Writes a payment as JSON, with the optional texts going through writeText and the amounts
 * assigned directly as doubles so they stay unquoted.
 */
#include "model/payment.h"

#include "resources/json_io.h"

Json Payment::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "cdReference", cdReference);
    JsonIo::writeText(json, "idPaymentMethod", idPaymentMethod);
    JsonIo::writeText(json, "idPaymentMethodCompany", idPaymentMethodCompany);
    json["paymentAmount"] = paymentAmount;
    json["totalChange"] = totalChange;
    return json;
}
