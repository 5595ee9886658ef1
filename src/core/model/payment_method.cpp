/*
 * Maps a payment method between its optional texts and five JSON keys, which are the same in both
 * directions.
 */
#include "model/payment_method.h"

#include "resources/json_io.h"

PaymentMethod PaymentMethod::fromJson(const Json& json) {
    JsonIo::requireObject(json, "payment method");
    PaymentMethod method;
    // These two ids together decide equality, so methods that lack both compare equal whatever
    // their names, and a method with just one of them differs from one with both.
    method.idPaymentMethod = JsonIo::readText(json, "id_payment_method");
    method.idPaymentMethodCompany = JsonIo::readText(json, "id_payment_method_company");
    method.cdPaymentMethod = JsonIo::readText(json, "cd_payment_method");
    method.dsPaymentMethod = JsonIo::readText(json, "ds_payment_method");
    method.name = JsonIo::readText(json, "name");
    return method;
}

Json PaymentMethod::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_payment_method", idPaymentMethod);
    JsonIo::writeText(json, "id_payment_method_company", idPaymentMethodCompany);
    JsonIo::writeText(json, "cd_payment_method", cdPaymentMethod);
    JsonIo::writeText(json, "ds_payment_method", dsPaymentMethod);
    JsonIo::writeText(json, "name", name);
    return json;
}
