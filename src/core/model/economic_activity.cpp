/*
 * Converts an economic activity to and from JSON, treating its members in two ways: the ids and
 * the tax flag may be absent, while code and description are plain text.
 */
#include "model/economic_activity.h"

#include "resources/json_io.h"

EconomicActivity EconomicActivity::fromJson(const Json& json) {
    JsonIo::requireObject(json, "economic activity");
    EconomicActivity activity;
    activity.idCompany = JsonIo::readText(json, "id_company");
    activity.idEconomicActivity = JsonIo::readText(json, "id_economic_activity");
    activity.isTaxedReturned = JsonIo::readText(json, "is_taxed_returned");
    // A missing code turns into empty text, so the difference between missing and empty is lost
    // here, and writing the activity back adds the key with "".
    activity.codEconomicActivity = JsonIo::readTextOrEmpty(json, "cod_economic_activity");
    activity.dsEconomicActivity = JsonIo::readTextOrEmpty(json, "ds_economic_activity");
    return activity;
}

Json EconomicActivity::toJson() const {
    Json json = Json::object();
    // These three keys are left out when absent, so a reader of the output must not expect them.
    JsonIo::writeTextIfPresent(json, "id_company", idCompany);
    JsonIo::writeTextIfPresent(json, "id_economic_activity", idEconomicActivity);
    JsonIo::writeTextIfPresent(json, "is_taxed_returned", isTaxedReturned);
    // Never absent: a missing code or description was read as the empty text.
    JsonIo::writeText(json, "cod_economic_activity", codEconomicActivity);
    JsonIo::writeText(json, "ds_economic_activity", dsEconomicActivity);
    return json;
}
