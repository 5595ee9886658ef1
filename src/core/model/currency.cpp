/*
 * Converts a currency between snake_case JSON and its struct, carrying all five values as text.
 * The two methods mirror each other key for key, so a new member needs a line in both.
 */
#include "model/currency.h"

#include "resources/json_io.h"

Currency Currency::fromJson(const Json& json) {
    JsonIo::requireObject(json, "currency");
    Currency currency;
    currency.idCurrency = JsonIo::readText(json, "id_currency");
    currency.codeCurrency = JsonIo::readText(json, "code_currency");
    currency.nameCurrency = JsonIo::readText(json, "name_currency");
    currency.nmCodeCurrency = JsonIo::readText(json, "nm_code_currency");
    currency.codeSymbol = JsonIo::readText(json, "code_symbol");
    return currency;
}

Json Currency::toJson() const {
    // The ordered JSON type keeps insertion order, so the sequence of writes below is the order of
    // keys in the output.
    Json json = Json::object();
    JsonIo::writeText(json, "id_currency", idCurrency);
    JsonIo::writeText(json, "code_currency", codeCurrency);
    JsonIo::writeText(json, "name_currency", nameCurrency);
    JsonIo::writeText(json, "nm_code_currency", nmCodeCurrency);
    JsonIo::writeText(json, "code_symbol", codeSymbol);
    return json;
}
