/*
 * Converts the tag login reply to typed data and back to JSON, and derives the price list from its
 * stations. Both directions use the same keys, so a key changed in one must change in the other.
 * The nested records do their own conversion.
 */
#include "model/response/login_tag_response.h"

#include "resources/id_text.h"
#include "resources/json_io.h"

LoginTagResponse LoginTagResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "tag login reply");
    LoginTagResponse response;
    response.base = BaseResponse::fromJson(json);
    response.appToken = JsonIo::readText(json, "APP-token");
    response.user = JsonIo::readRecord<User>(json, "user");
    response.company = JsonIo::readRecord<Company>(json, "company");
    response.operationCenter = JsonIo::readList<OperationCenter>(json, "operationCenter");
    response.activityEconomic = JsonIo::readList<EconomicActivity>(json, "activityEconomic");
    response.working = JsonIo::readRecord<Work>(json, "working");
    response.salePoint = JsonIo::readRecord<SalePoint>(json, "salePoint");
    response.schedule = JsonIo::readRecord<Schedule>(json, "schedule");
    return response;
}

Json LoginTagResponse::toJson() const {
    // The envelope without its paging total, which a login reply never carries.
    Json json = base.toJson();
    // Erasing by key does nothing when the key is missing, so this holds whether or not the
    // envelope wrote a total.
    json.erase("recordsTotal");
    JsonIo::writeText(json, "APP-token", appToken);
    // The guards here and below leave absent members out instead of writing null; a present but
    // empty list still passes its guard and is written.
    if (user)
        json["user"] = user->toJson();
    if (company)
        json["company"] = company->toJson();
    if (operationCenter)
        json["operationCenter"] = JsonIo::writeList(*operationCenter);
    if (activityEconomic)
        json["activityEconomic"] = JsonIo::writeList(*activityEconomic);
    if (working)
        json["working"] = working->toJson();
    if (salePoint)
        json["salePoint"] = salePoint->toJson();
    if (schedule)
        json["schedule"] = schedule->toJson();
    return json;
}

std::optional<qint64> LoginTagResponse::priceListId() const {
    // Absence is tested before emptiness, and both before first(), which needs at least one
    // element.
    if (!operationCenter || operationCenter->isEmpty())
        return 0;
    return IdText::toInteger(operationCenter->first().idPriceList);
}
