/*
 * Converts a business group from and to JSON under the same three keys.
 */
#include "model/business_group.h"

#include "resources/json_io.h"

BusinessGroup BusinessGroup::fromJson(const Json& json) {
    JsonIo::requireObject(json, "business group");
    BusinessGroup businessGroup;
    businessGroup.idBusinessGroup = JsonIo::readText(json, "id_business_group");
    businessGroup.dsBusinessGroup = JsonIo::readText(json, "ds_business_group");
    // Kept as text and not part of the equality, so two groups that differ only in this flag or in
    // the description compare equal.
    businessGroup.isDefault = JsonIo::readText(json, "is_default");
    return businessGroup;
}

Json BusinessGroup::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "id_business_group", idBusinessGroup);
    JsonIo::writeText(json, "ds_business_group", dsBusinessGroup);
    JsonIo::writeText(json, "is_default", isDefault);
    return json;
}
