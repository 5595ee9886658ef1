/*
 * Converts a cash denomination to and from JSON and turns its face value text into a number on
 * request. The text itself stays in the struct, so writing returns it as received and only
 * faceValue depends on parsing.
 */
#include "model/denomination.h"

#include "resources/json_io.h"
#include "resources/utils.h"

Denomination Denomination::fromJson(const Json& json) {
    JsonIo::requireObject(json, "denomination");
    Denomination denomination;
    denomination.idDenomination = JsonIo::readText(json, "id_denomination");
    denomination.codeCurrency = JsonIo::readText(json, "code_currency");
    denomination.nameCurrency = JsonIo::readText(json, "name_currency");
    denomination.codeSymbol = JsonIo::readText(json, "code_symbol");
    denomination.cdDenomination = JsonIo::readText(json, "cd_denomination");
    denomination.dsDenominations = JsonIo::readText(json, "ds_denominations");
    denomination.amountDenominations = JsonIo::readText(json, "amount_denominations");
    // The count has no absent state in the struct, so a missing one becomes 0 here and is later
    // written as 0.
    denomination.quantity = JsonIo::readInteger(json, "quantity").value_or(0);
    return denomination;
}

Json Denomination::toJson() const {
    Json json = Json::object();
    JsonIo::writeTextIfPresent(json, "id_denomination", idDenomination);
    JsonIo::writeTextIfPresent(json, "code_currency", codeCurrency);
    JsonIo::writeTextIfPresent(json, "name_currency", nameCurrency);
    JsonIo::writeTextIfPresent(json, "code_symbol", codeSymbol);
    JsonIo::writeTextIfPresent(json, "cd_denomination", cdDenomination);
    JsonIo::writeTextIfPresent(json, "ds_denominations", dsDenominations);
    JsonIo::writeTextIfPresent(json, "amount_denominations", amountDenominations);
    // Written unconditionally, unlike the text keys above, so an uncounted denomination still
    // carries "quantity": 0.
    json["quantity"] = quantity;
    return json;
}

// Falls back to 0 at two points: when there is no text, and when the text does not parse. A caller
// therefore cannot tell a missing face value from a real 0 without looking at amountDenominations.
double Denomination::faceValue() const {
    return amountDenominations ? Utils::parseDecimal(*amountDenominations).value_or(0.0) : 0.0;
}
