/*
 * Reads the payment-method catalogue: once the reply is known to be an object, envelope and list
 * are taken from it.
 */
#include "model/response/payment_methods_response.h"

#include "resources/json_io.h"

PaymentMethodsResponse PaymentMethodsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "payment methods reply");
    PaymentMethodsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.paymentMethods = JsonIo::readList<PaymentMethod>(json, "paymentMethods");
    return response;
}
