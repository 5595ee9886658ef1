/*
 * Reads the currencies reply, taking the envelope and the currency list from one object after
 * checking its shape.
 */
#include "model/response/currencies_response.h"

#include "resources/json_io.h"

CurrenciesResponse CurrenciesResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "currencies reply");
    CurrenciesResponse response;
    response.base = BaseResponse::fromJson(json);
    response.currencies = JsonIo::readList<Currency>(json, "currencies");
    return response;
}
